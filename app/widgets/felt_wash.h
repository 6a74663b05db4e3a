#pragma once

// The soft dark wash that stands behind a prompt's or a banner's content on
// the table: the content is inset 24 px left and right and 16 px top and
// bottom, and a blurred dark ellipse 1.45 times the padded content's half
// size lies behind it, reaching 96 px beyond the padded box.

#include <QRectF>
#include <QSizeF>

class QPainter;

namespace zolv::feltwash {

inline constexpr double kPadX = 24;
inline constexpr double kPadY = 16;
inline constexpr double kSpread = 96;

// The padded box around content of `content` size.
QSizeF paddedSize(QSizeF content);
// The content's box within a padded box.
QRectF contentRect(const QRectF& padded);
// Paints the wash behind the padded box `padded` (not clipped).
void paint(QPainter& painter, const QRectF& padded);

}  // namespace zolv::feltwash
