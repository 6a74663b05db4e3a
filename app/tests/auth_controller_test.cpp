// The account controller over the backend client and the loopback fake: the
// stored session at start, identity on sign-in and sign-out, and the
// not-configured road.

#include <gtest/gtest.h>

#include "auth/auth_controller.h"
#include "auth/supabase_bootstrap.h"
#include "auth_test_support.h"

namespace zolv::auth_controller_test {
namespace {

using testing_support::AuthRig;
using testing_support::waitFor;
using testing_support::waitUntil;

// Collects what the controller reports outward: each identify call adds the user id to identities,
// each reset adds an empty text, and each changed signal bumps notifications.
struct ControllerRig {
  AuthRig auth;
  std::vector<QString> identities;  // an empty text for each reset
  int notifications = 0;
  std::unique_ptr<AuthController> controller;

  void create() {
    // The backend provider reads auth.client at each call, so a client swapped in by
    // AuthRig::restart is the one the controller sees; create must therefore come after any
    // restart.
    controller = std::make_unique<AuthController>(
        [this] { return auth.client.get(); },
        AuthIdentityHooks{[this](const QString& id) { identities.push_back(id); }, [this] { identities.push_back({}); }});
    QObject::connect(controller.get(), &AuthController::changed, [this] { ++notifications; });
  }
};

TEST(AuthController, AStoredSessionIsCurrentAndIdentifiedRightAfterStart) {
  ControllerRig rig;
  ASSERT_TRUE(rig.auth.signIn());
  // restart makes a new client over the same session store, as a new run of the app would, so
  // start has only the stored session to go on.
  rig.auth.restart();
  rig.create();
  EXPECT_TRUE(waitFor(rig.controller->start()));
  // Start notifies exactly once here, with the restored session already in place, and identifies
  // the user once as the fake backend's "user-1".
  EXPECT_EQ(rig.notifications, 1);
  ASSERT_TRUE(rig.controller->hasSession());
  EXPECT_EQ(rig.identities, std::vector<QString>{QStringLiteral("user-1")});
  EXPECT_EQ(rig.controller->accessToken(), rig.auth.client->session()->accessToken);
  EXPECT_TRUE(rig.controller->isBackendReady());
}

TEST(AuthController, SignInIdentifiesRefreshOnlyNotifiesSignOutResets) {
  ControllerRig rig;
  rig.create();
  rig.controller->start();
  ASSERT_TRUE(waitFor(rig.controller->signInWithGoogle()));
  rig.auth.client->handleLoginLink(rig.auth.followInBrowser(rig.auth.opened.back()));
  ASSERT_TRUE(waitUntil([&] { return rig.controller->hasSession(); }));
  EXPECT_EQ(rig.identities, std::vector<QString>{QStringLiteral("user-1")});
  // Two notifications: one from start with no session yet, one when the followed browser link
  // brings the session.
  EXPECT_EQ(rig.notifications, 2);

  // Setting the clock to 60 seconds before the session's expiry makes refreshIfDue refresh now;
  // the new token notifies a third time but identifies nobody again, so identities keeps one
  // entry.
  rig.auth.clock.seconds = rig.controller->session()->expiresAt - 60;
  const QString before = rig.controller->accessToken();
  rig.auth.client->refreshIfDue();
  ASSERT_TRUE(waitUntil([&] { return rig.controller->accessToken() != before; }));
  EXPECT_EQ(rig.notifications, 3);
  EXPECT_EQ(rig.identities.size(), 1u);

  ASSERT_TRUE(waitFor(rig.controller->signOut()));
  EXPECT_FALSE(rig.controller->hasSession());
  EXPECT_EQ(rig.controller->accessToken(), QString());
  // Sign-out resets the identity, which shows as the empty text after the id.
  EXPECT_EQ(rig.identities, (std::vector<QString>{QStringLiteral("user-1"), QString()}));
}

TEST(AuthController, WithoutBackendKeysNothingRunsAndSignInSaysWhy) {
  testing_support::LogCapture capture;
  // resetSupabaseForTests clears the shared backend setup so this test starts from the
  // not-configured state whatever ran before; an empty BackendSetup then fails bootstrap and logs
  // the warning exactly once.
  resetSupabaseForTests();
  EXPECT_FALSE(bootstrapSupabase(BackendSetup{}));
  EXPECT_FALSE(isSupabaseReady());
  EXPECT_THROW(supabase(), std::logic_error);
  EXPECT_EQ(capture.startingWith("Supabase not configured — set SUPABASE_URL / SUPABASE_ANON_KEY").size(), 1u);

  int notifications = 0;
  // readyBackend yields no client here, so start still notifies once but reports neither a session
  // nor a ready backend.
  AuthController controller(readyBackend, {});
  QObject::connect(&controller, &AuthController::changed, [&] { ++notifications; });
  controller.start();
  EXPECT_EQ(notifications, 1);
  EXPECT_FALSE(controller.hasSession());
  EXPECT_FALSE(controller.isBackendReady());

  auto signIn = controller.signInWithGoogle();
  // The sign-in future fails with AuthError; waitForFinished rethrows it, and the catch checks the
  // text the user is shown.
  try {
    signIn.waitForFinished();
    ADD_FAILURE() << "sign-in without a backend succeeded";
  } catch (const AuthError& error) {
    EXPECT_EQ(QString::fromUtf8(error.what()),
              QStringLiteral("Supabase is not configured. Add SUPABASE_URL and SUPABASE_ANON_KEY to app/.env"));
  }
  // Signing out with no backend and no session finishes without a further change notification.
  EXPECT_TRUE(waitFor(controller.signOut()));
  EXPECT_EQ(notifications, 1);
}

TEST(AuthController, AnAddressThatWouldCarryTheTokenInTheClearCountsAsNotConfigured) {
  testing_support::LogCapture capture;
  resetSupabaseForTests();
  BackendSetup setup;
  setup.url = QStringLiteral("http://backend.example.test");
  setup.anonKey = QStringLiteral("anon");
  setup.mayCarryToken = testing_support::loopbackOnly;
  EXPECT_FALSE(bootstrapSupabase(setup));
  EXPECT_FALSE(isSupabaseReady());
  EXPECT_EQ(capture.startingWith("Supabase not configured").size(), 1u);
}

}  // namespace
}  // namespace zolv::auth_controller_test
