/*
 * Sizes a padded box around content and paints a blurred dark ellipse behind it. Callers size the
 * box with paddedSize, lay content out in contentRect of that box, and pass the same box to paint.
 */
#include "widgets/felt_wash.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "theme.h"
#include "widgets/blur_effects.h"

namespace zolv::feltwash {

QSizeF paddedSize(QSizeF content) { return QSizeF(content.width() + 2 * kPadX, content.height() + 2 * kPadY); }

QRectF contentRect(const QRectF& padded) { return padded.adjusted(kPadX, kPadY, -kPadX, -kPadY); }

void paint(QPainter& painter, const QRectF& padded) {
  const QRectF box = padded.adjusted(-kSpread, -kSpread, kSpread, kSpread);
  const double w = box.width();
  const double h = box.height();
  // The clamp keeps the half size at least 1. Example: a 200 x 80 padded box grows to 392 x 272,
  // so rx = 1.45 * (196 - 96) = 145 and ry = 1.45 * (136 - 96) = 58.
  const double rx = std::max(1.0, 1.45 * std::clamp(w / 2 - kSpread, 1.0, w));
  const double ry = std::max(1.0, 1.45 * std::clamp(h / 2 - kSpread, 1.0, h));
  QPainterPath ellipse;
  ellipse.addEllipse(box.center(), rx, ry);
  blur::fillBlurredPath(painter, ellipse, withAlpha(palette::appBackground, 0.82), 67.2);
}

}  // namespace zolv::feltwash
