#pragma once

// The wordmark painted as if engraved into a dark surface.

#include <QPointF>

class QPainter;

namespace zolv {

// About one and a half device-independent pixels in wordmark-box units,
// kept between 1.2 and 2.8: clamp(1.5 / (height / 100), 1.2, 2.8).
double engravedWordmarkDepth(double height);

// Paints the wordmark with its top-left corner at `origin`, `height` pixels
// high (and height * 3.4807 wide): a dark base, a blurred inner shadow along
// the upper-left inner edges and a faint light line along the lower-right
// ones. Nothing is painted for a height at or below 0.
void paintEngravedZolvWordmark(QPainter& painter, QPointF origin, double height);

}  // namespace zolv
