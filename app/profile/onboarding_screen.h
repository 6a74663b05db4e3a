#pragma once

// The first-time page of a new account: "Welcome!", how other players will
// see it, and the display name and username form that saves the profile as
// onboarded ("Get Started"). It has no back control: the embedding screen
// replaces it when the done callback runs.

#include <QWidget>

#include <functional>

#include "profile/profile.h"
#include "profile/username_display_name_fields.h"

namespace zolv {

class FrameClock;

class OnboardingScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxColumnWidth = 320;
  static constexpr int kPadding = 24;

  // `backend` and `timers` go to the form (defaults: the run's client, real time).
  OnboardingScreen(const Profile& profile, std::function<void()> onDone, QWidget* parent = nullptr,
                   FrameClock* clock = nullptr, std::function<BackendClient*()> backend = {},
                   BeatScheduler* timers = nullptr);

  UsernameDisplayNameFields* fields() const { return fields_; }

 private:
  UsernameDisplayNameFields* fields_;
};

}  // namespace zolv
