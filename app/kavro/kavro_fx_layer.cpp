/*
 * Paints the short animation over the card table that goes with the current play. kavroFxFor picks
 * one effect from the play's kind, and paint draws it at progress t, which runs from 0 to 1 across
 * the beat. The widget only stores what setInputs and setProgress give it, then repaints.
 * Positions come from the lookup callbacks; when a lookup is missing or gives no point, that part
 * paints nothing. cardFlightFrame, trickCollectFrame and dealBurstStart turn t into each effect's
 * own phases. The layer ignores the mouse, so clicks reach the table below.
 */
#include "kavro/kavro_fx_layer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "engine/round.h"
#include "engine/seats.h"
#include "kavro/kavro_durations.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/eased_value.h"
#include "widgets/paint/theme.h"
#include "widgets/table/deferred_reveal_overlay.h"
#include "widgets/table/playing_card.h"
#include "widgets/table/suit_bid_badge.h"
#include "widgets/table/team_stack.h"
#include "widgets/table/trick_card.h"
#include "widgets/table/trick_score_packet_overlay.h"
#include "widgets/table/trump_fly_overlay.h"

namespace zolv {

namespace {

using Beats = KavroPresentationBeats;


// A table-size card face centred on `center`, scaled about it.
void paintCardAt(QPainter& painter, const Card& card, CardSize size, QPointF center, double scale, double opacity,
                 bool gold) {
  // Scales about the centre: translate there, scale, then shift back by half the card. The
  // painter's opacity is multiplied rather than replaced, and restored afterwards.
  if (opacity <= 0) return;
  painter.save();
  painter.setOpacity(painter.opacity() * std::clamp(opacity, 0.0, 1.0));
  painter.translate(center);
  painter.scale(scale, scale);
  painter.translate(-size.width / 2, -size.height / 2);
  CardFaceFlags flags;
  flags.feltGlow = true;
  flags.highlighted = gold;
  PlayingCardFace::paint(painter, card, size, flags);
  painter.restore();
}

void paintCardFlight(QPainter& painter, const KavroFxInputs& in, const KavroFxLookups& at, double t) {
  const KavroPlay& play = *in.play;
  const int seat = *play.seat;
  const std::optional<QPointF> from = at.flightOrigin ? at.flightOrigin(seat) : std::nullopt;
  const std::optional<QPointF> to = at.slotCenter ? at.slotCenter(seat) : std::nullopt;
  if (!from || !to) return;
  const CardSize table = in.layout.tableCard();
  const CardFlightFrame frame = cardFlightFrame(in.durationMs, t, seat == in.mySeat, in.layout);
  bool gold = false;
  // The card glows gold when the target view, after this play, shows its seat leading the trick.
  try {
    const PlayerView target = PlayerView::fromJson(in.target.view);
    const std::optional<TrickPlay> leader = currentTrickLeader(target.currentTrick, target.trumpSuit);
    gold = leader && leader->seat == seat;
  } catch (const std::exception&) {
    gold = false;  // an unreadable target only loses the glow
  }
  paintCardAt(painter, *play.card, table, lerpValue(*from, *to, frame.e), frame.scale, frame.opacity, gold);
}

void paintTrickCollect(QPainter& painter, const KavroFxInputs& in, const KavroFxLookups& at, double t) {
  const int winner = *in.play->winnerSeat;
  const std::optional<QPointF> ring = at.ringCenter ? at.ringCenter(winner) : std::nullopt;
  if (!ring) return;
  const TrickCollectFrame frame = trickCollectFrame(t);
  const double q = frame.q;
  const double f = TrickFlyCurve::transform(q);
  // The cards fade over the last 60% of the flight: at q = 0.7 the ease-in is fed 0.5. They also
  // shrink to 0.55 of table size by the time they reach the ring. The winner's card keeps its gold
  // only before the flight starts.
  const double fade = 1 - curves::easeIn().valueForProgress(std::clamp((q - 0.4) / 0.6, 0.0, 1.0));
  const CardSize size = in.layout.tableCard();
  for (int seat : in.trickPaintOrder) {
    const auto card = in.trickCards.find(seat);
    if (card == in.trickCards.end()) continue;
    const std::optional<QPointF> slot = at.slotCenter ? at.slotCenter(seat) : std::nullopt;
    if (!slot) continue;
    paintCardAt(painter, card->second, size, lerpValue(*slot, *ring, f), 1 - 0.45 * f, fade, q <= 0 && seat == winner);
  }
  const double r = frame.r;
  if (r <= 0 || !at.stackDotCenter) return;
  // Odd and even seats form the two teams. The score packet flies to the dot the new trick fills
  // in that team's stack, counting the tricks the team has already won (0 when tricksWon has no
  // entry for it).
  const int team = winner & 1;
  const int before = team < static_cast<int>(in.tricksWon.size()) ? in.tricksWon[static_cast<std::size_t>(team)] : 0;
  const std::optional<QPointF> dot =
      at.stackDotCenter(team, before, teamStackSlots(7, before + 1), team == (in.mySeat & 1));
  if (!dot) return;
  TrickScorePacketOverlay::paint(painter, *ring, *dot - *ring, teamColor(team), r);
}

void paintDealBurst(QPainter& painter, const KavroFxInputs& in, const KavroFxLookups& at, double t) {
  const std::optional<QPointF> origin = at.ringCenter ? at.ringCenter(in.dealerSeat) : std::nullopt;
  if (!origin) return;
  const double s = dealBurstStart(in.durationMs);
  if (t < s) return;
  const double p = s >= 1 ? 1.0 : std::clamp((t - s) / (1 - s), 0.0, 1.0);
  const QSizeF box = DealPacketVisual::boxSizeFor(in.layout);
  const std::vector<int> order = dealOrderFrom(in.dealerSeat);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const int seat = order[i];
    const std::optional<QPointF> target =
        seat == in.mySeat ? (at.handCenter ? at.handCenter() : std::nullopt) : (at.ringCenter ? at.ringCenter(seat) : std::nullopt);
    if (!target) continue;
    // Packet i leaves kPacketStaggerMs × i into the burst and lands kPacketFlyMs later. At p = 0.5
    // (460 ms): packet 0 has landed (e clamps to 1 and is skipped), packet 1 is at 330/380 ≈ 0.87
    // and fading, packet 2 at ≈ 0.53, and packet 3 at ≈ 0.18.
    const double e = std::clamp(
        (p * Beats::kDealBurstMs - Beats::kPacketStaggerMs * static_cast<double>(i)) / Beats::kPacketFlyMs, 0.0, 1.0);
    if (e <= 0 || e >= 1) continue;
    const QPointF pos = lerpValue(*origin, *target, curves::easeOutCubic().valueForProgress(e));
    painter.save();
    // Full opacity until 85% of the flight, then a linear fade: at e = 0.87 the opacity is ≈ 0.88.
    painter.setOpacity(painter.opacity() * (e <= 0.85 ? 1.0 : (1 - e) / 0.15));
    painter.translate(pos - QPointF(box.width() / 2, box.height() / 2));
    DealPacketVisual::paint(painter, in.layout);
    painter.restore();
  }
}

void paintTrumpFlight(QPainter& painter, const KavroFxInputs& in, const KavroFxLookups& at, double t) {
  const KavroPlay& play = *in.play;
  const std::optional<QPointF> from = at.ringCenter ? at.ringCenter(*play.hakemSeat) : std::nullopt;
  const std::optional<QPointF> to = at.badgeCenter ? at.badgeCenter() : std::nullopt;
  if (!from || !to || t >= 1) return;
  // A declared trump shows its suit, and a deferred one its position label when known; otherwise
  // the badge content stays empty.
  BadgeContent content;
  if (play.kind == PlayKind::trumpDeclared) {
    content.suit = play.suit;
  } else if (play.position) {
    content.label = SuitBidBadge::deferredPositionLabel(*play.position);
  }
  TrumpFlyOverlay::paint(painter, content, t, *from, *to, in.layout.badgeSize);
}

void paintDeferredReveal(QPainter& painter, QSizeF box, const KavroFxInputs& in, const KavroFxLookups& at, double t) {
  const KavroPlay& play = *in.play;
  const int hakem = play.hakemSeat.value_or(in.hakemSeat);
  const std::optional<QPointF> from =
      hakem == in.mySeat ? (at.handCenter ? at.handCenter() : std::nullopt) : (at.ringCenter ? at.ringCenter(hakem) : std::nullopt);
  const std::optional<QPointF> badge = at.badgeCenter ? at.badgeCenter() : std::nullopt;
  if (!from || !badge || box.isEmpty()) return;
  // The card is staged at the box's horizontal middle, 42% of the way down. An empty box paints
  // nothing.
  const QPointF stage(box.width() / 2, 0.42 * box.height());
  DeferredRevealOverlay::paint(painter, *play.card, t, *from, stage, *badge, in.layout.tableCard(),
                               in.layout.badgeSize);
}

}  // namespace

// A trump declared or deferred by another seat flies to the badge; the player's own trump, or an
// unknown hakem, goes straight to the deal burst. A play missing the fields its effect needs gets
// no effect.
KavroFx kavroFxFor(const KavroPlay& play, int mySeat) {
  switch (play.kind) {
    case PlayKind::cardPlayed:
      return play.card && play.seat ? KavroFx::cardFlight : KavroFx::none;
    case PlayKind::trickWon:
      return play.winnerSeat ? KavroFx::trickCollect : KavroFx::none;
    case PlayKind::deckCut:
    case PlayKind::dealBurst:
      return KavroFx::dealBurst;
    case PlayKind::trumpDeclared:
    case PlayKind::trumpDeferred:
      return play.hakemSeat && *play.hakemSeat != mySeat ? KavroFx::trumpFlight : KavroFx::dealBurst;
    case PlayKind::trumpRevealed:
      return play.card ? KavroFx::deferredReveal : KavroFx::none;
    default:
      return KavroFx::none;
  }
}

CardFlightFrame cardFlightFrame(double durationMs, double t, bool mine, const GameLayout& layout) {
  CardFlightFrame frame;
  // The flight keeps its milliseconds; a longer beat lets the card lie on its
  // slot, a shorter one flies in the whole beat.
  const double flight = std::min(durationMs, static_cast<double>(Beats::kCardFlightMs));
  // Example: with a beat twice kCardFlightMs, the card lands at t = 0.5 and stays there. A zero or
  // negative beat shows it already landed.
  frame.p = flight <= 0 ? 1.0 : std::clamp(t * durationMs / flight, 0.0, 1.0);
  frame.e = curves::easeOutCubic().valueForProgress(frame.p);
  // The player's own card starts at the hand card's width ratio to the table card and grows to 1.
  // Another seat's card starts at 0.86 and fades in over the first quarter of its flight.
  const double s0 = mine ? layout.handCard().width / layout.tableCard().width : 0.86;
  frame.scale = s0 + (1 - s0) * frame.e;
  frame.opacity = mine ? 1.0 : std::clamp(4 * frame.p, 0.0, 1.0);
  return frame;
}

TrickCollectFrame trickCollectFrame(double t) {
  // Fractions of the nominal beat, so a paced beat keeps its proportions.
  const double total = Beats::kTrickWonMs;
  const double restEnd = Beats::kTrickRestMs / total;
  const double flyShare = Beats::kTrickFlyMs / total;
  const double packetStart = restEnd + flyShare;
  TrickCollectFrame frame;
  // q covers the fly window after the rest, from kTrickRestMs to kTrickRestMs + kTrickFlyMs of the
  // nominal beat; r covers the remainder, for the score packet.
  frame.q = std::clamp((t - restEnd) / flyShare, 0.0, 1.0);
  frame.r = std::clamp((t - packetStart) / (1 - packetStart), 0.0, 1.0);
  return frame;
}

double dealBurstStart(double durationMs) {
  // A beat shorter than the burst plus 1 ms is given wholly to the burst (920 ms → 0). A longer
  // beat puts the burst at its end: 1840 ms → start at t = 0.5.
  if (durationMs < Beats::kDealBurstMs + 1) return 0;
  return 1 - Beats::kDealBurstMs / durationMs;
}

KavroFxLayer::KavroFxLayer(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  setAttribute(Qt::WA_NoSystemBackground, true);
}

void KavroFxLayer::setInputs(KavroFxInputs inputs, KavroFxLookups lookups) {
  inputs_ = std::move(inputs);
  lookups_ = std::move(lookups);
  update();
}

void KavroFxLayer::setProgress(double t) {
  // Clamped, so the effects never see a t outside 0..1.
  t_ = std::clamp(t, 0.0, 1.0);
  update();
}

void KavroFxLayer::paint(QPainter& painter, QSizeF box, const KavroFxInputs& inputs, const KavroFxLookups& lookups,
                         double t) {
  if (!inputs.play) return;
  painter.setRenderHint(QPainter::Antialiasing, true);
  switch (kavroFxFor(*inputs.play, inputs.mySeat)) {
    case KavroFx::cardFlight:
      paintCardFlight(painter, inputs, lookups, t);
      break;
    case KavroFx::trickCollect:
      paintTrickCollect(painter, inputs, lookups, t);
      break;
    case KavroFx::dealBurst:
      paintDealBurst(painter, inputs, lookups, t);
      break;
    case KavroFx::trumpFlight:
      paintTrumpFlight(painter, inputs, lookups, t);
      break;
    case KavroFx::deferredReveal:
      paintDeferredReveal(painter, box, inputs, lookups, t);
      break;
    case KavroFx::none:
      break;
  }
}

void KavroFxLayer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The widget's own size is the box in which the deferred reveal stages its card.
  paint(painter, size(), inputs_, lookups_, t_);
}

}  // namespace zolv
