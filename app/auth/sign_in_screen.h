#pragma once

// The page that signs a player in for multiplayer: the brand logo, "Sign in
// for multiplayer" and "Continue with Google", which opens the browser
// sign-in. It follows the AuthController of its AuthScope and calls the
// signed-in callback on every notification while a session exists (the
// embedding screen then usually replaces it). While a sign-in runs, "‹ Back"
// and the Google button are disabled and the button shows the brand loader;
// a failure shows its message under the button. Esc (or the back key) does
// what "‹ Back" does, when it may.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "auth/auth_controller.h"

class QLabel;
class QPushButton;

namespace zolv {

class BrandSpadeLoader;
class ChromeSecondaryButton;
class FrameClock;

class SignInScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxColumnWidth = 320;
  static constexpr int kPadding = 24;
  static constexpr int kBackInset = 24;
  static constexpr double kLogoWidth = 200;
  static constexpr int kGoogleButtonHeight = 48;
  static constexpr double kLoaderSize = 28;

  SignInScreen(std::function<void()> onBack, std::function<void()> onSignedIn, QWidget* parent = nullptr,
               FrameClock* clock = nullptr);
  ~SignInScreen() override;

  // The provider whose sign-in is running ("google"), or none.
  const std::optional<QString>& runningProvider() const { return running_; }
  const std::optional<QString>& errorText() const { return error_; }

  QPushButton* backButton() const { return back_; }
  ChromeSecondaryButton* googleButton() const { return google_; }
  QLabel* errorLabel() const { return errorLabel_; }
  BrandSpadeLoader* loader() const { return loader_; }

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Follows the nearest AuthScope's controller (again when it changes).
  void follow();
  void onAuthChanged();
  void handle(const QString& provider, const std::function<QFuture<void>()>& action);
  void finish(const std::optional<QString>& error);
  void render();
  void placeChrome();

  std::function<void()> onBack_;
  std::function<void()> onSignedIn_;
  QPointer<AuthController> auth_;
  QMetaObject::Connection authConnection_;
  std::optional<QString> running_;
  std::optional<QString> error_;

  QWidget* scaffold_;
  QPushButton* back_;
  ChromeSecondaryButton* google_;
  BrandSpadeLoader* loader_;
  QLabel* errorLabel_;
};

}  // namespace zolv
