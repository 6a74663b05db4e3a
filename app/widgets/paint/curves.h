#pragma once

// The named easing curves of the table: standard cubic Béziers from (0, 0) to
// (1, 1) with the inner control points given beside each name. They are built
// as QEasingCurve::BezierSpline because Qt's own named curves (InQuad,
// OutBack, ...) are different curves. Qt evaluates a spline to within about
// 3e-4 of the exact curve, far below a pixel at any size the table draws.
//
// Every accessor returns the same object for the whole run.

#include <QEasingCurve>

namespace zolv::curves {

const QEasingCurve& linear();
const QEasingCurve& easeIn();            // (0.42, 0)     (1, 1)
const QEasingCurve& easeOut();           // (0, 0)        (0.58, 1)
const QEasingCurve& easeInOut();         // (0.42, 0)     (0.58, 1)
const QEasingCurve& easeInCubic();       // (0.55, 0.055) (0.675, 0.19)
const QEasingCurve& easeOutCubic();      // (0.215, 0.61) (0.355, 1)
const QEasingCurve& easeInOutCubic();    // (0.645, 0.045) (0.355, 1)
const QEasingCurve& easeOutBack();       // (0.175, 0.885) (0.32, 1.275); overshoots 1

// A cubic Bézier easing curve through (0, 0), (x1, y1), (x2, y2), (1, 1).
QEasingCurve cubicBezier(double x1, double y1, double x2, double y2);

// A curve from a plain function of t in [0, 1] (for curves with a formula,
// such as the trick flight).
QEasingCurve fromFunction(QEasingCurve::EasingFunction function);

// `curve` over the part [begin, end] of a 0..1 value `t`: 0 up to `begin`,
// 1 from `end` on (staggered entrances share one controller this way).
double interval(double t, double begin, double end, const QEasingCurve& curve = linear());

}  // namespace zolv::curves
