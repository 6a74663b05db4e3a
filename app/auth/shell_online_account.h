#pragma once

// The account as online play sees it (the online entry and the lobby): the
// sign-in, the profile's onboarded flag and display name, and the account's
// own pages (sign-in, onboarding) for the entry to show inside itself. It
// follows the run's AuthController and ProfileController and reports every
// change of either.

#include "auth/auth_controller.h"
#include "multiplayer/lobby_screen.h"
#include "profile/profile_controller.h"

namespace zolv {

class FrameClock;

class ShellOnlineAccount final : public OnlineAccount {
  Q_OBJECT

 public:
  ShellOnlineAccount(AuthController& auth, ProfileController& profiles, QObject* parent = nullptr,
                     FrameClock* clock = nullptr);

  bool signedIn() const override { return auth_.hasSession(); }
  // A profile row was read for the signed-in user (a user without a row, or
  // whose fetch failed, has none and is not sent to onboarding).
  bool profileLoaded() const override { return profiles_.profile().has_value(); }
  bool onboarded() const override { return profiles_.profile() && profiles_.profile()->onboarded; }
  std::optional<std::string> displayName() const override;
  void refetchProfile() override;
  QWidget* makeSignInPage(std::function<void()> onBack) override;
  QWidget* makeOnboardingPage(std::function<void()> onDone) override;

 private:
  AuthController& auth_;
  ProfileController& profiles_;
  FrameClock* clock_;
};

}  // namespace zolv
