// The run's account objects as the runner wires them: login links from the
// link source reach the backend client, the session file in the data folder
// survives a restart, the analytics identity follows, and the account
// deletion clears and signs out.

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include "auth/account_services.h"
#include "auth/sign_in_screen.h"
#include "auth/supabase_bootstrap.h"
#include "auth_test_support.h"
#include "config/env.h"
#include "multiplayer/lobby_screen.h"
#include "platform/analytics.h"
#include "platform/key_value_store.h"
#include "profile/onboarding_screen.h"
#include "profile/profile_api.h"

namespace zolv::auth_account_services_test {
namespace {

using testing_support::waitFor;
using testing_support::waitUntil;

// Tests that drive AccountServices end to end against the fake backend. RunRig owns a temporary
// data folder, the backend, the link source and recording analytics, and keeps the services in a
// unique_ptr. Because of that, start() can drop one instance and build another over the same
// folder, which acts as an app restart. signIn() asks for Google sign-in, follows the last URL
// handed to openUrl in the fake browser, and delivers the resulting link through the link source.
// DeletionRig builds on a signed-in RunRig and adds an in-memory key-value store, a game-server
// address and a scripted answer to the deletion request.
struct RunRig {
  QTemporaryDir folder;
  FakeBackend backend;
  LinkSource links;
  RecordingAnalytics analytics;
  // Declared after analytics, so it is constructed after the recorder it points at and destroyed
  // before it.
  ScopedAnalytics scopedAnalytics{&analytics};
  std::vector<QUrl> opened;
  std::unique_ptr<AccountServices> accounts;

  RunRig() { start(); }
  ~RunRig() {
    // The services are dropped before the Supabase state is reset, the reverse of the order
    // start() builds them in.
    accounts.reset();
    resetSupabaseForTests();
  }

  // A new run of the app over the same data folder.
  void start() {
    // The previous run's services and the shared Supabase state are cleared first, so a second
    // call sees only what the data folder kept.
    accounts.reset();
    resetSupabaseForTests();
    accounts = std::make_unique<AccountServices>(links, folder.path());
    BackendSetup setup;
    setup.url = backend.url().toString();
    setup.anonKey = backend.anonKey();
    // The fake backend listens on loopback, so only loopback addresses are allowed to receive the
    // token.
    setup.mayCarryToken = testing_support::loopbackOnly;
    // URLs are recorded rather than opened; signIn() follows the last one.
    setup.openUrl = [this](const QUrl& url) { opened.push_back(url); };
    EXPECT_TRUE(accounts->bootstrap(setup));
    EXPECT_TRUE(waitFor(accounts->auth().start()));
  }

  bool signIn() {
    EXPECT_TRUE(waitFor(accounts->auth().signInWithGoogle()));
    // The browser hands the login link to the app (a later start's link).
    links.deliver(followInFakeBrowser(opened.back()).toString(QUrl::FullyEncoded));
    // Delivery is handled asynchronously, so this polls until a session appears instead of
    // checking once.
    return waitUntil([&] { return accounts->auth().hasSession(); });
  }
};

TEST(AccountServices, ALoginLinkSignsInAndTheSessionFileSurvivesARestart) {
  RunRig rig;
  rig.backend.setNextUser(QStringLiteral("u7"), QStringLiteral("u7@example.test"));
  ASSERT_TRUE(rig.signIn());
  // Exactly one identity was reported, the signed-in user's id.
  EXPECT_EQ(rig.analytics.identities, std::vector<QString>{QStringLiteral("u7")});

  const QString path = rig.folder.filePath(QString::fromLatin1(AccountServices::kSessionFileName));
  ASSERT_TRUE(QFile::exists(path));
  // No group or other read or write bit may be set on the session file.
  EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                        QFileDevice::WriteOther),
            QFileDevice::Permissions());

  rig.start();
  EXPECT_TRUE(rig.accounts->auth().hasSession());
  EXPECT_EQ(rig.accounts->auth().userId(), QStringLiteral("u7"));
  // Identities accumulate across runs, so the check looks at the one reported after the restart.
  EXPECT_EQ(rig.analytics.identities.back(), QStringLiteral("u7"));
}

TEST(AccountServices, AJoinLinkOrALinkWithoutAPendingSignInSignsNobodyIn) {
  RunRig rig;
  // Neither a join link nor a login callback with no sign-in in progress may start a token
  // exchange.
  rig.links.deliver(QStringLiteral("playzolv://join?invite=ABCD"));
  rig.links.deliver(QStringLiteral("playzolv://login-callback?code=forged"));
  // Lets any queued link handling run before the checks.
  QCoreApplication::processEvents();
  EXPECT_FALSE(rig.accounts->auth().hasSession());
  EXPECT_TRUE(rig.backend.requestsTo(QStringLiteral("/auth/v1/token")).empty());
}

TEST(AccountServices, OnlinePlaySeesTheSignInAndTheProfileAndGetsTheAccountPages) {
  RunRig rig;
  OnlineAccount& online = rig.accounts->onlineAccount();
  int changes = 0;
  // Counts every change signal, so the sign-in and the profile load can be told apart later.
  QObject::connect(&online, &OnlineAccount::changed, [&] { ++changes; });
  EXPECT_FALSE(online.signedIn());
  EXPECT_FALSE(online.profileLoaded());
  // While signed out, the sign-in page is a SignInScreen.
  std::unique_ptr<QWidget> signInPage(online.makeSignInPage([] {}));
  EXPECT_NE(qobject_cast<SignInScreen*>(signInPage.get()), nullptr);

  rig.backend.setNextUser(QStringLiteral("u9"), QStringLiteral("u9@example.test"));
  // A null "onboarded" value makes onboarded() report false below.
  rig.backend.putProfile({{"id", "u9"}, {"username", "nia"}, {"display_name", "Nia"}, {"onboarded", nullptr}});
  ASSERT_TRUE(rig.signIn());
  ASSERT_TRUE(waitUntil([&] { return online.profileLoaded(); }));
  EXPECT_TRUE(online.signedIn());
  EXPECT_FALSE(online.onboarded());
  EXPECT_EQ(online.displayName(), std::optional<std::string>("Nia"));
  // There are at least two changes, one for the sign-in and one for the profile load.
  EXPECT_GE(changes, 2);
  std::unique_ptr<QWidget> onboardingPage(online.makeOnboardingPage([] {}));
  auto* onboarding = qobject_cast<OnboardingScreen*>(onboardingPage.get());
  ASSERT_NE(onboarding, nullptr);
  // The onboarding page is prefilled with the username from the loaded profile.
  EXPECT_EQ(onboarding->fields()->usernameField()->text(), QStringLiteral("nia"));
}

// A signed-in run whose game server answers the deletion with `answer`, and
// whose store holds a "kavro:" key and another one.
struct DeletionRig : RunRig {
  MemoryKeyValueStore store;
  // Declared after store, so the installed store outlives the scope that points at it.
  ScopedKeyValueStore scope{&store};
  explicit DeletionRig(FakeBackend::Scripted answer) {
    EXPECT_TRUE(signIn());
    store.write("kavro:soundMuted", "true");
    store.write("other:key", "kept");
    // Points GAME_HTTP_URL at the fake backend so the deletion request reaches the scripted
    // answer; the destructor installs an empty set again.
    Env::install({}, {{"GAME_HTTP_URL", backend.url().toString()}}, true);
    backend.script("POST", QStringLiteral("/v1/account-delete"), std::move(answer));
  }
  ~DeletionRig() { Env::install({}, {}, false); }
};

TEST(AccountServices, DeletionDeletesClearsTheKavroKeysAndSignsOut) {
  DeletionRig rig({204, "No Content", "application/json", {}});
  EXPECT_TRUE(waitFor(rig.accounts->deleteAccount()));
  EXPECT_FALSE(rig.accounts->auth().hasSession());
  // Only the "kavro:" key was removed.
  EXPECT_EQ(rig.store.keys(), std::vector<std::string>{"other:key"});
  EXPECT_EQ(rig.analytics.identities.back(), QString());  // reset
}

TEST(AccountServices, AFailedDeletionKeepsEverything) {
  DeletionRig rig({500, "Internal Server Error", "application/json", R"({"error":"x"})"});
  QFuture<void> deletion = rig.accounts->deleteAccount();
  ASSERT_TRUE(waitFor(deletion));
  // waitForFinished rethrows the exception the future holds, here the account-state error.
  EXPECT_THROW(deletion.waitForFinished(), AccountStateError);
  EXPECT_TRUE(rig.accounts->auth().hasSession());
  // After the failure both keys are still in the store.
  EXPECT_EQ(rig.store.keys().size(), 2u);
}

}  // namespace
}  // namespace zolv::auth_account_services_test
