#pragma once

// Emoji drawn from the colour emoji font, centred in a box, at a pixel size
// (line height 1.0).

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace zolv {

QFont emojiFont(double pixelSize);
void paintEmoji(QPainter& p, const QRectF& box, const QString& emoji, double pixelSize);

}  // namespace zolv
