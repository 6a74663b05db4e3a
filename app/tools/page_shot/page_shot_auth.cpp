// The account pages: sign-in and onboarding.

#include <QLabel>

#include "auth/sign_in_screen.h"
#include "page_shot_pages.h"
#include "widgets/chrome_buttons.h"
#include "widgets/frame_clock.h"

namespace zolv {

namespace {

QWidget* buildSignIn(PageShotContext& context, const PageShotRequest& request) {
  if (request.has(QStringLiteral("not-configured"))) context.withoutBackend();
  context.auth();
  return new SignInScreen([] {}, [] {}, nullptr, context.clock());
}

void settleSignIn(PageShotContext& context, QWidget* page, const PageShotRequest& request) {
  auto* screen = static_cast<SignInScreen*>(page);
  if (request.has(QStringLiteral("not-configured"))) {
    context.tap(screen->googleButton());
    context.waitUntil([&] { return screen->errorText().has_value(); }, QStringLiteral("the not-configured message"));
  } else if (request.has(QStringLiteral("running"))) {
    // A sign-in runs only until the browser was asked to open: grabbed
    // before the event loop hears that it did.
    context.tap(screen->googleButton());
    if (!screen->runningProvider()) throw PageShotError("the sign-in was over before the grab");
    context.clock()->advance(700);
    context.grabNow();
  }
}

}  // namespace

void addAuthPages(std::vector<PageShotEntry>& entries) {
  entries.push_back({QStringLiteral("sign-in"), QStringLiteral("the sign-in page (idle by default)"),
                     {QStringLiteral("running"), QStringLiteral("not-configured")}, buildSignIn, settleSignIn});
}

}  // namespace zolv
