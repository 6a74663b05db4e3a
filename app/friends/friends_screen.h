#pragma once

// The Friends tab. Friends do not exist yet: the page asks a signed-out user
// to sign in (in the Settings tab), lets a signed-in user who has not set up
// the profile do so, and otherwise says that friends are coming.

#include <QWidget>

#include <functional>
#include <optional>

#include "profile/profile.h"

class QPainter;

namespace zolv {

class AuthController;
class ProfileController;

// The onboarding page for `profile`, running `done` when the profile is set up.
using OnboardingPageFactory = std::function<QWidget*(const Profile& profile, std::function<void()> done)>;
// The app's own onboarding page.
OnboardingPageFactory defaultOnboardingPage();

// Two people in outline, the friends icon, filling a `size` square.
class PeopleOutlineIcon : public QWidget {
  Q_OBJECT

 public:
  explicit PeopleOutlineIcon(double size, QWidget* parent = nullptr);
  static void paint(QPainter& painter, double size, const QColor& colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double size_;
};

class FriendsScreen : public QWidget {
  Q_OBJECT

 public:
  enum class Case { signedOut, loading, comingSoon, onboarding };

  FriendsScreen(AuthController& auth, ProfileController& profiles, OnboardingPageFactory onboarding = {},
                QWidget* parent = nullptr);

  Case shownCase() const { return case_; }
  // The page shown now.
  QWidget* page() const { return page_; }

 private:
  void rebuild();
  QWidget* framedPage(QWidget* content);
  QWidget* messagePage(const QString& headline, const QString& text);

  AuthController& auth_;
  ProfileController& profiles_;
  OnboardingPageFactory onboarding_;
  Case case_ = Case::signedOut;
  std::optional<QString> onboardingFor_;  // the profile id of the onboarding page shown
  QWidget* page_ = nullptr;
  bool built_ = false;
};

}  // namespace zolv
