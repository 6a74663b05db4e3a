/*
 * Paints one of the sticker badges listed in kArt. The badge is a star burst or a circle from
 * badge(). It is drawn as a dark drop shadow, then the fill colour with the rim colour as its
 * outline. The words are shrunk until they fit inside the badge, turned into a path and centred
 * line by line. That path is outlined in the rim colour and then filled white.
 */
#include "widgets/table/sticker_art.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <algorithm>
#include <cmath>

#include <QStringList>

#include "widgets/paint/kit_fonts.h"

namespace zolv {

namespace {

struct Art {
  const char* words;
  QRgb fill;
  QRgb rim;
  int points;  // burst points; 0 draws a round badge
};

// The position in this array is the catalogue index that paintStickerArt checks.
constexpr std::array<Art, 4> kArt = {{
    {"Kot!", 0xFFE2574C, 0xFF7A1F18, 12},
    {"G-Kot!", 0xFFF2B632, 0xFF7A4E05, 16},
    {"Haath\nbandh!", 0xFF4FD1C5, 0xFF125E57, 0},
    {"Cut cut\ncut!", 0xFF8B6CF0, 0xFF35217F, 10},
}};

// A burst has points × 2 vertices that alternate between the outer radius and 0.8 of it, starting
// straight up at −π/2; with 12 points that gives 24 vertices 15° apart.
QPainterPath badge(const QRectF& box, int points) {
  QPainterPath path;
  const QPointF c = box.center();
  const double outer = box.width() / 2;
  if (points == 0) {
    path.addEllipse(c, outer * 0.94, outer * 0.94);
    return path;
  }
  const double inner = outer * 0.80;
  for (int i = 0; i < points * 2; ++i) {
    const double r = (i % 2 == 0) ? outer : inner;
    const double a = M_PI * i / points - M_PI / 2;
    const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    if (i == 0) {
      path.moveTo(pt);
    } else {
      path.lineTo(pt);
    }
  }
  path.closeSubpath();
  return path;
}

}  // namespace

void paintStickerArt(QPainter& p, const QRectF& box, int index, bool thumb) {
  // An index outside the table draws nothing.
  if (index < 0 || index >= static_cast<int>(kArt.size())) return;
  const Art& art = kArt.at(static_cast<std::size_t>(index));
  const double s = box.width();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = badge(box.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04), art.points);
  // A soft drop under the badge, then the badge with a dark rim.
  p.translate(0, s * 0.03);
  // The shadow is the same shape moved down by 3% of the width; the shift is undone before the
  // badge itself is filled.
  p.fillPath(shape, QColor(0, 0, 0, 70));
  p.translate(0, -s * 0.03);
  p.fillPath(shape, QColor::fromRgba(art.fill));
  // The tray thumbnail gets a 6% rim instead of 4%, so the outline still shows at small sizes.
  p.setPen(QPen(QColor::fromRgba(art.rim), s * (thumb ? 0.06 : 0.04), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(shape);

  QFont font = fonts::font(std::max(1, static_cast<int>(s * 0.2)), 900);
  const QString words = QString::fromLatin1(art.words);
  const QRectF textBox = box.adjusted(s * 0.16, s * 0.16, -s * 0.16, -s * 0.16);
  // Shrink the words until they fit inside the badge.
  for (int i = 0; i < 12; ++i) {
    const QRectF need = QFontMetricsF(font).boundingRect(textBox, Qt::AlignCenter, words);
    if (need.width() <= textBox.width() && need.height() <= textBox.height()) break;
    // Each round cuts the size to 0.9 and truncates it, for at most 12 rounds; with s = 100 the
    // sizes go 20, 18, 16, 14.
    font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * 0.9)));
  }
  QPainterPath text;
  const QFontMetricsF metrics(font);
  const QStringList lines = words.split(QLatin1Char('\n'));
  const double lineH = metrics.height();
  // The block of lines is centred vertically: with two lines, lineH 20 and the centre at 50, the
  // first baseline is at 30 + ascent.
  double y = box.center().y() - lineH * lines.size() / 2 + metrics.ascent();
  for (const QString& line : lines) {
    text.addText(box.center().x() - metrics.horizontalAdvance(line) / 2, y, font, line);
    y += lineH;
  }
  p.setPen(QPen(QColor::fromRgba(art.rim), s * 0.035, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  // The outline is drawn before the white fill, so the fill covers its inner half and only a dark
  // edge shows outside the letters.
  p.drawPath(text);
  p.fillPath(text, Qt::white);
  p.restore();
}

}  // namespace zolv
