#include "kavro/kavro_table_area.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/round.h"
#include "session/avatar_catalog.h"
#include "session/bot_avatar.h"
#include "player/seat_room.h"
#include "widgets/paint/theme.h"
#include "widgets/table/avatar_image.h"
#include "widgets/table/playing_card.h"
#include "widgets/table/seat_avatar.h"
#include "widgets/table/trick_card.h"

namespace zolv {

namespace {

// Seats are 0..3; anything else read from a view is folded in, never indexed.
std::size_t seatIndex(int seat) { return static_cast<std::size_t>(seat & 3); }

const PlayerInfo* rosterEntry(const std::vector<PlayerInfo>& players, int seat) {
  const auto found = std::find_if(players.begin(), players.end(), [&](const PlayerInfo& p) { return p.seat == seat; });
  return found == players.end() ? nullptr : &*found;
}

constexpr double kFeltMarginX = 8;
constexpr double kFeltMarginY = 16;

}  // namespace

int seatAt(int mySeat, int relative) { return (mySeat + relative) & 3; }

QPointF trickSlotAlignment(int seat, int mySeat) {
  switch ((seat - mySeat) & 3) {
    case 0:
      return {0, 1};
    case 1:
      return {-1, 0};
    case 2:
      return {0, -1};
    default:
      return {1, 0};
  }
}

std::optional<int> kavroActiveSeat(const KavroTableAreaInputs& in) {
  if (in.play) return std::nullopt;
  switch (in.view.phase) {
    case RoundPhase::awaitingCut:
    case RoundPhase::awaitingTrump:
      return in.view.hakemSeat;
    case RoundPhase::playing:
      return in.view.turnSeat;
    default:
      return std::nullopt;
  }
}

SeatLook kavroSeatLook(const KavroTableAreaInputs& in, int seat) {
  SeatLook look;
  if (const PlayerInfo* entry = rosterEntry(in.players, seat)) {
    look.name = QString::fromStdString(shownPlayerName(entry->name, entry->isBot));
    look.isBot = entry->isBot;
  } else {
    look.name = QStringLiteral("Seat %1").arg(seat);
    look.isBot = true;
  }
  const std::optional<int> active = kavroActiveSeat(in);
  look.active = active == seat;
  look.hakem = in.view.hakemSeat == seat;
  if (look.active && in.turn && in.turn->phase == TurnPhase::awaitingMove && in.turn->expiresAt > 0 &&
      in.turn->durationMs > 0) {
    look.expiresAt = in.turn->expiresAt;
    look.durationMs = in.turn->durationMs;
  }
  look.glow = in.sweepTeam && *in.sweepTeam == (seat & 1);
  const auto user = in.userIds.find(seat);
  if (user != in.userIds.end()) {
    look.speaking = in.voice != nullptr && in.voice->isSpeaking(user->second);
    const auto muted = in.muted.find(seat);
    look.muted = muted == in.muted.end() ? true : muted->second;
    look.locallyMuted = in.voice != nullptr && in.voice->isLocallyMuted(user->second);
  }
  return look;
}

std::map<int, FeltCard> kavroFeltCards(const KavroTableAreaInputs& in) {
  std::map<int, FeltCard> cards;
  if (in.trickCollect) return cards;
  const bool cardBeat = in.play && in.play->kind == PlayKind::cardPlayed;
  // During a card's beat the glow already follows the trick as it will be.
  const PlayerView& leaderView = cardBeat && in.beatTarget ? *in.beatTarget : in.view;
  std::optional<int> leader;
  if (!leaderView.currentTrick.plays.empty()) {
    if (const auto lead = currentTrickLeader(leaderView.currentTrick, leaderView.trumpSuit)) leader = lead->seat;
  }
  for (const TrickPlay& play : in.view.currentTrick.plays) {
    if (cardBeat && in.play->seat == play.seat) continue;  // still in flight
    cards[play.seat] = FeltCard{play.card, leader == play.seat};
  }
  return cards;
}

KavroTableArea::KavroTableArea(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_NoSystemBackground, true);
  for (int seat = 0; seat < 4; ++seat) {
    auto* avatar = new SeatAvatar(SeatAvatarOptions{}, this);
    avatar->installEventFilter(this);
    seats_[seatIndex(seat)] = avatar;
  }
}

void KavroTableArea::setKeys(std::array<LocatorKey, 4> ringKeys, std::array<LocatorKey, 4> slotKeys) {
  ringKeys_ = std::move(ringKeys);
  slotKeys_ = std::move(slotKeys);
  for (int seat = 0; seat < 4; ++seat) {
    const LocatorKey key = (*slotKeys_)[seatIndex(seat)];
    LocatorRegistry::instance().attach(key, this, [this, seat] { return slotRect(seat); });
  }
  applySeats();
}

void KavroTableArea::setLayout(const GameLayout& layout) {
  layout_ = layout;
  relayout();
}

void KavroTableArea::setInputs(KavroTableAreaInputs inputs) {
  inputs_ = std::move(inputs);
  applySeats();
  relayout();
  update();
}

const SeatAvatar* KavroTableArea::ownSeat() const { return seatWidget(inputs_.mySeat & 3); }

void KavroTableArea::showSeats() {
  applySeats();
  update();
}

SeatAvatar* KavroTableArea::seatWidget(int seat) const { return seats_[seatIndex(seat)]; }

void KavroTableArea::applySeats() {
  const int me = inputs_.mySeat & 3;
  for (int seat = 0; seat < 4; ++seat) {
    const SeatLook look = kavroSeatLook(inputs_, seat);
    SeatAvatarOptions options;
    options.name = look.name;
    options.isBot = look.isBot;
    options.isTurn = look.active;
    options.isSelf = seat == me;
    options.showRoleMark = look.hakem && !(seat == me && ownMarkUnderBanner());
    options.labelColor = viewerRelativeSeatColor(seat, me);
    if (ringKeys_) options.avatarKey = (*ringKeys_)[seatIndex(seat)];
    std::optional<std::string> path;
    if (seat == me && inputs_.ownAvatarPath) {
      path = inputs_.ownAvatarPath->toStdString();
    } else if (const PlayerInfo* entry = rosterEntry(inputs_.players, seat)) {
      path = resolvedAvatarAssetPath(entry->avatarId);
    }
    if (path) options.image = avatarAssetImage(*path, this, 52.8 * seatScale_);
    if (const auto e = inputs_.emotes.find(seat); e != inputs_.emotes.end()) options.emote = e->second;
    if (const auto s = inputs_.stickers.find(seat); s != inputs_.stickers.end()) options.sticker = s->second;
    const QPointF slot = trickSlotAlignment(seat, me);
    options.reactionDirection = -slot;  // toward the table's centre
    options.expiresAt = look.expiresAt;
    options.durationMs = look.durationMs;
    options.celebrate = look.glow;
    options.speaking = look.speaking;
    options.muted = look.muted;
    options.locallyMuted = look.locallyMuted;
    options.voiceEnabled = inputs_.voice != nullptr;
    seats_[seatIndex(seat)]->setOptions(std::move(options));
  }
  Q_EMIT seatsChanged();
}

QRectF KavroTableArea::ownSeatShown() const {
  const SeatAvatar* seat = seats_[seatIndex(inputs_.mySeat)];
  return seatShownBox(*seat).translated(QPointF(seat->pos()));
}

void KavroTableArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

namespace {

// Where the four seats and the felt go for one seat scale.
struct KavroPlacement {
  std::array<QPointF, 4> seatTopLeft;  // by relative seat
  QRectF felt;
  // How far from the felt's centre the side cards (x) and the top and
  // bottom cards (y) may stand without reaching into a seat's room.
  double reachX = 0;
  double reachY = 0;
};

constexpr double kSeatGap = 2;

KavroPlacement placeKavro(QSizeF area, const GameLayout& layout, double seatScale, bool compact) {
  const SeatGeometry g = SeatGeometry::forScale(seatScale);
  const double w = area.width(), h = area.height();
  const double seatW = g.width, seatH = g.height();
  // The seats' halo and sweep glow reach beyond their boxes; the area keeps
  // that room free at its top and bottom so nothing is cut off.
  SeatAvatarOptions glowing;
  glowing.celebrate = true;
  const double pad = std::ceil(SeatAvatar::overflowReach(glowing, seatScale) * 0.5);
  double middleTop = pad + seatH, middleBottom = std::max(middleTop, h - pad - seatH);
  const CardSize card = layout.tableCard();
  double topX = (w - seatW) / 2, bottomX = (w - seatW) / 2;
  if (compact) {
    // No room for a felt between the top and bottom seats: the felt takes
    // the whole height and those two seats step aside of their trick slots.
    middleTop = pad;
    middleBottom = std::max(middleTop, h - pad);
    const QPointF side = trickSlotOffset(card, {1, 0}, QSizeF(w - 2 * seatW, middleBottom - middleTop));
    const double clear = std::abs(side.x()) + card.width / 2 + kFeltMarginX;
    topX = std::min(w / 2 + clear, w - 2 * seatW);
    bottomX = std::max(w / 2 - clear - seatW, seatW);
  }
  KavroPlacement out;
  const double middleY = (middleTop + middleBottom) / 2 - seatH / 2;
  out.seatTopLeft = {QPointF(bottomX, h - pad - seatH), QPointF(0, middleY), QPointF(topX, pad),
                     QPointF(w - seatW, middleY)};
  out.felt = QRectF(QPointF(seatW + kFeltMarginX, middleTop + kFeltMarginY),
                    QPointF(w - seatW - kFeltMarginX, middleBottom - kFeltMarginY));
  if (out.felt.width() < 0 || out.felt.height() < 0) out.felt = QRectF(out.felt.topLeft(), QSizeF(0, 0));
  const QPointF c = out.felt.center();
  const QRectF bottomRoom = seatKeepOut(g, out.seatTopLeft[0]);
  const QRectF leftRoom = seatKeepOut(g, out.seatTopLeft[1]);
  const QRectF topRoom = seatKeepOut(g, out.seatTopLeft[2]);
  const QRectF rightRoom = seatKeepOut(g, out.seatTopLeft[3]);
  out.reachX = std::min(c.x() - card.width / 2 - leftRoom.right(), rightRoom.left() - c.x() - card.width / 2) - kSeatGap;
  out.reachY = compact ? std::numeric_limits<double>::infinity()
                       : std::min(c.y() - card.height / 2 - topRoom.bottom(), bottomRoom.top() - c.y() - card.height / 2) -
                             kSeatGap;
  return out;
}

// The card of a relative seat: where the felt puts it, drawn in toward the
// centre as far as the seats' room asks.
QRectF kavroSlot(const GameLayout& layout, const KavroPlacement& place, int relative) {
  const CardSize size = layout.tableCard();
  QPointF offset = trickSlotOffset(size, trickSlotAlignment(relative, 0), place.felt.size());
  offset.setX(std::clamp(offset.x(), -std::max(0.0, place.reachX), std::max(0.0, place.reachX)));
  offset.setY(std::clamp(offset.y(), -std::max(0.0, place.reachY), std::max(0.0, place.reachY)));
  const QPointF center = place.felt.center() + offset;
  return QRectF(center.x() - size.width / 2, center.y() - size.height / 2, size.width, size.height);
}

// Whether a placement keeps every trick card off every seat (its ring, its
// name and the role mark above it) and off the other cards' rank corners.
bool kavroPlacementFits(const KavroPlacement& place, const GameLayout& layout, double seatScale) {
  const SeatGeometry g = SeatGeometry::forScale(seatScale);
  std::array<QRectF, 4> slots;
  for (int relative = 0; relative < 4; ++relative) slots[static_cast<std::size_t>(relative)] = kavroSlot(layout, place, relative);
  for (int relative = 0; relative < 4; ++relative) {
    const QRectF seat = seatKeepOut(g, place.seatTopLeft[static_cast<std::size_t>(relative)]);
    for (const QRectF& slot : slots) {
      if (seat.intersects(slot)) return false;
    }
  }
  return !trickRanksCovered(std::vector<QRectF>(slots.begin(), slots.end()));
}

// How far the felt of a compact placement rises so that the side cards keep
// off the bottom seat's room (its ring and the role mark above it), without
// bringing them onto the top seat's.
double compactSideLift(const KavroPlacement& place, const GameLayout& layout, double seatScale) {
  const SeatGeometry g = SeatGeometry::forScale(seatScale);
  const QRectF bottomRoom = seatKeepOut(g, place.seatTopLeft[0]);
  const QRectF topRoom = seatKeepOut(g, place.seatTopLeft[2]);
  double lift = 0;
  double room = std::numeric_limits<double>::infinity();
  for (const int relative : {1, 3}) {
    const QRectF slot = kavroSlot(layout, place, relative);
    if (slot.left() < bottomRoom.right() && slot.right() > bottomRoom.left()) {
      lift = std::max(lift, slot.bottom() + kSeatGap - bottomRoom.top());
    }
    if (slot.left() < topRoom.right() && slot.right() > topRoom.left()) {
      room = std::min(room, slot.top() - kSeatGap - topRoom.bottom());
    }
  }
  return std::clamp(lift, 0.0, std::max(0.0, std::min(room, place.felt.top())));
}

}  // namespace

void KavroTableArea::relayout() {
  const int me = inputs_.mySeat & 3;
  const QSizeF area = size();
  // The seats keep the layout's scale where the table has room for it. A
  // short table first shrinks its seats (down to 0.8), so the trick keeps
  // clear of them; only when that is not enough do the top and bottom seats
  // step aside of the trick.
  double seatScale = layout_.avatarScale;
  KavroPlacement place = placeKavro(area, layout_, seatScale, false);
  constexpr double kMinSeatScale = 0.8;
  while (!kavroPlacementFits(place, layout_, seatScale) && seatScale > kMinSeatScale + 1e-9) {
    seatScale = std::max(kMinSeatScale, seatScale - 0.05);
    place = placeKavro(area, layout_, seatScale, false);
  }
  if (!kavroPlacementFits(place, layout_, seatScale)) {
    seatScale = std::min(layout_.avatarScale, 1.0);
    place = placeKavro(area, layout_, seatScale, true);
    // The side cards stand at the felt's middle height, which in a short
    // narrow table may bring them onto the role mark above the bottom seat:
    // the felt then moves up by the least that keeps them off it, as far as
    // the top seat's room allows.
    place.felt.translate(0, -compactSideLift(place, layout_, seatScale));
  }
  if (seatScale != seatScale_) {
    seatScale_ = seatScale;
    applySeats();  // the portraits at the new size
  }
  for (int relative = 0; relative < 4; ++relative) {
    SeatAvatar* seat = seats_[seatIndex(seatAt(me, relative))];
    seat->setAvatarScale(seatScale);
    seat->placeBox(place.seatTopLeft[static_cast<std::size_t>(relative)]);
  }
  felt_ = place.felt;
  reachX_ = place.reachX;
  reachY_ = place.reachY;
  Q_EMIT seatsChanged();
}

QRectF KavroTableArea::slotRect(int seat) const {
  KavroPlacement place;
  place.felt = felt_;
  place.reachX = reachX_;
  place.reachY = reachY_;
  return kavroSlot(layout_, place, (seat - inputs_.mySeat) & 3);
}

void KavroTableArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const std::map<int, FeltCard> cards = kavroFeltCards(inputs_);
  std::vector<int> playOrder;
  for (const TrickPlay& play : inputs_.view.currentTrick.plays) playOrder.push_back(play.seat);
  for (int seat : trickCardPaintOrder(playOrder, {0, 1, 2, 3})) {
    const auto card = cards.find(seat);
    if (card == cards.end()) continue;
    CardFaceFlags flags;
    flags.feltGlow = true;
    flags.highlighted = card->second.gold;
    painter.save();
    painter.translate(slotRect(seat).topLeft());
    PlayingCardFace::paint(painter, card->second.card, layout_.tableCard(), flags);
    painter.restore();
  }
}

bool KavroTableArea::tapAt(QPointF point) {
  if (!onSeatTap) return false;
  for (int seat = 0; seat < 4; ++seat) {
    const SeatAvatar* avatar = seats_[seatIndex(seat)];
    if (seat == (inputs_.mySeat & 3) || !avatar->isVisible()) continue;
    if (avatar->boxRect().translated(avatar->pos()).contains(point)) {
      onSeatTap(seat);
      return true;
    }
  }
  return false;
}

void KavroTableArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && tapAt(event->position())) {
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

bool KavroTableArea::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    for (int seat = 0; seat < 4; ++seat) {
      if (watched == seats_[seatIndex(seat)] && seat != (inputs_.mySeat & 3) && onSeatTap) {
        onSeatTap(seat);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zolv
