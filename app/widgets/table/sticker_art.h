#pragma once

// The artwork of the four stickers: a bold badge with the sticker's words.
// app/tools/sticker_gen paints it into the PNGs that the client ships, so the
// pictures are drawn from code only and come out the same on every machine.

#include <QRectF>
#include <QString>

class QPainter;

namespace zolv {

// Paints the sticker of catalogue index `index` (0..3) filling `box`
// (square); `thumb` draws the tray variant with a heavier outline.
void paintStickerArt(QPainter& p, const QRectF& box, int index, bool thumb);

}  // namespace zolv
