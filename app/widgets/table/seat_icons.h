#pragma once

// The small line icons of a seat, drawn as paths in a 24-unit square scaled
// to their box: the robot head of a computer player and the voice marks.

#include <QColor>
#include <QRectF>

class QPainter;

namespace zolv {

enum class MicrophoneStyle { outlined, filled, crossed };

void paintRobotHeadIcon(QPainter& painter, const QRectF& box, const QColor& color);
void paintMicrophoneIcon(QPainter& painter, const QRectF& box, const QColor& color, MicrophoneStyle style);
void paintSpeakerOffIcon(QPainter& painter, const QRectF& box, const QColor& color);

}  // namespace zolv
