#pragma once

// The account as the online pages see it (`OnlineAccount`), over the run's
// sign-in and profile controllers and the account pages.

#include <QPointer>

#include <functional>

#include "multiplayer/online_account.h"

namespace zolv {

class AuthController;
class BackendClient;
class FrameClock;
class ProfileController;

class ShellOnlineAccount final : public OnlineAccount {
  Q_OBJECT

 public:
  // `backend` answers the ready client (for the onboarding page's checks).
  ShellOnlineAccount(AuthController& auth, ProfileController& profiles, std::function<BackendClient*()> backend,
                     FrameClock* clock = nullptr, QObject* parent = nullptr);

  bool signedIn() const override;
  bool profileLoaded() const override;
  bool onboarded() const override;
  std::optional<std::string> displayName() const override;
  void refetchProfile() override;
  QWidget* makeSignInPage(std::function<void()> onBack) override;
  QWidget* makeOnboardingPage(std::function<void()> onDone) override;

 private:
  QPointer<AuthController> auth_;
  QPointer<ProfileController> profiles_;
  std::function<BackendClient*()> backend_;
  FrameClock* clock_;
};

}  // namespace zolv
