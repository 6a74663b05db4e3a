/*
 * Adapts the run's sign-in and profile controllers to the OnlineAccount interface. The queries
 * read through QPointer fields, so a controller that has been destroyed reads as signed out or
 * without a profile. The page factories build fresh, unparented account pages that share the frame
 * clock.
 */
#include "online_account.h"

#include "auth/auth_controller.h"
#include "auth/sign_in_screen.h"
#include "profile/onboarding_screen.h"
#include "profile/profile_controller.h"

namespace zolv {

ShellOnlineAccount::ShellOnlineAccount(AuthController& auth, ProfileController& profiles,
                                       std::function<BackendClient*()> backend, FrameClock* clock, QObject* parent)
    : OnlineAccount(parent), auth_(&auth), profiles_(&profiles), backend_(std::move(backend)), clock_(clock) {
  // Either controller's change is re-emitted as the account's own, so a listener needs only one
  // connection.
  connect(&auth, &AuthController::changed, this, &OnlineAccount::changed);
  connect(&profiles, &ProfileController::changed, this, &OnlineAccount::changed);
}

bool ShellOnlineAccount::signedIn() const { return auth_ && auth_->hasSession(); }

bool ShellOnlineAccount::profileLoaded() const { return profiles_ && profiles_->profile().has_value(); }

// profileLoaded() is checked first, so the profile is never dereferenced while it is empty.
bool ShellOnlineAccount::onboarded() const { return profileLoaded() && profiles_->profile()->onboarded; }

std::optional<std::string> ShellOnlineAccount::displayName() const {
  if (!profileLoaded()) return std::nullopt;
  return profiles_->profile()->displayName.toStdString();
}

void ShellOnlineAccount::refetchProfile() {
  if (profiles_) (void)profiles_->refetch();
}

QWidget* ShellOnlineAccount::makeSignInPage(std::function<void()> onBack) {
  // The entry moves on by itself once the account reports a session.
  return new SignInScreen(std::move(onBack), [] {}, nullptr, clock_);
}

QWidget* ShellOnlineAccount::makeOnboardingPage(std::function<void()> onDone) {
  // There is no onboarding page without a loaded profile; the caller gets nullptr instead.
  if (!profileLoaded()) return nullptr;
  return new OnboardingScreen(*profiles_->profile(), std::move(onDone), nullptr, clock_, backend_);
}

}  // namespace zolv
