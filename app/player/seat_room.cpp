#include "player/seat_room.h"

#include <algorithm>

#include "widgets/table/seat_avatar.h"

namespace zolv {

QRectF seatKeepOut(const SeatGeometry& g, QPointF topLeft) {
  // The halo, the taller of the two role marks, rises above the strip.
  const QRectF mark = g.roleMark(false);
  const double top = std::min(0.0, mark.top());
  return QRectF(topLeft + QPointF(0, top), QSizeF(g.width, g.height() - top));
}

bool trickRanksCovered(const std::vector<QRectF>& cards) {
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const QRectF rank(cards[i].topLeft(), QSizeF(cards[i].width() * 0.3, cards[i].height() * 0.34));
    for (std::size_t j = 0; j < cards.size(); ++j) {
      if (i == j) continue;
      const QRectF common = rank.intersected(cards[j]);
      if (common.width() > 1 && common.height() > 1) return true;
    }
  }
  return false;
}

double promptShift(const QRectF& panel, double ceilY, double floorY) {
  double shift = 0;
  if (panel.top() < ceilY) shift = ceilY - panel.top();
  if (panel.bottom() + shift > floorY) shift = floorY - panel.bottom();
  return shift;
}

}  // namespace zolv
