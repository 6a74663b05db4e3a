/*
 * Draws a seat's small line icons as paths laid out in a 24-unit square that is scaled onto the
 * caller's box. Each paint function opens with enterBox, which saves the painter and sets the
 * transform, and closes with restore, so the caller's painter state comes back unchanged. The
 * stroke width, caps and joins are shared through linePen.
 */
#include "widgets/table/seat_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace zolv {

namespace {

// Because this width is in square units, it scales with the box: a 12 px box draws 1 px lines.
constexpr double kStroke = 2.0;  // in the 24-unit square

// Sets the painter to draw in the 24-unit square of `box`.
void enterBox(QPainter& painter, const QRectF& box) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.translate(box.topLeft());
  // X and y are scaled separately, so a box that is not square stretches the icon. The save above
  // is matched by the restore at the end of each paint function.
  painter.scale(box.width() / 24.0, box.height() / 24.0);
}

QPen linePen(const QColor& color) { return QPen(color, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

}  // namespace

void paintRobotHeadIcon(QPainter& painter, const QRectF& box, const QColor& color) {
  enterBox(painter, box);
  QPainterPath outline;
  // The rounded body, then the antenna stalk, the two ear lines and the mouth line; the dots below
  // are the antenna tip and the eyes.
  outline.addRoundedRect(QRectF(4.5, 8, 15, 12.5), 3, 3);
  outline.moveTo(12, 8);
  outline.lineTo(12, 5);
  outline.moveTo(2.5, 12.5);
  outline.lineTo(2.5, 16);
  outline.moveTo(21.5, 12.5);
  outline.lineTo(21.5, 16);
  outline.moveTo(9.5, 17);
  outline.lineTo(14.5, 17);
  painter.strokePath(outline, linePen(color));
  QPainterPath dots;
  dots.addEllipse(QPointF(12, 3.6), 1.6, 1.6);
  dots.addEllipse(QPointF(9.3, 13), 1.5, 1.5);
  dots.addEllipse(QPointF(14.7, 13), 1.5, 1.5);
  painter.fillPath(dots, color);
  painter.restore();
}

void paintMicrophoneIcon(QPainter& painter, const QRectF& box, const QColor& color, MicrophoneStyle style) {
  enterBox(painter, box);
  QPainterPath capsule;
  capsule.addRoundedRect(QRectF(9, 3, 6, 11.5), 3, 3);
  // The filled style fills the capsule before stroking it, so the outline stays on top of the
  // fill.
  if (style == MicrophoneStyle::filled) painter.fillPath(capsule, color);
  painter.strokePath(capsule, linePen(color));
  QPainterPath holder;
  holder.moveTo(5.5, 11);
  holder.cubicTo(5.5, 15, 8.5, 17.5, 12, 17.5);
  holder.cubicTo(15.5, 17.5, 18.5, 15, 18.5, 11);
  holder.moveTo(12, 17.5);
  holder.lineTo(12, 20.5);
  holder.moveTo(8.5, 20.5);
  holder.lineTo(15.5, 20.5);
  painter.strokePath(holder, linePen(color));
  // The crossed style adds a slash from the upper left to the lower right, across both the capsule
  // and the holder.
  if (style == MicrophoneStyle::crossed) {
    QPainterPath cross;
    cross.moveTo(4, 3.5);
    cross.lineTo(20, 20.5);
    painter.strokePath(cross, linePen(color));
  }
  painter.restore();
}

void paintSpeakerOffIcon(QPainter& painter, const QRectF& box, const QColor& color) {
  enterBox(painter, box);
  QPainterPath speaker;
  speaker.moveTo(3.5, 9.5);
  speaker.lineTo(7.5, 9.5);
  speaker.lineTo(12.5, 5);
  speaker.lineTo(12.5, 19);
  speaker.lineTo(7.5, 14.5);
  speaker.lineTo(3.5, 14.5);
  speaker.closeSubpath();
  // Stroking over the fill in the same colour rounds the shape's corners through the round joins.
  painter.fillPath(speaker, color);
  painter.strokePath(speaker, linePen(color));
  QPainterPath cross;
  cross.moveTo(16, 9);
  cross.lineTo(21, 15);
  cross.moveTo(21, 9);
  cross.lineTo(16, 15);
  painter.strokePath(cross, linePen(color));
  painter.restore();
}

}  // namespace zolv
