// The Friends tab's four cases against the loopback fake backend.

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

#include "auth/auth_controller.h"
#include "auth_test_support.h"
#include "friends/friends_screen.h"
#include "platform/key_value_store.h"
#include "profile/profile_controller.h"

namespace zolv::friends_screen_test {
namespace {

using testing_support::AuthRig;
using testing_support::waitFor;
using testing_support::waitUntil;

// Builds the Friends screen on an in-memory store and the fake auth backend. Members are destroyed
// in reverse order, so the screen goes before the profile and auth controllers it holds references
// to, and the store scope ends last.
struct FriendsRig {
  MemoryKeyValueStore store;
  ScopedKeyValueStore useStore{&store};
  AuthRig auth;
  std::unique_ptr<AuthController> controller;
  std::unique_ptr<ProfileController> profiles;
  // The completion callback the screen hands to the onboarding factory. A test calls it to report
  // that onboarding finished.
  std::function<void()> onboarded;
  std::unique_ptr<FriendsScreen> screen;

  FriendsRig() {
    // Both controllers reach the client through a lambda that reads auth.client at each call, not
    // a pointer captured once.
    controller = std::make_unique<AuthController>([this] { return auth.client.get(); }, AuthIdentityHooks{});
    profiles = std::make_unique<ProfileController>(*controller, [this] { return auth.client.get(); });
    // The factory keeps the done callback and returns a bare widget named onboardingPage, so a
    // test can tell the onboarding case by its object name.
    screen = std::make_unique<FriendsScreen>(*controller, *profiles, [this](const Profile&, std::function<void()> done) {
      onboarded = std::move(done);
      auto* page = new QWidget;
      page->setObjectName(QStringLiteral("onboardingPage"));
      return page;
    });
    // Waiting for start means every test begins with the auth controller's start already finished.
    waitFor(controller->start());
  }

  // Gathers the text of every label under the current page, so a test can check which case's
  // wording is on screen.
  QStringList texts() const {
    QStringList found;
    for (QLabel* label : screen->page()->findChildren<QLabel*>()) found << label->text();
    return found;
  }
};

// A complete profile row for the fake backend. The onboarded flag decides whether a signed-in user
// should see onboarding or coming soon.
nlohmann::json row(const char* id, bool onboarded) {
  return {{"id", id}, {"username", "ada"}, {"display_name", "Ada"}, {"avatar_url", nullptr}, {"onboarded", onboarded}};
}

// With no session the screen shows the signed-out case: a heading, a prompt, a line of text and
// the people icon, and no button.
TEST(FriendsScreen, SignedOutAsksToSignInWithoutAButton) {
  FriendsRig rig;
  EXPECT_EQ(rig.screen->shownCase(), FriendsScreen::Case::signedOut);
  EXPECT_TRUE(rig.texts().contains(QStringLiteral("Friends")));
  EXPECT_TRUE(rig.texts().contains(QStringLiteral("Sign in to add friends")));
  EXPECT_TRUE(rig.texts().contains(QStringLiteral("Find people to play with and send game invites.")));
  EXPECT_NE(rig.screen->page()->findChild<PeopleOutlineIcon*>(), nullptr);
}

// Recording the case at every profile change catches the brief loading case that the wait itself
// cannot see. Storing an onboarded row and then calling done must switch to coming soon. Signing
// out returns to signed out as soon as the session is gone.
TEST(FriendsScreen, LoadingThenOnboardingThenComingSoonAndSigningOutSwitchesAtOnce) {
  FriendsRig rig;
  rig.auth.backend.putProfile(row("u1", false));
  rig.auth.backend.setNextUser(QStringLiteral("u1"), QStringLiteral("ada@example.test"));
  std::vector<FriendsScreen::Case> seen;
  QObject::connect(rig.profiles.get(), &ProfileController::changed, [&] { seen.push_back(rig.screen->shownCase()); });
  ASSERT_TRUE(rig.auth.signIn());
  ASSERT_TRUE(waitUntil([&rig] { return rig.screen->shownCase() == FriendsScreen::Case::onboarding; }));
  EXPECT_NE(std::find(seen.begin(), seen.end(), FriendsScreen::Case::loading), seen.end());
  EXPECT_EQ(rig.screen->page()->objectName(), QStringLiteral("onboardingPage"));

  rig.auth.backend.putProfile(row("u1", true));
  rig.onboarded();
  ASSERT_TRUE(waitUntil([&rig] { return rig.screen->shownCase() == FriendsScreen::Case::comingSoon; }));
  EXPECT_TRUE(rig.texts().contains(QStringLiteral("Friends coming soon")));
  EXPECT_TRUE(rig.texts().contains(QStringLiteral("Add friends, accept requests, and invite them to a table.")));

  rig.controller->signOut();
  ASSERT_TRUE(waitUntil([&rig] { return !rig.controller->hasSession(); }));
  EXPECT_EQ(rig.screen->shownCase(), FriendsScreen::Case::signedOut);
}

// This row lacks avatar_url and onboarded and has a null display name. Once loading ends, the
// screen must show coming soon rather than any error.
TEST(FriendsScreen, AFailedProfileFetchShowsComingSoonNotAnError) {
  FriendsRig rig;
  rig.auth.backend.putProfile({{"id", "u1"}, {"username", "ada"}, {"display_name", nullptr}});
  rig.auth.backend.setNextUser(QStringLiteral("u1"), QStringLiteral("ada@example.test"));
  ASSERT_TRUE(rig.auth.signIn());
  ASSERT_TRUE(waitUntil([&rig] { return rig.controller->hasSession() && !rig.profiles->loading(); }));
  EXPECT_EQ(rig.screen->shownCase(), FriendsScreen::Case::comingSoon);
}

}  // namespace
}  // namespace zolv::friends_screen_test
