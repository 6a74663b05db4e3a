#include "yorn/yorn_player_game_screen.h"

// Where the six-player screen's pieces stand: the ledger, score line, table
// and hand down the screen, the banners and prompts over them, the bid panel
// clear of the seats and controls.

#include <QMouseEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "player/banner_room.h"
#include "player/seat_room.h"
#include "player/widgets/interactive_hand.h"
#include "widgets/table/game_layout.h"
#include "widgets/table/options_menu.h"
#include "widgets/table/reaction_picker.h"
#include "widgets/table/round_score_line.h"
#include "widgets/table/seat_avatar.h"
#include "widgets/table/table_backdrop.h"
#include "yorn/yorn_fx_layer.h"
#include "yorn/widgets/bid_panel.h"
#include "yorn/widgets/kavro_prompt.h"
#include "yorn/widgets/ledger_panel.h"
#include "yorn/widgets/yorn_result_banners.h"

namespace zolv {

namespace {

constexpr int kTopGap = 8;
constexpr int kBodyGap = 8;
constexpr int kBottomGap = 6;
// The bidding panel's place down the screen, and the least room it leaves
// above the own seat.
constexpr double kBidPanelAlignY = 0.4;
constexpr double kBidPanelSeatGap = 8;
constexpr double kLedgerMaxWidth = 520;

}  // namespace

void YornPlayerGameScreen::layoutFrame() {
  const QRect whole = rect();
  backdrop_->setGeometry(whole);
  backdrop_->lower();
  body_->setGeometry(whole);
  placeSpinner();

  const GameLayout layout = GameLayout::forWindow(QSizeF(size()));
  int y = kTopGap;
  const double ledgerWidth = std::min(width() - 32.0, kLedgerMaxWidth);
  ledger_->setPanelWidth(ledgerWidth);
  ledger_->placeBox(QPointF((width() - ledgerWidth) / 2, y));
  y += static_cast<int>(LedgerPanel::kHeight);
  // The score line's slot: 1 + the larger of the avatar unit and the first gap.
  const int lineHeight = 1 + static_cast<int>(std::max(layout.badgeSize, 16.0));
  scoreLine_->setGeometry(RoundScoreLine::slotIn(width(), y, lineHeight));
  y += lineHeight + kBodyGap;
  hand_->setScale(layout.scale);
  // The gap under the row holds the disabled row's sink, so a sunken hand
  // keeps its cards' bottom edges inside the window.
  const int handHeight =
      static_cast<int>(std::ceil(hand_->handHeight() + std::max<double>(kBottomGap, hand_->disabledSink())));
  const int handTop = height() - handHeight;
  tableRegion_ = QRect(0, y, width(), std::max(0, handTop - y));
  table_->setGeometry(tableRegion_);
  placeCorner(tableRegion_);
  hand_->placeRow(QRectF(0, handTop, width(), hand_->handHeight()));
  fx_->setGeometry(whole);
  fx_->raise();
  biddingLabel_->setGeometry(QRect(tableRegion_.center().x() - 80, tableRegion_.center().y() - 12, 160, 24));
  biddingLabel_->raise();
  // The banners stand over the whole screen: their wash and a sweep's
  // confetti would be cut at straight lines at the table region's edges.
  if (QWidget* layer = handOver_.widget()) {
    layer->setGeometry(whole);
    layer->raise();
  }
  // The bid panel and the trump prompt stand over the table, clear of the
  // hand the player looks at while choosing.
  // The picker is laid out first: the bid panel keeps clear of its controls.
  picker_->setGeometry(whole);
  std::vector<const SeatAvatar*> seats;
  for (YornSeatPos pos : kYornSeatPositions) seats.push_back(table_->seatWidget(yornSeatAt(pos, mySeat())));
  keepPickerClear(seats);
  const int rowTop = static_cast<int>(std::floor(hand_->mapTo(this, QPointF(0, hand_->rowTop())).y()));
  placeBidPanel(rowTop);
  placeHandOver(rowTop);
  if (auto* prompt = qobject_cast<SuitSelectPrompt*>(kavro_.widget())) {
    std::vector<QRectF> trick;
    for (int seat = 0; seat < 6; ++seat) {
      const QWidget* slot = table_->slotWidget(seat);
      if (slot == nullptr || !table_->slotCard(seat)) continue;
      trick.emplace_back(QRectF(slot->mapTo(this, QPoint(0, 0)), QSizeF(slot->size())));
    }
    // The prompt shows while a trump ask holds the play: the hand takes no
    // taps then, and the prompt may stand over its upper part.
    placeSuitPrompt(prompt, seats, table_->seatWidget(yornSeatAt(YornSeatPos::top, mySeat())), trick,
                    tableRegion_.top(), rowTop, true);
  }
  // The picker (its closed area lets taps through to the table and banners)
  // stands over the prompts and the cut overlay (placeOnTop): neither the
  // own bid nor a cut takes it away.
  placeCut(whole, seats);
  placeOnTop(whole);
}

// Beside the bid panel or the trump prompt's panel, a click is the table's.
void YornPlayerGameScreen::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  const BidPanel* panel = bidPanel();
  const SuitSelectPrompt* prompt = kavroPrompt();
  const bool beside = (panel != nullptr && besidePanel(at, panel, panel->currentLayout().panel)) ||
                      (prompt != nullptr && besidePanel(at, prompt, prompt->currentLayout().panel));
  if (beside && event->button() == Qt::LeftButton && table_->tapAt(table_->mapFrom(this, at))) {
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

// The bidding panel stands at the alignment (0, 0.4) of the table where it
// fits: inside the band between the top seat and the own seat, clear of the
// whole own seat (a gap above it) where the band has room, else over the own
// seat's strip while that strip is empty; always clear of the menu's button
// and the reaction picker's controls, which stay usable during the own bid.
// A band too short for the panel gets it in its middle.
void YornPlayerGameScreen::placeBidPanel(int rowTop) {
  QWidget* overlay = bid_.widget();
  if (overlay == nullptr) return;
  double bandTop = tableRegion_.top();
  double clearBottom = rowTop;  // clear of the whole own seat
  double bandBottom = rowTop;   // clear of what the own seat shows
  const SeatAvatar* top = table_->seatWidget(yornSeatAt(YornSeatPos::top, mySeat()));
  const SeatAvatar* own = table_->seatWidget(yornSeatAt(YornSeatPos::bottom, mySeat()));
  if (top != nullptr && own != nullptr) {
    bandTop = seatKeepOut(top->geometry(), top->mapTo(this, top->boxRect().topLeft())).bottom();
    const QPointF ownAt = own->mapTo(this, own->boxRect().topLeft());
    const QRectF ownRoom = seatKeepOut(own->geometry(), ownAt);
    // The own seat's strip is empty unless it shows its bid.
    bandBottom = own->options().showRoleMark ? ownRoom.top() : ownAt.y() + own->geometry().stripHeight;
    clearBottom = std::min(ownAt.y(), bandBottom) - kBidPanelSeatGap;
  }
  // The widget keeps room on both sides of the band's middle for the wash
  // around the panel.
  const double middle = (bandTop + bandBottom) / 2;
  const double half = std::max(0.0, std::min(middle, rowTop - middle));
  overlay->setGeometry(QRectF(0, middle - half, width(), 2 * half).toAlignedRect());
  overlay->raise();
  BidPanel* panel = bidPanel();
  if (panel == nullptr) return;
  // The corner and the picker's controls stand at the sides, and so do the
  // side seats: one in the panel's column takes the band's top or bottom
  // off. The controls keep a gap across too.
  struct Blocker {
    QRectF box;
    double across;
  };
  std::vector<Blocker> blockers{{QRectF(corner_->geometry()), kBidPanelSeatGap},
                                {QRectF(picker_->controlsRect().translated(picker_->pos())), kBidPanelSeatGap}};
  for (YornSeatPos pos : kYornSeatPositions) {
    if (pos == YornSeatPos::top || pos == YornSeatPos::bottom) continue;
    const SeatAvatar* seat = table_->seatWidget(yornSeatAt(pos, mySeat()));
    if (seat == nullptr || !seat->isVisibleTo(this)) continue;
    blockers.push_back({seatKeepOut(seat->geometry(), seat->mapTo(this, seat->boxRect().topLeft())), 0});
  }
  const auto placedIn = [&](const QRectF& box, double from, double to) -> std::optional<double> {
    const double aligned = tableRegion_.top() + (tableRegion_.height() - box.height()) / 2 * (1 + kBidPanelAlignY);
    const double centre = (from + to) / 2;
    for (const Blocker& blocker : blockers) {
      const QRectF column(box.left() - blocker.across, from, box.width() + 2 * blocker.across,
                          std::max(0.0, to - from));
      if (blocker.box.isEmpty() || !column.intersects(blocker.box)) continue;
      if (blocker.box.center().y() < centre) {
        from = std::max(from, blocker.box.bottom() + kBidPanelSeatGap);
      } else {
        to = std::min(to, blocker.box.top() - kBidPanelSeatGap);
      }
    }
    if (box.height() > to - from) return std::nullopt;
    return std::clamp(aligned, from, to - box.height());
  };
  // At its own size where the table has room, else as much smaller as the
  // room between the seats needs (a narrow window): its padding, gaps and
  // stepper first, its text and pills kept readable; only where that cannot
  // fit, all of it alike.
  const double badge = GameLayout::of(this).badgeSize;
  std::optional<double> panelTop;
  double scale = 1;
  bool uniform = false;
  for (const auto& [alike, lowest] : {std::pair{false, 0.4}, std::pair{true, 0.5}}) {
    for (int step = 0; !panelTop; ++step) {
      scale = 1 - step / 40.0;
      if (scale < lowest - 1e-9) break;
      const QRectF box = bidPanelLayout(QSizeF(size()), badge, std::nullopt, scale, alike).panel;
      panelTop = placedIn(box, bandTop, clearBottom);
      if (!panelTop) panelTop = placedIn(box, bandTop, bandBottom);
    }
    uniform = alike;
    if (panelTop) break;
  }
  if (!panelTop) {
    scale = 1;
    panelTop = (bandTop + bandBottom - bidPanelLayout(QSizeF(size()), badge).panel.height()) / 2;
  }
  panel->setPanelScale(scale, uniform || scale >= 1);
  panel->setPanelTop(*panelTop - overlay->y());
}

// The hand and match banners keep their column off the seats, the hand and
// the table's controls: centred where that is clear, else moved between the
// top seat and the own seat and, where even that band is short, smaller. The
// match banner stays centred, smaller where it must, and may lie over the
// own seat and the cards left, which take no part any more.
void YornPlayerGameScreen::placeHandOver(int rowTop) {
  auto* banner = qobject_cast<ResultBanner*>(handOver_.widget());
  if (banner == nullptr) {
    table_->checkOwnMark(matchOverBanner());
    return;
  }
  std::vector<const SeatAvatar*> seats;
  for (YornSeatPos pos : kYornSeatPositions) seats.push_back(table_->seatWidget(yornSeatAt(pos, mySeat())));
  const std::vector<QRect> controls{corner_->geometry(), picker_->controlsRect().translated(picker_->pos())};
  // A hand played out leaves its row to the banner; at the end of the match
  // the hand is out of play and the match banner may stand over it.
  const std::optional<double> handTop =
      hand_->inputs().cards.empty() ? std::nullopt : std::optional<double>(rowTop);
  const bool matchOver = qobject_cast<YornMatchOverBanner*>(banner) != nullptr;
  banner->setRoom(tableBannerRoom(*banner, *this, seats, QRectF(tableRegion_), handTop, controls, matchOver,
                                  table_->seatWidget(mySeat())));
  table_->checkOwnMark(matchOverBanner());
}


}  // namespace zolv
