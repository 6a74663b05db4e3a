/*
 * Draws the moving parts of one six-player beat. paintYornFx clamps the progress to 0..1 and
 * dispatches on the play's kind to one painter per effect. Each painter turns the progress into
 * phases using the beat constants of YornPresentationBeats. Positions come from the lookup
 * functions, and a painter draws nothing when a lookup it needs is empty. YornFxLayer only stores
 * the inputs and the progress and repaints on each change; it lets mouse events pass through.
 */
#include "yorn/yorn_fx_layer.h"

#include "engine/yorn/round.h"
#include "engine/yorn/seats.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/eased_value.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/theme.h"
#include "widgets/table/playing_card.h"
#include "widgets/table/team_stack.h"
#include "widgets/table/trick_card.h"
#include "widgets/table/trick_score_packet_overlay.h"
#include "widgets/table/trump_fly_overlay.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zolv {

namespace {

using Beats = YornPresentationBeats;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// A table-size card centred on `center`, scaled and faded.
void paintCardAt(QPainter& painter, const Card& card, const GameLayout& layout, QPointF center, double scale,
                 double opacity, bool highlighted) {
  // A fully faded card is skipped before any painter state is touched.
  if (opacity <= 0) return;
  const CardSize size = layout.tableCard();
  painter.save();
  painter.setOpacity(painter.opacity() * opacity);
  painter.translate(center);
  painter.scale(scale, scale);
  // Translating to the centre, scaling, then shifting back by half a card makes the scale act
  // about the card's centre.
  painter.translate(-size.width / 2, -size.height / 2);
  PlayingCardFace::paint(painter, card, size, CardFaceFlags{false, highlighted, true, true, false});
  painter.restore();
}

// The seat currently taking the trick in the beat's target view, with kavroSuit as trump. It is
// none when there is no view or no play yet.
std::optional<int> leaderOf(const std::optional<yorn::PlayerView>& view) {
  if (!view || view->currentTrick.plays.empty()) return std::nullopt;
  const auto lead = yorn::currentTrickLeader(view->currentTrick, view->kavroSuit);
  return lead ? std::optional<int>(lead->seat) : std::nullopt;
}

void paintCardFlight(QPainter& painter, const YornFxInputs& in, double t) {
  const YornPlay& play = *in.play;
  const auto origin = in.at.flightOrigin(*play.seat);
  const auto target = in.at.slotCenter(*play.seat);
  if (!origin || !target) return;
  const double d = std::max(in.durationMs, 1);
  // The card flies during the first kCardFlightMs of the beat and then rests. For durationMs 1000,
  // f = t·1000/400, which reaches 1 at t = 0.4. A beat shorter than 400 ms uses its whole length.
  // The floor of 1 on durationMs prevents a division by zero.
  const double f = clamp01(t * d / std::min(d, double(Beats::kCardFlightMs)));
  const double e = curves::easeOutCubic().valueForProgress(f);
  const bool own = *play.seat == in.mySeat;
  // The viewer's own card starts at the hand card's size relative to the table card and eases to
  // 1. Another seat's card starts at 0.86 and fades in over the first quarter of its flight.
  const double s0 = own ? in.layout.handCard().width / in.layout.tableCard().width : 0.86;
  const double opacity = own ? 1 : clamp01(4 * f);
  // The flying card is highlighted when its seat leads the trick in the target view.
  paintCardAt(painter, *play.card, in.layout, lerpValue(*origin, *target, e), s0 + (1 - s0) * e, opacity,
              leaderOf(in.targetView) == *play.seat);
}

void paintTrickSweep(QPainter& painter, const YornFxInputs& in, double t) {
  const int winner = *in.play->winnerSeat;
  const auto ring = in.at.ringCenter(winner);
  if (!ring) return;
  const double total = Beats::kTrickWonMs;
  // The cards rest for the first 800 ms of the trick_won beat, then fly over the next 420 ms. So v
  // is 0 until 800 ms and 1 from 1220 ms on.
  const double v = clamp01((t - Beats::kSweepRestMs / total) / (Beats::kSweepFlyMs / total));
  const double p = TrickFlyCurve::transform(v);
  // The cards start fading at 40% of the flight and are gone on arrival.
  const double fade = curves::easeIn().valueForProgress(clamp01((v - 0.4) / 0.6));
  for (int seat : in.trickPaintOrder) {
    const auto card = in.trickCards.find(seat);
    if (card == in.trickCards.end()) continue;
    const auto slot = in.at.slotCenter(seat);
    if (!slot) continue;
    paintCardAt(painter, card->second, in.layout, lerpValue(*slot, *ring, p), 1 - 0.45 * p, 1 - fade,
                seat == winner && v == 0);
  }
  // The score packet starts at 1220 ms, just as the cards arrive, and flies for 480 ms.
  const double k = clamp01((t * total - Beats::kSweepPacketStartMs) / Beats::kSweepPacketMs);
  if (k <= 0) return;
  const int team = winner & 1;
  const bool ownTeam = team == (in.mySeat & 1);
  // The packet's dot index is the number of tricks the team had before this one. A team outside
  // tricksWon counts as 0.
  const int won = team < static_cast<int>(in.tricksWon.size()) ? in.tricksWon[static_cast<std::size_t>(team)] : 0;
  // The stack is sized for won + 1 tricks, so the incoming trick has a dot.
  const int slots = teamStackSlots(ownTeam ? in.caps.us : in.caps.them, won + 1);
  const auto dot = in.at.stackDotCenter(team, won, slots, ownTeam);
  if (!dot) return;
  TrickScorePacketOverlay::paint(painter, *ring, *dot - *ring, teamColor(team), k);
}

void paintDealBurst(QPainter& painter, const YornFxInputs& in, double t) {
  const double d = std::max(in.durationMs, 1);
  // The burst takes the last kDealMs of the beat. A cut replay of 2360 ms gives b = 1 − 1180/2360
  // = 0.5, while a plain deal beat of at most kDealMs gives b = 0.
  const double b = d <= Beats::kDealMs ? 0 : 1 - Beats::kDealMs / d;
  if (t < b) return;
  const auto origin = in.at.ringCenter(in.dealerSeat);
  if (!origin) return;
  const double burst = clamp01((t - b) / std::max(1 - b, 0.000001));
  const QSizeF box = DealPacketVisual::boxSizeFor(in.layout);
  const std::vector<int> order = yorn::dealOrderFor(in.dealerSeat);
  for (std::size_t i = 0; i < order.size(); ++i) {
    // Packet i leaves i·130 ms into the burst and flies 380 ms. For example, packet 2 is in the
    // air from 260 to 640 ms.
    const double g = clamp01((burst * Beats::kDealMs - Beats::kDealPacketGapMs * double(i)) /
                             Beats::kDealPacketFlightMs);
    // Packets not yet left or already landed are not drawn.
    if (g <= 0 || g >= 1) continue;
    const int seat = order[i];
    // The viewer's packet flies to the hand, and every other seat's flies to its ring.
    const auto target = seat == in.mySeat ? in.at.handCenter() : in.at.ringCenter(seat);
    if (!target) continue;
    const QPointF center = lerpValue(*origin, *target, curves::easeOutCubic().valueForProgress(g));
    painter.save();
    // A packet fades out over the last 15% of its flight.
    painter.setOpacity(painter.opacity() * (g > 0.85 ? (1 - g) / 0.15 : 1));
    painter.translate(center - QPointF(box.width() / 2, box.height() / 2));
    DealPacketVisual::paint(painter, in.layout);
    painter.restore();
  }
}

void paintBidFlight(QPainter& painter, const YornFxInputs& in, double t) {
  const int seat = *in.play->seat;
  const BidBeatSplit split = bidBeatSplit(seat == in.mySeat);
  // The beat splits into fractions of its length: before orbStart the bid amount flies from the
  // ring to the seat's role mark, and until capStart the orb flies to the badge. From capStart on,
  // this painter draws nothing.
  const double a = split.orbStart;
  const double b = split.capStart;
  if (t < a) {
    const auto ring = in.at.ringCenter(seat);
    const auto role = in.at.roleCenter(seat);
    if (!ring || !role) return;
    TrumpFlyOverlay::paint(painter, BadgeContent{std::nullopt, in.play->amount, std::nullopt}, clamp01(t / a), *ring,
                           *role, in.layout.badgeSize);
  } else if (t < b) {
    const auto role = in.at.roleCenter(seat);
    const auto badge = in.at.badgeCenter();
    if (!role || !badge) return;
    // The span is clamped so that an empty orb phase does not divide by zero.
    BidOrbFlyOverlay::paint(painter, clamp01((t - a) / std::clamp(b - a, 0.000001, 1.0)), *role, *badge, 18, 10);
  }
}

void paintSpeechChipBeat(QPainter& painter, const QString& text, std::optional<QPointF> ring, double t,
                         bool fadeOut, const GameLayout& layout) {
  if (!ring) return;
  // 36 above the ring's centre, and higher where the portrait is bigger
  // than that leaves room for: the chip stands clear over the portrait,
  // not half behind it.
  const double radius = 52.8 * layout.avatarScale / 2;
  const double lift = std::max(36.0, radius + yornSpeechChipSize(text).height() / 2 + 3);
  const QPointF anchor = *ring - QPointF(0, lift);
  // The chip pops in over the first 20% of the beat, growing from 0.85 to full size. With fadeOut,
  // it fades over the last 25%.
  const double appear = curves::easeOut().valueForProgress(clamp01(t / 0.2));
  const double fade = fadeOut && t >= 0.75 ? clamp01(1 - (t - 0.75) / 0.25) : 1;
  painter.save();
  painter.setOpacity(painter.opacity() * fade * appear);
  painter.translate(anchor);
  const double scale = 0.85 + 0.15 * appear;
  painter.scale(scale, scale);
  paintYornSpeechChip(painter, text);
  painter.restore();
}

}  // namespace

// Text of fewer than 6 characters gets the narrow box: "Pass" is 56 wide and "trump?" is 72.
QSizeF yornSpeechChipSize(const QString& text) { return QSizeF(text.size() < 6 ? 56 : 72, 28); }

void paintYornSpeechChip(QPainter& painter, const QString& text) {
  const QSizeF size = yornSpeechChipSize(text);
  const QRectF box(-size.width() / 2, -size.height() / 2, size.width(), size.height());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath chip;
  chip.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  painter.fillPath(chip, QColor::fromRgba(0xE0060D0A));
  painter.strokePath(chip, QPen(withAlpha(0xFFFFFFFF, 0.24), 1));
  fonts::TextStyle style;
  style.size = 12;
  style.weight = 800;
  style.letterSpacing = 0.4;
  // Padded 10 across and 4 down inside the box.
  style = fonts::fittedToWidth(text, style, size.width() - 20);
  fonts::paintCentred(painter, text, style, box.center(), withAlpha(0xFFFFFFFF, 0.7));
  painter.restore();
}

void paintYornFx(QPainter& painter, const YornFxInputs& in, double t) {
  if (!in.play) return;
  const YornPlay& play = *in.play;
  // Progress outside 0..1 is clamped, so the painters can assume the range.
  t = clamp01(t);
  switch (play.kind) {
    case YornPlayKind::cardPlayed:
      if (play.card && play.seat) paintCardFlight(painter, in, t);
      return;
    case YornPlayKind::trickWon:
      if (play.winnerSeat) paintTrickSweep(painter, in, t);
      return;
    case YornPlayKind::deckCut:
    case YornPlayKind::dealtMoreCards:
      paintDealBurst(painter, in, t);
      return;
    case YornPlayKind::bidMade:
      if (play.amount && play.seat) paintBidFlight(painter, in, t);
      return;
    case YornPlayKind::bidPassed:
      if (play.seat) paintSpeechChipBeat(painter, QStringLiteral("Pass"), in.at.ringCenter(*play.seat), t, true, in.layout);
      return;
    case YornPlayKind::kavroAsked:
      if (play.seat) {
        // The bidder keeps the chip to the end: its own prompt follows.
        const bool viewerBids = in.targetView && in.targetView->bidderSeat == in.mySeat;
        paintSpeechChipBeat(painter, QStringLiteral("trump?"), in.at.ringCenter(*play.seat), t, !viewerBids, in.layout);
      }
      return;
    case YornPlayKind::kavroDeclared:
      // Only another seat's declaration flies to the badge, and at t = 1 nothing is drawn, so the
      // finished beat leaves no overlay.
      if (play.suit && play.bidderSeat && *play.bidderSeat != in.mySeat && t < 1) {
        const auto ring = in.at.ringCenter(*play.bidderSeat);
        const auto badge = in.at.badgeCenter();
        if (ring && badge) {
          TrumpFlyOverlay::paint(painter, BadgeContent{play.suit, std::nullopt, std::nullopt}, t, *ring, *badge,
                                 in.layout.badgeSize);
        }
      }
      return;
    default:
      return;
  }
}

YornFxLayer::YornFxLayer(QWidget* parent) : QWidget(parent) {
  // Clicks pass through to the table underneath, and the background stays see-through.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
}

void YornFxLayer::setInputs(YornFxInputs inputs) {
  inputs_ = std::move(inputs);
  // Each setter schedules a repaint, since every frame depends only on the inputs and the
  // progress.
  update();
}

void YornFxLayer::setProgress(double t) {
  t_ = t;
  update();
}

void YornFxLayer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  paintYornFx(painter, inputs_, t_);
}

}  // namespace zolv
