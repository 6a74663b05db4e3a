/*
 * Paints the round's trump badge inside a square item of side `size`: either the named suit's
 * glyph, enlarged by 1.1 and pushed down by a per-suit share of the side, or a thin white ring
 * holding a short white text. The ring text is turned into a path at font units of 100 and scaled
 * to pixels. ringTextSize picks the nominal size and ringTextScale shrinks it when a wide label
 * would cross the ring. The static paint serves the widget's paintItem and any other painter that
 * needs the same look; size changes re-set the item's box with an overflow margin because the
 * glyph reaches below the square.
 */
#include "widgets/table/suit_bid_badge.h"

#include <QPainter>
#include <QPen>
#include <QtMath>

#include <algorithm>

#include "widgets/paint/theme.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/suit_glyph.h"

namespace zolv {

namespace {

constexpr QRgb kRedBadgeInk = 0xFFFF3B5C;
constexpr int kRingTextWeight = 800;

// A glyph scaled by 1.1 and dropped by up to 0.15 of the side reaches 0.2 of
// the side below the box (and the heart's top 2 % above it).
QMargins badgeOverflow(double size) { return uniformOverflow(0.22 * size + 1); }

}  // namespace

SuitBidBadge::SuitBidBadge(BadgeContent content, double size, QWidget* parent)
    : TableItem(parent), content_(std::move(content)), size_(size) {
  // The box keeps the square for layout and adds overflow for the dropped glyph; a 40-pixel badge
  // gets 0.22 × 40 + 1 = 9.8 on every side.
  setBox(QSizeF(size_, size_), badgeOverflow(size_));
}

void SuitBidBadge::setContent(const BadgeContent& content) {
  content_ = content;
  update();
}

void SuitBidBadge::setBadgeSize(double size) {
  // An unchanged size skips re-setting the box and the repaint; the check is an exact comparison
  // of doubles.
  if (size == size_) return;
  size_ = size;
  setBox(QSizeF(size_, size_), badgeOverflow(size_));
  update();
}

void SuitBidBadge::paintItem(QPainter& painter) { paint(painter, content_, size_); }

QString SuitBidBadge::deferredPositionLabel(int position) {
  return QString::number(position) + QStringLiteral("th");
}

QColor SuitBidBadge::glyphColor(Suit suit) {
  return (suit == Suit::h || suit == Suit::d) ? QColor::fromRgba(kRedBadgeInk) : QColor(Qt::white);
}

double SuitBidBadge::opticalDrop(Suit suit) {
  if (suit == Suit::h) return 0.15;
  if (suit == Suit::c) return 0.05;
  return 0;
}

QString SuitBidBadge::ringText(const BadgeContent& content) {
  if (content.label) return *content.label;
  if (content.amount) return QString::number(*content.amount);
  return QStringLiteral("?");
}

double SuitBidBadge::ringTextSize(const QString& text, double size) {
  // For a 40-pixel badge: "?" gets clamp(22, 14, 22) = 22, "11th" (4 characters) gets clamp(18,
  // 11, 20) = 18, and a label of 6 or more characters gets clamp(12.8, 9, 14) = 12.8.
  if (text == QLatin1String("?")) return std::clamp(0.55 * size, 14.0, 22.0);
  if (text.size() < 6) return std::clamp(0.45 * size, 11.0, 20.0);
  return std::clamp(0.32 * size, 9.0, 14.0);
}

QRectF SuitBidBadge::ringTextInk(const QString& text, double size) {
  const QRectF ink = fonts::unitPath(text, kRingTextWeight, false).boundingRect();
  // Centres the scaled ink box on the badge's centre, matching how paint places the text.
  const double k = ringTextScale(text, size);
  const QPointF center(size / 2, size / 2);
  return QRectF(center.x() - ink.width() * k / 2, center.y() - ink.height() * k / 2, ink.width() * k,
                ink.height() * k);
}

double SuitBidBadge::ringTextScale(const QString& text, double size) {
  // The nominal size divided by 100 turns unit-path coordinates into pixels; for "11th" on a
  // 40-pixel badge k starts at 0.18.
  const double k = ringTextSize(text, size) / 100.0;
  const double width = fonts::unitPath(text, kRingTextWeight, false).boundingRect().width();
  // A wide label ("11th", "13th") keeps inside the ring: its ink is at most
  // the ring's inner width less a little air on each side.
  const double room = 0.9 * size - 1.5 - 0.16 * size;
  // With size 40 the room is 36 − 1.5 − 6.4 = 28.1 pixels, so a path 200 units wide gets min(0.18,
  // 0.1405). An empty path (width 0) keeps k and avoids dividing by zero.
  return width > 0 ? std::min(k, room / width) : k;
}

void paintSuitGlyphAt(QPainter& painter, Suit suit, QPointF center, double size, const QColor& color,
                      double scale, double rotation, double drop) {
  // Also rejects NaN sizes, which fail the comparison.
  if (!(size > 0)) return;
  painter.save();
  // The drop is applied before the rotation, so it moves the glyph straight down on screen.
  // Rotation and scale then act about the glyph's centre, because the last translate moves the
  // glyph's size × size square so that its middle sits on that point.
  painter.translate(center + QPointF(0, drop));
  painter.rotate(qRadiansToDegrees(rotation));
  painter.scale(scale, scale);
  painter.translate(-size / 2, -size / 2);
  SuitGlyph::paint(painter, suit, size, color);
  painter.restore();
}

void SuitBidBadge::paint(QPainter& painter, const BadgeContent& content, double size) {
  if (!(size > 0)) return;
  const QPointF center(size / 2, size / 2);
  if (content.suit) {
    const Suit suit = *content.suit;
    // Suit glyphs get no ring; the drop is the suit's share times the side, so a heart on a
    // 40-pixel badge sits 6 pixels low.
    paintSuitGlyphAt(painter, suit, center, size, glyphColor(suit), 1.1, 0, opticalDrop(suit) * size);
    return;
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The ring's diameter is 0.9 of the side; ringTextScale's room formula subtracts this ring's
  // 1.5-pixel pen and some air from the same diameter.
  const double ring = 0.9 * size;
  painter.setPen(QPen(withAlpha(QColor(Qt::white), 0.85), 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QRectF(center.x() - ring / 2, center.y() - ring / 2, ring, ring));

  // The text is centred on its ink, not on its line box, so "?" and "7" sit
  // in the middle of the ring whatever the font's ascent and descent.
  const QString text = ringText(content);
  const double textSize = ringTextSize(text, size);
  const QPainterPath unit = fonts::unitPath(text, kRingTextWeight, false);
  const QRectF ink = unit.boundingRect();
  (void)textSize;
  const double k = ringTextScale(text, size);
  // Translate to the centre, scale, then shift by the ink's own centre, so the ink's middle in
  // unit coordinates lands exactly on the badge's centre.
  painter.translate(center);
  painter.scale(k, k);
  painter.translate(-ink.center());
  painter.setPen(Qt::NoPen);
  painter.fillPath(unit, QColor(Qt::white));
  painter.restore();
}

}  // namespace zolv
