#include "auth/shell_online_account.h"

#include <QDebug>

#include "auth/sign_in_screen.h"
#include "profile/onboarding_screen.h"

namespace zolv {

ShellOnlineAccount::ShellOnlineAccount(AuthController& auth, ProfileController& profiles, QObject* parent,
                                       FrameClock* clock)
    : OnlineAccount(parent), auth_(auth), profiles_(profiles), clock_(clock) {
  connect(&auth_, &AuthController::changed, this, &OnlineAccount::changed);
  connect(&profiles_, &ProfileController::changed, this, &OnlineAccount::changed);
}

std::optional<std::string> ShellOnlineAccount::displayName() const {
  if (!profiles_.profile()) return std::nullopt;
  return profiles_.profile()->displayName.toStdString();
}

void ShellOnlineAccount::refetchProfile() { profiles_.refetch(); }

QWidget* ShellOnlineAccount::makeSignInPage(std::function<void()> onBack) {
  // The entry follows `changed` and moves on by itself once signed in.
  return new SignInScreen(std::move(onBack), [] {}, nullptr, clock_);
}

QWidget* ShellOnlineAccount::makeOnboardingPage(std::function<void()> onDone) {
  if (!profiles_.profile()) {
    // The entry asks only with a profile; without one there is nothing to set up.
    qWarning().noquote() << "ShellOnlineAccount: onboarding asked for without a profile";
    return new QWidget;
  }
  return new OnboardingScreen(*profiles_.profile(), std::move(onDone), nullptr, clock_);
}

}  // namespace zolv
