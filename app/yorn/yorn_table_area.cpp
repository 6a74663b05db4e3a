/*
 * Shows the six seats and their trick-card slots, placed relative to the viewer, whose seat is at
 * position 0. setInputs stores the inputs and runs rebuild, which turns them into per-seat avatar
 * options and trick cards and then calls relayout. relayout finds the first arrangement in which
 * no card covers a seat or another card's rank, and places everything by -1..1 alignments. The
 * free functions decide the active seat, each seat's shown bid and its voice state. Taps on any
 * seat but the viewer's emit seatTapped.
 */
#include "yorn/yorn_table_area.h"

#include "player/seat_room.h"

#include "engine/yorn/round.h"
#include "session/avatar_catalog.h"
#include "session/bot_avatar.h"
#include "widgets/paint/theme.h"
#include "widgets/table/avatar_image.h"
#include "widgets/table/game_layout.h"
#include "widgets/table/playing_card.h"
#include "widgets/table/seat_avatar.h"
#include "widgets/table/trick_card.h"

#include <QDebug>
#include <QMouseEvent>
#include <QResizeEvent>

namespace zolv {

namespace {

constexpr int kSeats = 6;

int positionIndex(YornSeatPos pos) { return static_cast<int>(pos); }

const PlayerInfo* rosterEntry(const std::vector<PlayerInfo>& roster, int seat) {
  for (const PlayerInfo& entry : roster) {
    if (entry.seat == seat) return &entry;
  }
  return nullptr;
}

std::optional<int> trickCardIndex(const CurrentTrick& trick, int seat) {
  for (std::size_t i = 0; i < trick.plays.size(); ++i) {
    if (trick.plays[i].seat == seat) return static_cast<int>(i);
  }
  return std::nullopt;
}

}  // namespace

// The double modulo keeps the result in 0..5 even for a negative sum: viewer 4 at position index 3
// gives 7 % 6 = 1.
int yornSeatAt(YornSeatPos pos, int mySeat) { return ((mySeat + positionIndex(pos)) % kSeats + kSeats) % kSeats; }

const YornSeatPlacement& yornSeatPlacement(YornSeatPos pos) {
  // Indexed by the position's enum value; coordinates are -1..1 alignments as boxAlignedTopLeft
  // reads them.
  static const std::array<YornSeatPlacement, 6> placements = {{
      {{0, 0.92}, {0, 0.42}, {0, -1}},
      {{0.85, 0.55}, {0.45, 0.28}, {-1, -1}},
      {{0.85, -0.55}, {0.45, -0.28}, {-1, 1}},
      {{0, -0.92}, {0, -0.42}, {0, 1}},
      {{-0.85, -0.55}, {-0.45, -0.28}, {1, 1}},
      {{-0.85, 0.55}, {-0.45, 0.28}, {1, -1}},
  }};
  return placements[static_cast<std::size_t>(positionIndex(pos))];
}

QPointF boxAlignedTopLeft(QSizeF region, QSizeF child, QPointF align) {
  // An alignment of -1 puts the child at the start, 1 at the end and 0 in the middle: a region 400
  // wide, a child 100 wide and x 0.5 give 0.75 * 300 = 225.
  return QPointF((align.x() + 1) / 2 * (region.width() - child.width()),
                 (align.y() + 1) / 2 * (region.height() - child.height()));
}

std::optional<yorn::Bid> presentedHighestBid(const yorn::PlayerView& view, const YornPlay* play) {
  // During a bid-made beat the beat's own bid is presented as the highest.
  if (play && play->kind == YornPlayKind::bidMade && play->seat && play->amount) {
    return yorn::Bid{*play->seat, *play->amount};
  }
  return view.highestBid;
}

std::optional<int> yornActiveSeat(const yorn::PlayerView& view, const YornPlay* play, bool beatRunning) {
  // Bid, pass and kavro-ask plays mark their seat active even mid-beat; any other running beat
  // shows no active seat.
  if (play && play->seat &&
      (play->kind == YornPlayKind::bidPassed || play->kind == YornPlayKind::bidMade ||
       play->kind == YornPlayKind::kavroAsked)) {
    return play->seat;
  }
  if (beatRunning) return std::nullopt;
  switch (view.phase) {
    case yorn::RoundPhase::awaitingCut:
      return view.turnSeat;
    case yorn::RoundPhase::bidding:
      return view.bidTurnSeat;
    case yorn::RoundPhase::playing:
      // While a kavro answer is pending, the bidder is the seat shown as active.
      return view.pendingKavroSeat ? view.bidderSeat : std::optional<int>(view.turnSeat);
    default:
      return std::nullopt;
  }
}

std::optional<int> yornShownBid(int seat, const yorn::PlayerView& view, const std::optional<yorn::Bid>& presented,
                                std::optional<int> animatingBidder) {
  // The bid is hidden on a seat whose bid is still animating to it.
  if (!presented || animatingBidder == seat) return std::nullopt;
  // Once a bidder is decided only that seat shows the amount; before that, the presented bid's
  // seat does.
  const bool shown = view.bidderSeat ? *view.bidderSeat == seat : presented->seat == seat;
  return shown ? std::optional<int>(presented->amount) : std::nullopt;
}

YornSeatVoice yornSeatVoice(const YornTableAreaInputs& in, int seat) {
  YornSeatVoice voice;
  const auto user = in.userIds.find(seat);
  // A seat with no user id keeps the default voice state.
  if (user == in.userIds.end()) return voice;
  voice.speaking = in.voice != nullptr && in.voice->isSpeaking(user->second);
  const auto muted = in.muted.find(seat);
  // A seat missing from the muted map counts as muted.
  voice.muted = muted == in.muted.end() || muted->second;
  voice.locallyMuted = in.voice != nullptr && in.voice->isLocallyMuted(user->second);
  return voice;
}

YornTableArea::YornTableArea(const YornTableKeys& keys, QWidget* parent) : QWidget(parent), keys_(keys) {
  setAttribute(Qt::WA_TranslucentBackground);
  for (int seat = 0; seat < kSeats; ++seat) {
    const auto i = static_cast<std::size_t>(seat);
    // Slots first: the seats' overflow (role marks, bubbles) paints above them.
    slots_[i] = new QWidget(this);
    slots_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    LocatorRegistry::instance().attach(keys_.slot[i], slots_[i]);
    cards_[i] = new PlayingCardFace(Card{}, kTableCardBase, {}, this);
    cards_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    cards_[i]->hide();
  }
  for (int seat = 0; seat < kSeats; ++seat) {
    SeatAvatarOptions options;
    options.avatarKey = keys_.ring[static_cast<std::size_t>(seat)];
    options.topKey = keys_.roleMark[static_cast<std::size_t>(seat)];
    seats_[static_cast<std::size_t>(seat)] = new SeatAvatar(options, this);
    // The filter turns releases on the avatars into seat taps.
    seats_[static_cast<std::size_t>(seat)]->installEventFilter(this);
  }
  new WindowSizeFollower(this, [this] { relayout(); });
}

SeatAvatar* YornTableArea::seatWidget(int seat) const {
  return seat >= 0 && seat < kSeats ? seats_[static_cast<std::size_t>(seat)] : nullptr;
}

QWidget* YornTableArea::slotWidget(int seat) const {
  return seat >= 0 && seat < kSeats ? slots_[static_cast<std::size_t>(seat)] : nullptr;
}

std::optional<Card> YornTableArea::slotCard(int seat) const {
  return seat >= 0 && seat < kSeats ? slotCards_[static_cast<std::size_t>(seat)] : std::nullopt;
}

void YornTableArea::setInputs(YornTableAreaInputs inputs) {
  inputs_ = std::move(inputs);
  rebuild();
}

const SeatAvatar* YornTableArea::ownSeat() const { return seatWidget(inputs_.mySeat); }

void YornTableArea::rebuild() {
  const YornTableAreaInputs& in = inputs_;
  const yorn::PlayerView& view = in.view;
  const std::optional<int> active = yornActiveSeat(view, in.play, in.beatRunning);
  // The countdown shows only at rest, while a move is awaited with a positive expiry and duration.
  const bool countdown = !in.beatRunning && in.turn && in.turn->phase == TurnPhase::awaitingMove &&
                         in.turn->expiresAt > 0 && in.turn->durationMs > 0;
  // The scale chosen by the last relayout; a rescale rebuilds so the portraits load at the new
  // size.
  const double avatarScale = seatScale_;

  for (YornSeatPos pos : kYornSeatPositions) {
    const int seat = yornSeatAt(pos, in.mySeat);
    const PlayerInfo* entry = rosterEntry(in.roster, seat);
    // A seat missing from the roster still gets an avatar, named "Seat N".
    const PlayerInfo fallback{seat, "Seat " + std::to_string(seat), true, std::nullopt};
    const PlayerInfo& player = entry ? *entry : fallback;

    SeatAvatarOptions options;
    options.name = QString::fromStdString(shownPlayerName(player.name, player.isBot));
    options.isBot = player.isBot;
    options.isSelf = seat == in.mySeat;
    options.isTurn = active == seat;
    options.roleAmount = yornShownBid(seat, view, in.presentedHighestBid, in.animatingBidder);
    // The viewer's own mark hides while the banner covers it.
    options.showRoleMark = options.roleAmount.has_value() && !(options.isSelf && ownMarkUnderBanner());
    options.labelColor = viewerRelativeSeatColor(seat, in.mySeat);
    options.avatarKey = keys_.ring[static_cast<std::size_t>(seat)];
    options.topKey = keys_.roleMark[static_cast<std::size_t>(seat)];
    std::optional<std::string> asset = options.isSelf ? in.ownAvatarAsset : std::nullopt;
    if (!asset) asset = resolvedAvatarAssetPath(player.avatarId);
    if (asset) options.image = avatarAssetImage(*asset, this, 52.8 * avatarScale);
    if (auto it = in.emotes.find(seat); it != in.emotes.end()) options.emote = it->second;
    if (auto it = in.stickers.find(seat); it != in.stickers.end()) options.sticker = it->second;
    options.reactionDirection = yornSeatPlacement(pos).nudge;
    if (countdown && options.isTurn) {
      options.expiresAt = in.turn->expiresAt;
      options.durationMs = in.turn->durationMs;
    }
    const YornSeatVoice voice = yornSeatVoice(in, seat);
    options.speaking = voice.speaking;
    options.muted = voice.muted;
    options.locallyMuted = voice.locallyMuted;
    options.voiceEnabled = in.voice != nullptr;
    seats_[static_cast<std::size_t>(seat)]->setOptions(std::move(options));
  }

  // The trick: the arriving card already carries the leader's glow.
  const bool cardBeat = in.play && in.play->kind == YornPlayKind::cardPlayed;
  std::optional<int> leader;
  if (!in.trickSweep && !view.currentTrick.plays.empty()) {
    // On a card beat the leader comes from the target view, so the arriving card already glows;
    // during a sweep no card glows.
    const yorn::PlayerView& leaderView = cardBeat && in.targetView ? *in.targetView : view;
    if (auto lead = yorn::currentTrickLeader(leaderView.currentTrick, leaderView.kavroSuit)) leader = lead->seat;
  }
  const CardSize cardSize = GameLayout::of(this).tableCard();
  for (int seat = 0; seat < kSeats; ++seat) {
    const auto i = static_cast<std::size_t>(seat);
    const std::optional<int> index = trickCardIndex(view.currentTrick, seat);
    // The card still flying to its slot is not drawn in the slot, and a sweep empties every slot.
    const bool inFlight = cardBeat && in.play->seat == seat;
    slotCards_[i] = std::nullopt;
    if (index && !in.trickSweep && !inFlight) {
      slotCards_[i] = view.currentTrick.plays[static_cast<std::size_t>(*index)].card;
    }
    if (slotCards_[i]) {
      cards_[i]->setCardSize(cardSize);
      cards_[i]->setCard(*slotCards_[i]);
      cards_[i]->setFlags(CardFaceFlags{false, leader == seat, true, true, false});
      cards_[i]->show();
    } else {
      cards_[i]->hide();
    }
  }
  // Later cards lie on top.
  std::vector<int> playOrder;
  for (const TrickPlay& play : view.currentTrick.plays) playOrder.push_back(play.seat);
  std::vector<int> positionSeats;
  for (YornSeatPos pos : kYornSeatPositions) positionSeats.push_back(yornSeatAt(pos, in.mySeat));
  // Cards are raised in paint order so later cards lie on top, then every seat is raised above all
  // cards.
  for (int seat : trickCardPaintOrder(playOrder, positionSeats)) {
    if (seat >= 0 && seat < kSeats) cards_[static_cast<std::size_t>(seat)]->raise();
  }
  for (SeatAvatar* seat : seats_) seat->raise();
  relayout();
}

namespace {

// One way to lay the six seats and their slots out: the seats' scale, and
// how far from the middle the top and bottom slots (in height) and the four
// side slots (in width) stand, as alignments.
struct YornArrangement {
  double seatScale = 1;
  double middleSlotY = 0.42;
  double sideSlotX = 0.45;
};

QPointF slotAlignment(YornSeatPos pos, const YornArrangement& arrangement) {
  const QPointF design = yornSeatPlacement(pos).slot;
  // Top and bottom slots (x 0) move only in height, by middleSlotY with the design's sign; side
  // slots keep their height and take sideSlotX.
  if (design.x() == 0) return QPointF(0, design.y() < 0 ? -arrangement.middleSlotY : arrangement.middleSlotY);
  return QPointF(design.x() < 0 ? -arrangement.sideSlotX : arrangement.sideSlotX, design.y());
}

// An arrangement fits when no seat's keep-out box meets any slot and no slot covers another card's
// rank.
bool arrangementFits(QSizeF region, CardSize card, const YornArrangement& arrangement) {
  const SeatGeometry g = SeatGeometry::forScale(arrangement.seatScale);
  std::vector<QRectF> slots;
  for (YornSeatPos pos : kYornSeatPositions) {
    slots.emplace_back(boxAlignedTopLeft(region, card.toSize(), slotAlignment(pos, arrangement)), card.toSize());
  }
  for (YornSeatPos pos : kYornSeatPositions) {
    const QRectF seat =
        seatKeepOut(g, boxAlignedTopLeft(region, QSizeF(g.width, g.height()), yornSeatPlacement(pos).avatar));
    for (const QRectF& slot : slots) {
      if (seat.intersects(slot)) return false;
    }
  }
  return !trickRanksCovered(slots);
}

// The seats keep the layout's scale and the slots their places where the
// region has room. A short or narrow region first draws the slots toward
// the middle, then shrinks the seats (down to 0.8), so no card covers a
// seat, its name or its bid, and no card covers another's rank.
YornArrangement arrange(QSizeF region, const GameLayout& layout) {
  const CardSize card = layout.tableCard();
  const YornArrangement design{layout.avatarScale, 0.42, 0.45};
  // The tries run from the layout's scale down to 0.8 in steps of 0.05, and within each scale from
  // the widest slots inward; the first fit wins. The epsilons absorb drift from the floating-point
  // steps. When nothing fits, or the layout's scale is already below 0.8, the design arrangement
  // is used.
  for (double scale = layout.avatarScale; scale > 0.8 - 1e-9; scale -= 0.05) {
    for (double middle = 0.42; middle > 0.2 - 1e-9; middle -= 0.02) {
      for (double side = 0.45; side > 0.25 - 1e-9; side -= 0.02) {
        const YornArrangement tried{scale, middle, side};
        if (arrangementFits(region, card, tried)) return tried;
      }
    }
  }
  return design;
}

}  // namespace

void YornTableArea::relayout() {
  const QSizeF region = size();
  const GameLayout layout = GameLayout::of(this);
  const CardSize cardSize = layout.tableCard();
  const YornArrangement arrangement = arrange(region, layout);
  // The rebuild it triggers calls relayout again; that pass computes the same scale, so it does
  // not rebuild a second time.
  const bool rescaled = arrangement.seatScale != seatScale_;
  seatScale_ = arrangement.seatScale;
  for (YornSeatPos pos : kYornSeatPositions) {
    const int seat = yornSeatAt(pos, inputs_.mySeat);
    const auto i = static_cast<std::size_t>(seat);
    const YornSeatPlacement& place = yornSeatPlacement(pos);
    SeatAvatar* avatar = seats_[i];
    avatar->setAvatarScale(seatScale_);
    // Seats are placed by the position's avatar alignment, slots by the fitted arrangement, and
    // each card sits on its slot's top-left.
    avatar->placeBox(boxAlignedTopLeft(region, avatar->boxSize(), place.avatar));
    const QPointF slotTopLeft = boxAlignedTopLeft(region, cardSize.toSize(), slotAlignment(pos, arrangement));
    slots_[i]->setGeometry(QRectF(slotTopLeft, cardSize.toSize()).toRect());
    cards_[i]->setCardSize(cardSize);
    cards_[i]->placeBox(slotTopLeft);
  }
  if (rescaled) rebuild();  // the portraits at the new size
}

void YornTableArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

bool YornTableArea::tapAt(QPointF point) {
  for (int seat = 0; seat < kSeats; ++seat) {
    const SeatAvatar* avatar = seats_[static_cast<std::size_t>(seat)];
    // The viewer's own seat and hidden seats never take a tap; the first seat whose box holds the
    // point wins.
    if (seat == inputs_.mySeat || !avatar->isVisible()) continue;
    if (avatar->boxRect().translated(avatar->pos()).contains(point)) {
      Q_EMIT seatTapped(seat);
      return true;
    }
  }
  return false;
}

void YornTableArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && tapAt(event->position())) {
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

bool YornTableArea::eventFilter(QObject* watched, QEvent* event) {
  // A release on any other seat's avatar is consumed as a tap; releases on the viewer's own seat
  // pass on.
  if (event->type() == QEvent::MouseButtonRelease) {
    for (int seat = 0; seat < kSeats; ++seat) {
      if (watched == seats_[static_cast<std::size_t>(seat)] && seat != inputs_.mySeat) {
        Q_EMIT seatTapped(seat);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zolv
