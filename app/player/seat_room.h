#pragma once

// What a table's layout keeps free around its seats and trick cards: the
// room of a seat that no trick card may cover, and whether trick cards lie
// over each other's rank corners. Both table areas place their seats and
// slots so that neither happens, drawing the slots in and shrinking the
// seats in a small window.

#include <QPointF>
#include <QRectF>

#include <vector>

namespace zolv {

struct SeatGeometry;

// The room of a seat placed at `topLeft` that no trick card may cover: its
// box, grown upward to the top of the role mark it may show.
QRectF seatKeepOut(const SeatGeometry& g, QPointF topLeft);
// Whether any of `cards` lies over another one's rank corner.
bool trickRanksCovered(const std::vector<QRectF>& cards);

// How far to move a prompt's panel down (positive) or up (negative) so it
// stands between `ceilY` (under the top seat) and `floorY` (over the hand);
// where the band is too short, the panel keeps clear of the hand.
double promptShift(const QRectF& panel, double ceilY, double floorY);

}  // namespace zolv
