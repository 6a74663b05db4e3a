/*
 * Works out where a result banner's column may stand, and whether the banner reaches the own
 * seat's role mark. tableBannerRoom maps frame boxes into the banner's own coordinates. It
 * collects the boxes to keep off: visible seats, non-empty controls, and the hand's row when a
 * hand is shown. It then picks one of three rooms. bannerCoversRoleMark compares boxes in window
 * coordinates. OwnMarkUnderBanner caches that answer and redraws the seats only when it flips.
 */
#include "player/banner_room.h"

#include <QWidget>

#include <algorithm>

#include "player/seat_room.h"
#include "widgets/table/seat_avatar.h"
#include "widgets/table/result_banners.h"

namespace zolv {

namespace {
// Between a column standing where the hand was and the frame's edges.
constexpr double kEdge = 8;
}  // namespace

BannerRoom tableBannerRoom(const QWidget& banner, const QWidget& frame, const std::vector<const SeatAvatar*>& seats,
                           const QRectF& region, std::optional<double> handTop, const std::vector<QRect>& controls,
                           bool matchOver, const SeatAvatar* ownSeat) {
  // Subtracting this origin turns every frame box into the banner's own coordinates.
  const QPointF origin = banner.mapTo(&frame, QPointF(0, 0));
  BannerRoom room;
  for (const SeatAvatar* seat : seats) {
    if (seat == nullptr || !seat->isVisibleTo(&frame)) continue;
    // At the end of the match the own seat is left off the list, so the column may cover it.
    if (matchOver && seat == ownSeat) continue;
    room.keepOff.push_back(
        seatKeepOut(seat->geometry(), seat->mapTo(&frame, seat->boxRect().topLeft())).translated(-origin));
  }
  for (const QRect& control : controls) {
    if (!control.isEmpty()) room.keepOff.push_back(QRectF(control).translated(-origin));
  }
  // The table and, below it, the hand's row down to the frame's foot.
  const QRectF down(region.left() + kEdge, region.top(), std::max(0.0, region.width() - 2 * kEdge),
                    std::max(0.0, frame.height() - kEdge - region.top()));
  // Neither this case nor the next keeps off the hand's row, so the column may reach the frame's
  // foot.
  if (matchOver) {
    room.room = down.translated(-origin);
    room.stayCentred = true;
    return room;
  }
  // With no hand, `across` lets the column lie across the table instead.
  if (!handTop) {
    room.room = down.translated(-origin);
    room.across = true;
    return room;
  }
  // Example: region top 50 and bottom 400, handTop 320: the row from 320 down is kept off, and the
  // room is 270 high. A handTop above the region's top gives height 0.
  room.keepOff.push_back(QRectF(0, *handTop, frame.width(), std::max(0.0, frame.height() - *handTop)).translated(-origin));
  room.room = QRectF(region.left(), region.top(), region.width(), std::max(0.0, std::min(region.bottom(), *handTop) - region.top()))
                  .translated(-origin);
  return room;
}

bool bannerCoversRoleMark(const ResultBanner& banner, const SeatAvatar* seat) {
  constexpr double kMarkGap = 4;
  if (seat == nullptr) return false;
  // The mark's box depends on whether the seat shows a role amount.
  const QRectF local = seat->geometry().roleMark(seat->options().roleAmount.has_value());
  // The mark's box is relative to the seat's box, so the box's corner is added before mapping to
  // the window.
  const QRectF mark(seat->mapTo(banner.window(), local.topLeft() + seat->boxRect().topLeft()), local.size());
  const QPointF origin = banner.mapTo(banner.window(), QPointF(0, 0));
  // Growing the box 4 pixels on each side makes lines that merely come near count as covering.
  const QRectF near = mark.adjusted(-kMarkGap, -kMarkGap, kMarkGap, kMarkGap);
  std::vector<QRectF> lines = banner.lineBoxes();
  // The emblem counts like a line.
  if (const std::optional<QRectF> emblem = banner.emblemBox()) lines.push_back(*emblem);
  for (const QRectF& line : lines) {
    // Line boxes are banner-local; translating by the banner's window origin makes them
    // comparable.
    if (line.translated(origin).intersects(near)) return true;
  }
  return false;
}

void OwnMarkUnderBanner::checkOwnMark(const ResultBanner* banner) {
  const bool under = banner != nullptr && bannerCoversRoleMark(*banner, ownSeat());
  // Seats are redrawn only when the answer flips, not on every check.
  if (under == ownMarkUnderBanner_) return;
  ownMarkUnderBanner_ = under;
  showSeats();
}

}  // namespace zolv
