#pragma once

// Where a result banner's column may stand over a table: clear of every
// seat (with the role mark it may show), of the hand and of the table's own
// controls (the menu's button, the reaction picker's), within the table's
// region. The banner keeps its column centred where that is clear already.

#include <QRect>
#include <QRectF>

#include <optional>
#include <vector>

#include "widgets/table/result_banners.h"

class QWidget;

namespace zolv {

class SeatAvatar;

// The room for `banner`, from boxes in `frame`'s coordinates: the table's
// `region` (its column may move within it), the hand's row from `handTop`
// down and the `controls` beside the table. An empty hand (`handTop` none)
// leaves its row to the banner: the column may stand down to the frame's
// foot, and across the table where it would be much smaller down the
// middle. At the end of the match (`matchOver`) nothing in the hand or at
// the own seat (`ownSeat`) can be acted on any more: the column stays
// centred and may lie over them, shown smaller where it must to keep off the
// other seats and the controls.
BannerRoom tableBannerRoom(const QWidget& banner, const QWidget& frame, const std::vector<const SeatAvatar*>& seats,
                           const QRectF& region, std::optional<double> handTop, const std::vector<QRect>& controls,
                           bool matchOver = false, const SeatAvatar* ownSeat = nullptr);

// Whether `banner`'s lines, where it stands now, come within a few pixels of
// the role mark (the hakem's halo or the bid) that `seat` shows or would
// show: only then does the mark give way to the banner.
bool bannerCoversRoleMark(const ResultBanner& banner, const SeatAvatar* seat);

// A table area's own seat under the match banner: at the end of the match
// the seat takes no part any more, and its role mark (the hakem's halo, the
// bid) gives way where the banner's lines reach it (`bannerCoversRoleMark`),
// nowhere else. The table checks again whenever the match banner is placed,
// comes or goes.
class OwnMarkUnderBanner {
 public:
  virtual ~OwnMarkUnderBanner() = default;

  // `banner`: the match banner on show (none while there is none). On a
  // change of the answer the area shows its seats again.
  void checkOwnMark(const ResultBanner* banner);
  // The own seat shows no role mark.
  bool ownMarkUnderBanner() const { return ownMarkUnderBanner_; }

 protected:
  virtual const SeatAvatar* ownSeat() const = 0;
  // Shows the seats again, the own seat's mark as `ownMarkUnderBanner` says.
  virtual void showSeats() = 0;

 private:
  bool ownMarkUnderBanner_ = false;
};

}  // namespace zolv
