#include "widgets/zolv_brand_logo.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

#include "widgets/blur_effects.h"
#include "widgets/paint_layers.h"
#include "widgets/zolv_wordmark_path.h"

namespace zolv {

namespace {

constexpr QRgb kBase = 0xFF15161B;

// Keeps the layer's pixels only where `path` covers them. (Filling the path
// with destination-in would leave the pixels outside the path untouched.)
void keepInside(OffscreenLayer& layer, const QPainterPath& path) {
  QPainter& p = layer.painter();
  QImage mask(layer.image().size(), QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    QPainter m(&mask);
    m.setRenderHint(QPainter::Antialiasing, true);
    m.setWorldTransform(p.worldTransform());
    m.fillPath(path, Qt::white);
  }
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  drawImageAtDevicePixels(p, QPoint(0, 0), mask);
  p.restore();
}

}  // namespace

double engravedWordmarkDepth(double height) { return std::clamp(1.5 / (height / 100.0), 1.2, 2.8); }

void paintEngravedZolvWordmark(QPainter& painter, QPointF origin, double height) {
  const double s = height / 100.0;
  if (s <= 0) return;
  const QPainterPath& path = brandZolvPath();
  const QColor base = QColor::fromRgba(kBase);

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.translate(origin);
  painter.scale(s, s);
  painter.fillPath(path, base);

  const double k = engravedWordmarkDepth(height);
  const double grow = 3 * k + 2;
  const QRectF working = path.boundingRect().adjusted(-grow, -grow, grow, grow);

  {
    // Inner shadow: the path moved up-left, blurred, kept inside the letters.
    OffscreenLayer layer(painter, working);
    QPainter& p = layer.painter();
    p.save();
    p.translate(-k, -k);
    blur::fillBlurredPath(p, path, QColor::fromRgba(0xB3000000), 0.5 * k);
    p.restore();
    keepInside(layer, path);
    layer.merge();
  }

  // Cover the shadow again except along the upper-left inner edges.
  painter.save();
  painter.setClipPath(path, Qt::IntersectClip);
  painter.translate(0.95 * k, 0.95 * k);
  painter.fillPath(path, base);
  painter.restore();

  {
    // Lower highlight: the path minus itself moved up-left.
    OffscreenLayer layer(painter, working);
    QPainter& p = layer.painter();
    p.fillPath(path, QColor::fromRgba(0x24FFFFFF));
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    p.translate(-0.55 * k, -0.55 * k);
    p.fillPath(path, Qt::black);
    p.restore();
    layer.merge();
  }
  painter.restore();
}

}  // namespace zolv
