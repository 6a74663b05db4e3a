/*
 * Builds each named curve once, as a function-local static made by cubicBezier. fromFunction wraps
 * a plain function as a custom curve. interval maps t onto the window [begin, end] before
 * evaluating a curve.
 */
#include "widgets/paint/curves.h"

#include <QPointF>

namespace zolv::curves {

QEasingCurve cubicBezier(double x1, double y1, double x2, double y2) {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  // A single segment from the implicit start at (0, 0) to this end at (1, 1), so only the two
  // inner control points vary.
  curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
  return curve;
}

QEasingCurve fromFunction(QEasingCurve::EasingFunction function) {
  QEasingCurve curve;
  curve.setCustomType(function);
  return curve;
}

const QEasingCurve& linear() {
  static const QEasingCurve curve(QEasingCurve::Linear);
  return curve;
}

const QEasingCurve& easeIn() {
  static const QEasingCurve curve = cubicBezier(0.42, 0, 1, 1);
  return curve;
}

const QEasingCurve& easeOut() {
  static const QEasingCurve curve = cubicBezier(0, 0, 0.58, 1);
  return curve;
}

const QEasingCurve& easeInOut() {
  static const QEasingCurve curve = cubicBezier(0.42, 0, 0.58, 1);
  return curve;
}

const QEasingCurve& easeInCubic() {
  static const QEasingCurve curve = cubicBezier(0.55, 0.055, 0.675, 0.19);
  return curve;
}

const QEasingCurve& easeOutCubic() {
  static const QEasingCurve curve = cubicBezier(0.215, 0.61, 0.355, 1);
  return curve;
}

const QEasingCurve& easeInOutCubic() {
  static const QEasingCurve curve = cubicBezier(0.645, 0.045, 0.355, 1);
  return curve;
}

const QEasingCurve& easeOutBack() {
  static const QEasingCurve curve = cubicBezier(0.175, 0.885, 0.32, 1.275);
  return curve;
}

double interval(double t, double begin, double end, const QEasingCurve& curve) {
  if (t <= begin) return curve.valueForProgress(0);
  // When end <= begin the window is a step, and this check keeps the division below from dividing
  // by zero or going negative.
  if (t >= end || end <= begin) return curve.valueForProgress(1);
  // Example: t = 0.5 over [0.25, 0.75] gives (0.5 - 0.25) / 0.5, so the curve is evaluated at
  // progress 0.5.
  return curve.valueForProgress((t - begin) / (end - begin));
}

}  // namespace zolv::curves
