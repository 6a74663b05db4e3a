/*
 * Drives a linear 0..1 value from frame clock ticks. start records the value, target and clock
 * time, then subscribes onFrame, which turns elapsed time into legs of one duration each. A motion
 * toward a target ends in arrive, which pins the exact target and sets the resting status, while
 * repeats run until stopped. Every new motion or setValue first drops the previous subscription,
 * so at most one exists at a time.
 */
#include "widgets/paint/animation_controller.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "widgets/paint/motion_policy.h"

namespace zolv {

AnimationController::AnimationController(double durationMs, QObject* parent, FrameClock* clock,
                                         AnimationBehavior behavior)
    : QObject(parent),
      behavior_(behavior),
      clock_(clock != nullptr ? clock : FrameClock::shared()) {
  setDurationMs(durationMs);
}

AnimationController::~AnimationController() { stopTicking(); }

void AnimationController::setDurationMs(double durationMs) {
  // Written as !(>= 0) so NaN is rejected along with negatives; zero is allowed and makes a target
  // motion finish at once.
  if (!(durationMs >= 0)) {
    throw std::invalid_argument("AnimationController: negative duration");
  }
  durationMs_ = durationMs;
}

bool AnimationController::motionOff() const {
  return behavior_ == AnimationBehavior::normal && MotionPolicy::animationsOff();
}

void AnimationController::forward(std::optional<double> from) {
  // Clamping keeps a given start inside 0..1, so forward(1.5) starts at 1 and arrives immediately.
  if (from) setValueInternal(std::clamp(*from, 0.0, 1.0));
  start(Kind::toTarget, 1.0, true);
}

void AnimationController::reverse(std::optional<double> from) {
  if (from) setValueInternal(std::clamp(*from, 0.0, 1.0));
  start(Kind::toTarget, 0.0, false);
}

void AnimationController::animateTo(double target) {
  start(Kind::toTarget, std::clamp(target, 0.0, 1.0), true);
}

void AnimationController::animateBack(double target) {
  start(Kind::toTarget, std::clamp(target, 0.0, 1.0), false);
}

void AnimationController::repeat(bool reverse) {
  start(reverse ? Kind::repeatBounce : Kind::repeatLoop, 1.0, true);
}

void AnimationController::start(Kind kind, double target, bool forwardDirection) {
  stopTicking();
  kind_ = kind;
  target_ = target;
  forward_ = forwardDirection;
  startValue_ = value_;
  // The phase equals the value, so a bounce started at 0.3 begins on its way up.
  startPhase_ = value_;

  const bool repeating = kind != Kind::toTarget;
  if (motionOff() && repeating) return;  // a still picture: stays where it is
  // With motion off, no duration, or nothing to travel, the motion ends synchronously without
  // touching the clock.
  if (!repeating && (motionOff() || durationMs_ <= 0 || value_ == target)) {
    arrive();
    return;
  }
  if (repeating && durationMs_ <= 0) {
    throw std::logic_error("AnimationController: cannot repeat with a zero duration");
  }
  FrameClock* clock = clock_.data();
  if (clock == nullptr) {
    throw std::logic_error("AnimationController: the frame clock is gone");
  }
  startMs_ = clock->now();
  setStatus(forward_ ? AnimationStatus::forward : AnimationStatus::reverse);
  // The lambda captures this; the destructor's stopTicking unsubscribes it.
  listener_ = clock->subscribe([this](double nowMs) { onFrame(nowMs); });
}

void AnimationController::onFrame(double nowMs) {
  // A clock reading before startMs_ counts as no time elapsed.
  const double elapsed = std::max(0.0, nowMs - startMs_);
  const double legs = durationMs_ > 0 ? elapsed / durationMs_ : 1.0;
  switch (kind_) {
    case Kind::toTarget: {
      const double distance = std::abs(target_ - startValue_);
      // Speed is one unit per duration: going from 0.25 to 1 over 400 ms, legs reaches the
      // distance of 0.75 at 300 ms.
      if (legs >= distance) {
        stopTicking();
        arrive();
        return;
      }
      setValueInternal(startValue_ + (target_ >= startValue_ ? legs : -legs));
      return;
    }
    case Kind::repeatBounce: {
      // Position on a 0..2 cycle: 0..1 is the way up, 1..2 the way down.
      const double phase = std::fmod(startPhase_ + legs, 2.0);
      const bool up = phase < 1.0;
      setValueInternal(up ? phase : 2.0 - phase);
      setStatus(up ? AnimationStatus::forward : AnimationStatus::reverse);
      return;
    }
    case Kind::repeatLoop: {
      // For example, phase 0.8 plus 0.5 legs wraps to 0.3.
      setValueInternal(std::fmod(startPhase_ + legs, 1.0));
      return;
    }
  }
}

void AnimationController::arrive() {
  setValueInternal(target_);
  setStatus(forward_ ? AnimationStatus::completed : AnimationStatus::dismissed);
}

void AnimationController::stop() { stopTicking(); }

void AnimationController::setValue(double value) {
  stopTicking();
  setValueInternal(std::clamp(value, 0.0, 1.0));
  // Clamping makes out-of-range input land exactly on 0 or 1, so the exact comparisons reach the
  // resting statuses.
  if (value_ == 0.0) {
    setStatus(AnimationStatus::dismissed);
  } else if (value_ == 1.0) {
    setStatus(AnimationStatus::completed);
  } else {
    setStatus(forward_ ? AnimationStatus::forward : AnimationStatus::reverse);
  }
}

void AnimationController::reset() {
  // Setting the direction before setValue means a later in-between setValue reports forward.
  forward_ = true;
  setValue(0.0);
}

void AnimationController::stopTicking() {
  if (listener_ == 0) return;
  // A destroyed clock leaves the QPointer null, with nothing to unsubscribe from, but the id is
  // still cleared.
  if (FrameClock* clock = clock_.data()) clock->unsubscribe(listener_);
  listener_ = 0;
}

void AnimationController::setStatus(AnimationStatus status) {
  if (status == status_) return;
  status_ = status;
  Q_EMIT statusChanged(status_);
}

void AnimationController::setValueInternal(double value) {
  // Equal values emit nothing, so listeners see only real changes.
  if (value == value_) return;
  value_ = value;
  Q_EMIT valueChanged(value_);
}

}  // namespace zolv
