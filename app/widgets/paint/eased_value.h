#pragma once

// A shown value that follows its target with an eased change.
//
// Pieces that animate a change of one of their inputs (a fill growing, a
// colour fading to grey, a dot swelling) keep the value they show in an
// EasedValue: a new target starts a change from the value shown at that moment
// (not from the old target), so a change that arrives mid-way carries on
// smoothly. The motion is an AnimationController on the frame clock, linear,
// with the curve applied where the value is read.

#include <QColor>
#include <QEasingCurve>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <utility>

#include "widgets/paint/animation_controller.h"

namespace zolv {

// Straight-line mixes of two values at t (t outside 0..1 extrapolates, as
// overshooting curves need).
double lerpValue(double a, double b, double t);
// Mixes the four channels (alpha included); the result is clamped to 0..255.
QColor lerpValue(const QColor& a, const QColor& b, double t);
QRectF lerpValue(const QRectF& a, const QRectF& b, double t);
QPointF lerpValue(QPointF a, QPointF b, double t);

template <typename T>
class EasedValue {
 public:
  // `onChange` runs after every frame of a change (typically `update()`).
  EasedValue(T initial, double durationMs, const QEasingCurve& curve, QObject* owner,
             std::function<void()> onChange, FrameClock* clock = nullptr)
      : from_(initial), to_(initial), curve_(&curve), controller_(durationMs, nullptr, clock) {
    controller_.setValue(1);
    QObject::connect(&controller_, &AnimationController::valueChanged, owner,
                     [change = std::move(onChange)](double) {
                       if (change) change();
                     });
  }
  EasedValue(const EasedValue&) = delete;
  EasedValue& operator=(const EasedValue&) = delete;

  T value() const { return lerpValue(from_, to_, controller_.value(*curve_)); }
  const T& target() const { return to_; }
  bool isAnimating() const { return controller_.isAnimating(); }

  // Eases from the value shown now to `target`; a target equal to the current
  // one changes nothing.
  void setTarget(const T& target) {
    if (target == to_) return;
    from_ = value();
    to_ = target;
    controller_.forward(0.0);
  }
  // The same with this change's duration and curve (and those of later ones).
  void setTarget(const T& target, double durationMs, const QEasingCurve& curve) {
    if (target == to_) return;
    from_ = value();
    to_ = target;
    controller_.setDurationMs(durationMs);
    curve_ = &curve;
    controller_.forward(0.0);
  }
  // Shows `target` at once.
  void jumpTo(const T& target) {
    from_ = target;
    to_ = target;
    controller_.setValue(1);
  }

 private:
  T from_;
  T to_;
  const QEasingCurve* curve_;
  AnimationController controller_;
};

}  // namespace zolv
