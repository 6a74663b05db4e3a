#pragma once

// Where the cards of the current trick lie, which is painted on top, and the
// curve of a won trick's flight to its winner.

#include <QEasingCurve>
#include <QPointF>
#include <QSizeF>

#include <vector>

#include "widgets/table/game_layout.h"

namespace zolv {

// The offset from the felt's centre of the trick card of the seat in
// direction `alignment` (a point of the unit square, x right, y down; the
// four-player table passes (0, 1) for its own seat, (-1, 0) for the next seat,
// (0, -1) opposite and (1, 0) for the last). The distance grows from one card
// (plus 10) to two as the felt's shorter side grows from 360 to 520, and a
// card never comes closer to the felt's edge than a tenth of its own size
// inside it. The centre alignment (0, 0) gives (0, 0).
QPointF trickSlotOffset(CardSize cardSize, QPointF alignment, QSizeF feltSize);

// All `seats` in painting order, bottom first: the seats that have not played
// (in their order in `seats`), then those in `playOrder` by when they played,
// so the last card played lies on top.
std::vector<int> trickCardPaintOrder(const std::vector<int>& playOrder, const std::vector<int>& seats);

// f(t) = t^3 (1 - t^2) + t^2 (1 - (1 - t)^3): starts and ends flat, f(0.5) =
// 0.3125.
struct TrickFlyCurve {
  static double transform(double t);
  static const QEasingCurve& curve();
};

}  // namespace zolv
