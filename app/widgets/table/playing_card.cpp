/*
 * Paints card faces and backs as static functions of card, size and flags, so the widgets and any
 * caller holding a painter draw identically. Each widget keeps its card, size and flags, calls
 * setBox with the card size plus a margin wide enough for its largest shadow, and repaints on
 * changes; paintItem just forwards to the static paint. Lengths scale from one corner unit of
 * 19/60 of the width.
 */
#include "widgets/table/playing_card.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <numbers>

#include "engine/format.h"
#include "widgets/paint/theme.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/table/card_back_logo.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/suit_glyph.h"

namespace zolv {

namespace {

// One corner unit: 19 pixels on a 60-pixel card.
double unit(CardSize size) { return 19.0 / 60.0 * size.width; }

// Gold and halo come in inner and outer pairs; kGoldOuter reaches farthest and sets the face's
// overflow.
const blur::BoxShadow kGoldInner{QColor::fromRgba(0xE6FFCF40), QPointF(0, 0), 6, 0.5};
const blur::BoxShadow kGoldOuter{QColor::fromRgba(0x99FFCF40), QPointF(0, 0), 12, 1};
const blur::BoxShadow kHaloInner{QColor::fromRgba(0x38FFFFFF), QPointF(0, 0), 4, 0.5};
const blur::BoxShadow kHaloOuter{QColor::fromRgba(0x1AFFFFFF), QPointF(0, 0), 8, 0};
const blur::BoxShadow kFaceDrop{QColor::fromRgba(0x66000000), QPointF(-1, 2), 4, 0};
const blur::BoxShadow kBackDrop{QColor::fromRgba(0x33000000), QPointF(0, 1), 2, 0};

}  // namespace

PlayingCardFace::PlayingCardFace(const Card& card, CardSize size, CardFaceFlags flags, QWidget* parent)
    : TableItem(parent), card_(card), size_(size), flags_(flags) {
  // The box gets margins wide enough for the gold glow so the glow is not cut off at the widget's
  // edge.
  setBox(size_.toSize(), overflowFor());
}

void PlayingCardFace::setCard(const Card& card) {
  // An equal card returns early and skips the repaint.
  if (card == card_) return;
  card_ = card;
  update();
}

void PlayingCardFace::setCardSize(CardSize size) {
  if (size == size_) return;
  size_ = size;
  // The box depends on the size, so setBox runs again; the overflow margin does not change.
  setBox(size_.toSize(), overflowFor());
  update();
}

void PlayingCardFace::setFlags(const CardFaceFlags& flags) {
  // Flags are not compared, so every call repaints.
  flags_ = flags;
  update();
}

// A 60-pixel-wide face has unit 19 and radius 6.65; a back of the same width gets 0.25 * 19 =
// 4.75.
double PlayingCardFace::cornerRadius(CardSize size) { return 0.35 * unit(size); }

// Faces always reserve room for the gold glow plus one pixel, even when not highlighted, so
// turning the highlight on needs no new box.
QMargins PlayingCardFace::overflowFor() { return uniformOverflow(blur::shadowReach(kGoldOuter) + 1); }

QPointF PlayingCardFace::oversizedPipOffsetFromCardCenter(CardSize size) {
  // For a 60 x 84 card, p = 51 and the offset is (27 - 16.32, 42 - 21.42) = (10.68, 20.58).
  const double p = 0.85 * std::min(size.width, size.height);
  return QPointF(0.45 * size.width - 0.32 * p, 0.5 * size.height - 0.42 * p);
}

void PlayingCardFace::paint(QPainter& painter, const Card& card, CardSize size, const CardFaceFlags& flags) {
  const double w = size.width;
  const double h = size.height;
  // A zero or negative size paints nothing.
  if (w <= 0 || h <= 0) return;
  const double m = std::min(w, h);
  const double u = unit(size);
  const double radius = cornerRadius(size);
  const QRectF box(0, 0, w, h);
  const QColor ink = suitColor(card.suit);

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);

  // Highlight takes precedence over the felt halo; the drop shadow is painted in every case.
  if (flags.highlighted) {
    blur::paintBoxShadows(painter, box, radius, {kGoldInner, kGoldOuter});
  } else if (flags.feltGlow) {
    blur::paintBoxShadows(painter, box, radius, {kHaloInner, kHaloOuter});
  }
  blur::paintBoxShadow(painter, box, radius, kFaceDrop);

  QPainterPath body;
  body.addRoundedRect(box, radius, radius);
  painter.fillPath(body, QColor::fromRgba(flags.dimmed ? 0xFFA39E93 : palette::cardIvory));
  // Everything after this, the oversized pip included, is clipped to the rounded body; that clip
  // is what cuts off the pip's lower right part.
  painter.setClipPath(body, Qt::IntersectClip);

  // The trump choice shows a single pip of 0.55 of the shorter side, centred; two restores undo
  // the inner save and the one at the top before the early return.
  if (flags.pipOnly) {
    const double pip = 0.55 * m;
    painter.save();
    painter.translate((w - pip) / 2, (h - pip) / 2);
    SuitGlyph::paint(painter, card.suit, pip, ink);
    painter.restore();
    painter.restore();
    return;
  }

  // The oversized pip: right edge 0.05 w - 0.18 p inside the card's right
  // edge (so outside it), bottom edge 0.08 p below the card, tilted by -0.45
  // about its own centre.
  const double p = 0.85 * m;
  const QPointF center = QPointF(w / 2, h / 2) + oversizedPipOffsetFromCardCenter(size);
  painter.save();
  painter.translate(center);
  // The tilt of -0.45 radians is about -25.8 degrees; the following translate by -p/2 places the
  // glyph's centre on the rotation point.
  painter.rotate(-0.45 * 180.0 / std::numbers::pi);
  painter.translate(-p / 2, -p / 2);
  SuitGlyph::paint(painter, card.suit, p, ink);
  painter.restore();

  if (flags.showCorner) {
    const QString label = QString::fromStdString(rankLabel(card.rank));
    fonts::TextStyle style;
    style.size = 1.0625 * u;
    style.weight = 800;
    style.lineHeight = 1.0;
    // The rank and the suit glyph are centred in a column as wide as the wider of the two, and the
    // glyph sits right under the label's measured height; with u = 19 the text is 20.19 and the
    // glyph 16.96.
    const fonts::TextBox text = fonts::measure(label, style);
    const double glyph = 0.8925 * u;
    const double column = std::max(text.width, glyph);
    // Corner origin: 4 pixels in and 2 down on a 60 x 84 card.
    const QPointF origin(w / 15.0, h / 42.0);
    fonts::paint(painter, label, style, QPointF(origin.x() + (column - text.width) / 2, origin.y()), ink);
    painter.save();
    painter.translate(origin.x() + (column - glyph) / 2, origin.y() + text.height);
    SuitGlyph::paint(painter, card.suit, glyph, ink);
    painter.restore();
  }
  painter.restore();
}

void PlayingCardFace::paintItem(QPainter& painter) { paint(painter, card_, size_, flags_); }

PlayingCardBack::PlayingCardBack(CardSize size, QWidget* parent) : TableItem(parent), size_(size) {
  // Backs only cast the small kBackDrop shadow, so their margin is narrower than a face's.
  setBox(size_.toSize(), overflowFor());
}

void PlayingCardBack::setCardSize(CardSize size) {
  if (size == size_) return;
  size_ = size;
  setBox(size_.toSize(), overflowFor());
  update();
}

double PlayingCardBack::cornerRadius(CardSize size) { return 0.25 * unit(size); }

QMargins PlayingCardBack::overflowFor() { return uniformOverflow(blur::shadowReach(kBackDrop) + 1); }

void PlayingCardBack::paint(QPainter& painter, CardSize size) {
  if (size.width <= 0 || size.height <= 0) return;
  const double radius = cornerRadius(size);
  // The shadow goes first so the back painted over it hides its inner part.
  blur::paintBoxShadow(painter, QRectF(0, 0, size.width, size.height), radius, kBackDrop);
  PlayingCardBackPainter(radius).paint(painter, size.toSize());
}

void PlayingCardBack::paintItem(QPainter& painter) { paint(painter, size_); }

}  // namespace zolv
