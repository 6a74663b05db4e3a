// The sign-in page over the AuthController of its scope: the not-configured
// message, the running state that locks the page, and the signed-in callback
// after the browser road through the loopback fake backend.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "auth/auth_scope.h"
#include "auth/sign_in_screen.h"
#include "auth_test_support.h"
#include "widgets/paint/brand_spade.h"
#include "widgets/chrome/chrome_buttons.h"

namespace zolv::auth_sign_in_screen_test {
namespace {

using testing_support::AuthRig;
using testing_support::waitUntil;

struct ScreenRig {
  explicit ScreenRig(std::function<BackendClient*()> backend) : auth(std::move(backend), {}) {
    auth.start();
    AuthScope::provide(&root, &auth);
    root.resize(360, 640);
    screen = new SignInScreen([this] { ++backs; }, [this] { ++signedIn; }, &root);
    screen->resize(root.size());
    root.show();
    // Lay the page out before anything is tapped.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  void tapGoogle() { QTest::mouseClick(screen->googleButton(), Qt::LeftButton); }

  AuthController auth;
  QWidget root;
  SignInScreen* screen = nullptr;
  int backs = 0;
  int signedIn = 0;
};

TEST(SignInScreen, WithoutBackendKeysGoogleShowsTheNotConfiguredMessage) {
  ScreenRig rig([] { return nullptr; });
  rig.tapGoogle();
  // Running until the event loop turns: locked, loader instead of the label.
  EXPECT_EQ(rig.screen->runningProvider(), std::optional<QString>(QStringLiteral("google")));
  EXPECT_FALSE(rig.screen->backButton()->isEnabled());
  EXPECT_FALSE(rig.screen->googleButton()->enabledAction());
  EXPECT_TRUE(rig.screen->googleButton()->options().label.isEmpty());
  EXPECT_FALSE(rig.screen->loader()->isHidden());

  ASSERT_TRUE(waitUntil([&] { return !rig.screen->runningProvider(); }));
  EXPECT_EQ(rig.screen->errorText(), std::optional<QString>(notConfiguredMessage()));
  EXPECT_EQ(rig.screen->errorLabel()->text(),
            QStringLiteral("Supabase is not configured. Add SUPABASE_URL and SUPABASE_ANON_KEY to app/.env"));
  EXPECT_FALSE(rig.screen->errorLabel()->isHidden());
  EXPECT_TRUE(rig.screen->backButton()->isEnabled());
  EXPECT_EQ(rig.screen->googleButton()->options().label, QStringLiteral("Continue with Google"));
  EXPECT_TRUE(rig.screen->loader()->isHidden());

  // The next attempt clears the error while it runs.
  rig.tapGoogle();
  EXPECT_FALSE(rig.screen->errorText().has_value());
  EXPECT_TRUE(rig.screen->errorLabel()->isHidden());

  QTest::mouseClick(rig.screen->backButton(), Qt::LeftButton);
  EXPECT_EQ(rig.backs, 0);  // still locked
  ASSERT_TRUE(waitUntil([&] { return !rig.screen->runningProvider(); }));
  QTest::mouseClick(rig.screen->backButton(), Qt::LeftButton);
  EXPECT_EQ(rig.backs, 1);
}

TEST(SignInScreen, ASecondTapWhileRunningDoesNothingAndTheSessionCallsSignedIn) {
  AuthRig backend;
  ScreenRig rig([&] { return backend.client.get(); });
  rig.tapGoogle();
  rig.tapGoogle();
  EXPECT_EQ(backend.opened.size(), 1u);
  ASSERT_TRUE(waitUntil([&] { return !rig.screen->runningProvider(); }));
  EXPECT_FALSE(rig.screen->errorText().has_value());
  EXPECT_EQ(rig.signedIn, 0);  // the browser is open; nothing signed in yet

  backend.client->handleLoginLink(backend.followInBrowser(backend.opened.back()));
  ASSERT_TRUE(waitUntil([&] { return rig.signedIn == 1; }));

  // Every later notification with a session calls it again (a refresh).
  backend.clock.seconds = rig.auth.session()->expiresAt - 60;
  backend.client->refreshIfDue();
  EXPECT_TRUE(waitUntil([&] { return rig.signedIn == 2; }));
}

// Closing the page while a sign-in runs: the answer that comes afterwards
// (the not-configured error at once, or a session once the browser is done)
// reaches nothing of the page: no signed-in or back callback runs, and the
// window the page lay in shows no page, no error and no loader.
TEST(SignInScreen, APageClosedDuringASignInIgnoresTheAnswer) {
  for (const bool configured : {false, true}) {
    SCOPED_TRACE(configured ? "a session comes" : "the not-configured error comes");
    AuthRig backend;
    ScreenRig rig([&]() -> BackendClient* { return configured ? backend.client.get() : nullptr; });
    rig.tapGoogle();
    ASSERT_TRUE(rig.screen->runningProvider().has_value());
    delete rig.screen;
    rig.screen = nullptr;
    if (configured) {
      ASSERT_TRUE(waitUntil([&] { return !backend.opened.empty(); }));
      backend.client->handleLoginLink(backend.followInBrowser(backend.opened.back()));
      ASSERT_TRUE(waitUntil([&] { return rig.auth.hasSession(); }));
    }
    // The answers are delivered when the event loop turns.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.signedIn, 0);
    EXPECT_EQ(rig.backs, 0);
    EXPECT_TRUE(rig.root.findChildren<SignInScreen*>().isEmpty());
    EXPECT_TRUE(rig.root.findChildren<QLabel*>().isEmpty());
    EXPECT_TRUE(rig.root.findChildren<BrandSpadeLoader*>().isEmpty());
  }
}

TEST(SignInScreen, TheColumnIsCentredAndAtMost320WideWithBackTopLeft) {
  const struct {
    QSize window;
    int buttonWidth;
  } cases[] = {{QSize(1280, 800), 320}, {QSize(360, 640), 360 - 2 * SignInScreen::kPadding}};
  for (const auto& c : cases) {
    ScreenRig rig([] { return nullptr; });
    rig.root.resize(c.window);
    rig.screen->resize(c.window);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QRect button(rig.screen->googleButton()->mapTo(rig.screen, QPoint(0, 0)),
                       rig.screen->googleButton()->size());
    EXPECT_EQ(button.width(), c.buttonWidth) << c.window.width();
    EXPECT_NEAR(button.center().x(), c.window.width() / 2.0, 1.0) << c.window.width();
    EXPECT_EQ(button.height(), SignInScreen::kGoogleButtonHeight);
    EXPECT_EQ(rig.screen->backButton()->mapTo(rig.screen, QPoint(0, 0)), QPoint(24, 24));
  }
}

// Esc as the window delivers it does what "‹ Back" does: nothing while a
// sign-in runs; in a full-screen window it first ends full screen.
TEST(SignInScreen, EscGoesBackWhenBackMayAfterLeavingFullScreen) {
  ScreenRig rig([] { return nullptr; });
  const auto escape = [&rig] { QTest::keyClick(rig.root.windowHandle(), Qt::Key_Escape); };
  rig.screen->setFocus();  // as a page shown in its place gets it
  rig.root.setWindowState(rig.root.windowState() | Qt::WindowFullScreen);
  escape();
  EXPECT_FALSE(rig.root.isFullScreen());
  EXPECT_EQ(rig.backs, 0);
  rig.tapGoogle();
  ASSERT_TRUE(rig.screen->runningProvider().has_value());
  escape();
  EXPECT_EQ(rig.backs, 0);  // locked while it runs
  ASSERT_TRUE(waitUntil([&] { return !rig.screen->runningProvider(); }));
  escape();
  EXPECT_EQ(rig.backs, 1);
}

TEST(SignInScreen, NamesArePlainTextAndTheBackLabelIsExact) {
  ScreenRig rig([] { return nullptr; });
  EXPECT_EQ(rig.screen->backButton()->text(), QStringLiteral("‹ Back"));
  EXPECT_EQ(rig.screen->errorLabel()->textFormat(), Qt::PlainText);
  EXPECT_EQ(rig.screen->findChildren<QLabel*>().size(), 2);
}

}  // namespace
}  // namespace zolv::auth_sign_in_screen_test
