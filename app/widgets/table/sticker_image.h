#pragma once

// Sticker pictures decoded at the size they are drawn, never at the size of
// the source file and never above 640 pixels a side.

#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace zolv {

inline constexpr int kStickerCacheMaxPx = 640;

// ceil(size × devicePixelRatio), clamped into 1..640.
int stickerCachePx(double devicePixelRatio, double size);

// The asset (a catalogue path such as "assets/images/stickers/kot.png")
// decoded to fit inside px × px with its proportions kept; cached per path and
// size for the run. A null image when the asset is missing or unreadable.
QImage cachedStickerAsset(const QString& asset, int px);

// Draws the asset centred in `box`, scaled to fit ("contain"), decoded at
// stickerCachePx(devicePixelRatio, size).
void paintStickerAsset(QPainter& p, const QRectF& box, const QString& asset, double devicePixelRatio, double size);

}  // namespace zolv
