/*
 * Paints a filled accent circle over a blurred glow. The painting is a static routine that can
 * draw at any size, and the dot as a table item calls it with its own size.
 */
#include "widgets/paint/accent_dot.h"

#include <QPainter>

#include "widgets/paint/theme.h"
#include "widgets/paint/blur_effects.h"

namespace zolv {

namespace {
const blur::BoxShadow kAccentGlow{QColor::fromRgba(0x33FF3B7A), QPointF(0, 0), 4, 1};
}

AccentDot::AccentDot(double size, QWidget* parent) : TableItem(parent), size_(size) {
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  // The box is size by size, with room around it for the glow's full reach.
  setBox(QSizeF(size, size), uniformOverflow(blur::shadowReach(kAccentGlow)));
}

void AccentDot::paint(QPainter& painter, double size) {
  if (size <= 0) return;
  const QRectF box(0, 0, size, size);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The glow is painted first so the dot covers it; a corner radius of size/2 makes the glow's
  // shape a circle.
  blur::paintBoxShadow(painter, box, size / 2, kAccentGlow);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(palette::accent));
  painter.drawEllipse(box);
  painter.restore();
}

void AccentDot::paintItem(QPainter& painter) { paint(painter, size_); }

}  // namespace zolv
