/*
 * Builds a font that tries the colour emoji family first, then the kit families, and paints one
 * centred line with it.
 */
#include "widgets/paint/emoji_text.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "widgets/paint/kit_fonts.h"

namespace zolv {

QFont emojiFont(double pixelSize) {
  QFont font;
  QStringList families{QStringLiteral("Noto Color Emoji")};
  families.append(fonts::families());
  font.setFamilies(families);
  // Rounded to whole pixels, at least 1: a size of 0.4 still gives a 1-pixel font.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
  return font;
}

void paintEmoji(QPainter& p, const QRectF& box, const QString& emoji, double pixelSize) {
  // save and restore leave the caller's font and pen as they were.
  p.save();
  p.setFont(emojiFont(pixelSize));
  p.setPen(Qt::white);
  p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, emoji);
  p.restore();
}

}  // namespace zolv
