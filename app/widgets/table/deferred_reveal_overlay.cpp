/*
 * Draws a card that flies from a start point to a middle point, waits there, then flies back. From
 * the leave point on, its oversized pip detaches and morphs into a badge glyph at a third point.
 * frameAt is pure: it maps progress and geometry to a card centre and an optional pip, and paint
 * draws that frame. paintOverlay passes in the stored card and points together with the current
 * layout sizes.
 */
#include "widgets/table/deferred_reveal_overlay.h"

#include <QPainter>

#include <algorithm>

#include "widgets/paint/theme.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/eased_value.h"
#include "widgets/table/playing_card.h"
#include "widgets/table/suit_bid_badge.h"

namespace zolv {

namespace {

// The card's oversized pip leans by this much; the badge's glyph stands upright.
constexpr double kCardPipTilt = -0.45;

}  // namespace

DeferredRevealOverlay::DeferredRevealOverlay(const Card& card, QPointF from, QPointF middle, QPointF to,
                                             QWidget* parent)
    : ProgressOverlay(parent), card_(card), from_(from), middle_(middle), to_(to) {}

void DeferredRevealOverlay::setCard(const Card& card) {
  card_ = card;
  update();
}

void DeferredRevealOverlay::setPoints(QPointF from, QPointF middle, QPointF to) {
  from_ = from;
  middle_ = middle;
  to_ = to;
  update();
}

DeferredRevealOverlay::Frame DeferredRevealOverlay::frameAt(const Card& card, double progress, QPointF from,
                                                            QPointF middle, QPointF to, CardSize cardSize,
                                                            double badgeSize) {
  // Progress is clamped to 0..1. Up to kArrive the card eases out toward the middle, until kLeave
  // it holds there, and after that it eases back to from.
  const double v = std::clamp(progress, 0.0, 1.0);
  Frame frame;
  if (v <= kArrive) {
    frame.cardCenter = lerpValue(from, middle, curves::easeOutCubic().valueForProgress(v / kArrive));
  } else if (v < kLeave) {
    frame.cardCenter = middle;
  } else {
    frame.cardCenter = lerpValue(middle, from, curves::easeInOutCubic().valueForProgress((v - kLeave) / (1 - kLeave)));
  }
  if (v >= kLeave) {
    // u covers the same span as the return flight, so the glyph and the card move together.
    const double u = curves::easeInOutCubic().valueForProgress(std::clamp((v - kLeave) / (1 - kLeave), 0.0, 1.0));
    // Example: a 60 by 84 card gives a starting pip size of 51, which then blends toward
    // badgeSize.
    const double startSize = 0.85 * std::min(cardSize.width, cardSize.height);
    Pip pip;
    // The pip starts at its resting spot on a card sitting at the middle point, not at the moving
    // card centre.
    pip.center = lerpValue(middle + PlayingCardFace::oversizedPipOffsetFromCardCenter(cardSize), to, u);
    pip.size = lerpValue(startSize, badgeSize, u);
    pip.color = lerpValue(suitColor(card.suit), SuitBidBadge::glyphColor(card.suit), u);
    // Scale grows to 1.1, the tilt unwinds to upright, and the drop grows with both size and u.
    pip.scale = 1 + 0.1 * u;
    pip.rotation = (1 - u) * kCardPipTilt;
    pip.drop = SuitBidBadge::opticalDrop(card.suit) * pip.size * u;
    frame.pip = pip;
  }
  return frame;
}

void DeferredRevealOverlay::paint(QPainter& painter, const Card& card, double progress, QPointF from,
                                  QPointF middle, QPointF to, CardSize cardSize, double badgeSize) {
  const Frame frame = frameAt(card, progress, from, middle, to, cardSize, badgeSize);
  painter.save();
  // Shifts the origin so a card drawn from its top-left corner ends up centred on cardCenter.
  painter.translate(frame.cardCenter - QPointF(cardSize.width / 2, cardSize.height / 2));
  CardFaceFlags flags;
  flags.feltGlow = true;
  flags.showCorner = true;
  PlayingCardFace::paint(painter, card, cardSize, flags);
  painter.restore();
  // The pip is painted after restore, in overlay coordinates, so it sits above the card.
  if (frame.pip) {
    const Pip& pip = *frame.pip;
    paintSuitGlyphAt(painter, card.suit, pip.center, pip.size, pip.color, pip.scale, pip.rotation, pip.drop);
  }
}

void DeferredRevealOverlay::paintOverlay(QPainter& painter, double progress) {
  const GameLayout layout = GameLayout::of(this);
  paint(painter, card_, progress, from_, middle_, to_, layout.tableCard(), layout.badgeSize);
}

}  // namespace zolv
