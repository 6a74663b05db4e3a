#pragma once

// What the online pages need of the shell's account: the signed-in state,
// the profile's display name and onboarded flag, and the sign-in and
// onboarding pages. The shell implements it (`ShellOnlineAccount`); tests
// put a fake in its place.

#include <QObject>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace zolv {

class OnlineAccount : public QObject {
  Q_OBJECT

 public:
  ~OnlineAccount() override = default;

  virtual bool signedIn() const = 0;
  // Whether the profile has been loaded; its values below count only then.
  virtual bool profileLoaded() const = 0;
  virtual bool onboarded() const = 0;
  // The profile's display name; none without a loaded profile.
  virtual std::optional<std::string> displayName() const = 0;
  // Fetches the profile again (after onboarding).
  virtual void refetchProfile() = 0;
  // The account's pages, made for the entry page to show inside itself.
  virtual QWidget* makeSignInPage(std::function<void()> onBack) = 0;
  virtual QWidget* makeOnboardingPage(std::function<void()> onDone) = 0;

 Q_SIGNALS:
  // The sign-in or the profile changed.
  void changed();

 protected:
  explicit OnlineAccount(QObject* parent = nullptr) : QObject(parent) {}
};

}  // namespace zolv
