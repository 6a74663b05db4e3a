#pragma once

// A linear 0..1 animation value driven by the frame clock.
//
// The controller itself is always linear: forward runs 0 -> 1 over `duration`
// milliseconds, reverse runs 1 -> 0, and a forward-and-back repeat bounces
// between the two, a full duration each way, until it is stopped or the
// controller is destroyed. Easing is applied where the value is read
// (`value(curve)`), so one controller can feed several differently curved
// properties. Starting from a value in between takes the proportional share of
// the duration.
//
// Time comes from a FrameClock (the shared one unless another is given). A
// motion starts at the clock's time of the call, so with a manual clock
// `forward(); clock.advance(100)` yields exactly 100 / duration.
//
// "Animations off" (MotionPolicy): a controller with the normal behaviour then
// jumps to the end of forward, reverse and animateTo at once (status changes
// included, synchronously), and a repeat leaves the value where it is. A
// controller marked `preserve` ignores the policy.

#include <QEasingCurve>
#include <QObject>
#include <QPointer>

#include <optional>

#include "widgets/paint/frame_clock.h"

namespace zolv {

enum class AnimationStatus {
  dismissed,  // stopped at the beginning (after a reverse, or never run)
  forward,    // running towards the end
  reverse,    // running towards the beginning
  completed,  // stopped at the end
};

enum class AnimationBehavior { normal, preserve };

class AnimationController : public QObject {
  Q_OBJECT

 public:
  explicit AnimationController(double durationMs, QObject* parent = nullptr,
                               FrameClock* clock = nullptr,
                               AnimationBehavior behavior = AnimationBehavior::normal);
  ~AnimationController() override;

  double durationMs() const { return durationMs_; }
  // Takes effect for motions started afterwards.
  void setDurationMs(double durationMs);

  // The linear value in [0, 1].
  double value() const { return value_; }
  // The value through an easing curve (curves may overshoot 0..1).
  double value(const QEasingCurve& curve) const { return curve.valueForProgress(value_); }

  AnimationStatus status() const { return status_; }
  bool isAnimating() const { return listener_ != 0; }
  bool isCompleted() const { return status_ == AnimationStatus::completed; }
  bool isDismissed() const { return status_ == AnimationStatus::dismissed; }

  // Runs to 1 (from `from` when given, else from the current value).
  void forward(std::optional<double> from = std::nullopt);
  // Runs to 0 (from `from` when given, else from the current value).
  void reverse(std::optional<double> from = std::nullopt);
  // Runs to `target` at the controller's speed; ends as completed (animateTo)
  // or dismissed (animateBack) like forward and reverse do.
  void animateTo(double target);
  void animateBack(double target);
  // Forward-and-back (`reverse` true) or restart-at-0 loops until stopped.
  void repeat(bool reverse = true);

  // Stops where it is; the status stays what it was (forward or reverse while a
  // motion was cut short).
  void stop();
  // Stops and sets the value; the status becomes dismissed at 0, completed at
  // 1 and otherwise keeps its direction's resting state.
  void setValue(double value);
  // Stops and returns to 0, dismissed.
  void reset();

  AnimationBehavior behavior() const { return behavior_; }
  FrameClock* clock() const { return clock_.data(); }

 Q_SIGNALS:
  // After every change of the value (each frame while animating).
  void valueChanged(double value);
  void statusChanged(zolv::AnimationStatus status);

 private:
  enum class Kind { toTarget, repeatBounce, repeatLoop };

  void start(Kind kind, double target, bool forwardDirection);
  // Ends a motion towards a target: the value is the target and the status
  // completed (forward) or dismissed (backward).
  void arrive();
  void onFrame(double nowMs);
  void stopTicking();
  void setStatus(AnimationStatus status);
  void setValueInternal(double value);
  bool motionOff() const;

  double durationMs_ = 0;
  double value_ = 0;
  AnimationStatus status_ = AnimationStatus::dismissed;
  AnimationBehavior behavior_;
  QPointer<FrameClock> clock_;
  FrameClock::ListenerId listener_ = 0;

  // The running motion.
  Kind kind_ = Kind::toTarget;
  double startMs_ = 0;
  double startValue_ = 0;
  double target_ = 1;
  bool forward_ = true;
  double startPhase_ = 0;  // repeat: position on the 0..2 bounce cycle at start
};

}  // namespace zolv

Q_DECLARE_METATYPE(zolv::AnimationStatus)
