#include "player/banner_room.h"

#include <QWidget>

#include <algorithm>

#include "player/seat_room.h"
#include "widgets/table/seat_avatar.h"

namespace zolv {

BannerRoom tableBannerRoom(const QWidget& banner, const QWidget& frame, const std::vector<const SeatAvatar*>& seats,
                           const QRectF& region, double handTop, const std::vector<QRect>& controls) {
  const QPointF origin = banner.mapTo(&frame, QPointF(0, 0));
  BannerRoom room;
  for (const SeatAvatar* seat : seats) {
    if (seat == nullptr || !seat->isVisibleTo(&frame)) continue;
    room.keepOff.push_back(
        seatKeepOut(seat->geometry(), seat->mapTo(&frame, seat->boxRect().topLeft())).translated(-origin));
  }
  for (const QRect& control : controls) {
    if (!control.isEmpty()) room.keepOff.push_back(QRectF(control).translated(-origin));
  }
  room.keepOff.push_back(QRectF(0, handTop, frame.width(), std::max(0.0, frame.height() - handTop)).translated(-origin));
  room.room = QRectF(region.left(), region.top(), region.width(), std::max(0.0, std::min(region.bottom(), handTop) - region.top()))
                  .translated(-origin);
  return room;
}

}  // namespace zolv
