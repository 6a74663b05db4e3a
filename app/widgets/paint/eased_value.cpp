/*
 * Straight-line mixes of numbers, colours, rectangles and points; a rectangle mixes its x, y,
 * width and height one by one.
 */
#include "widgets/paint/eased_value.h"

#include <algorithm>
#include <cmath>

namespace zolv {

double lerpValue(double a, double b, double t) { return a + (b - a) * t; }

QColor lerpValue(const QColor& a, const QColor& b, double t) {
  const auto mix = [t](int x, int y) {
    // Each channel is rounded, then clamped, so an overshoot stays in range: 200 to 250 at t = 1.5
    // gives 275, clamped to 255.
    return std::clamp(static_cast<int>(std::lround(x + (y - x) * t)), 0, 255);
  };
  // Both colours are turned into RGB first, so the channels mixed are in the same colour space.
  const QColor ra = a.toRgb();
  const QColor rb = b.toRgb();
  return QColor(mix(ra.red(), rb.red()), mix(ra.green(), rb.green()), mix(ra.blue(), rb.blue()),
                mix(ra.alpha(), rb.alpha()));
}

QRectF lerpValue(const QRectF& a, const QRectF& b, double t) {
  return QRectF(lerpValue(a.x(), b.x(), t), lerpValue(a.y(), b.y(), t), lerpValue(a.width(), b.width(), t),
                lerpValue(a.height(), b.height(), t));
}

QPointF lerpValue(QPointF a, QPointF b, double t) { return a + (b - a) * t; }

}  // namespace zolv
