#include "widgets/paint/paint_layers.h"
#include "widgets/paint/cache_census.h"

#include <QCache>
#include <QDataStream>
#include <QIODevice>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zolv {

OffscreenLayer::OffscreenLayer(QPainter& target, const QRectF& bounds) : target_(target) {
  const QTransform device = target.deviceTransform();
  QRect pixels = device.mapRect(bounds).toAlignedRect();
  if (QPaintDevice* d = target.device()) {
    // A child widget paints through a redirection (into its window's backing
    // store or a grab) that offsets it: its pixels lie where the painter's
    // base transform puts the widget's rect, not at the surface's origin.
    bool invertible = false;
    const QTransform base = target.worldTransform().inverted(&invertible) * device;
    const QRectF logical(0, 0, d->width(), d->height());
    const QRect deviceRect = invertible ? base.mapRect(logical).toAlignedRect()
                                        : QRect(0, 0, static_cast<int>(std::ceil(d->width() * d->devicePixelRatio())),
                                                static_cast<int>(std::ceil(d->height() * d->devicePixelRatio())));
    pixels = pixels.intersected(deviceRect);
  }
  if (pixels.isEmpty()) {
    image_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
    layerPainter_.begin(&image_);
    return;
  }
  active_ = true;
  origin_ = pixels.topLeft();
  image_ = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  image_.fill(Qt::transparent);
  layerPainter_.begin(&image_);
  layerPainter_.setRenderHints(target.renderHints());
  layerPainter_.setWorldTransform(device * QTransform::fromTranslate(-origin_.x(), -origin_.y()));
}

OffscreenLayer::~OffscreenLayer() {
  if (!merged_) merge();
}

void OffscreenLayer::merge(double opacity, QPainter::CompositionMode mode) {
  if (merged_) return;
  merged_ = true;
  if (layerPainter_.isActive()) layerPainter_.end();
  if (!active_ || opacity <= 0) return;
  target_.save();
  target_.setOpacity(target_.opacity() * std::min(1.0, opacity));
  target_.setCompositionMode(mode);
  drawImageAtDevicePixels(target_, origin_, image_);
  target_.restore();
}

void OffscreenLayer::replaceImage(const QImage& image) {
  if (merged_) return;
  const QTransform transform = layerPainter_.worldTransform();
  const auto hints = layerPainter_.renderHints();
  layerPainter_.end();
  image_ = image.convertToFormat(QImage::Format_ARGB32_Premultiplied).copy(0, 0, image_.width(), image_.height());
  image_.setDevicePixelRatio(1.0);
  layerPainter_.begin(&image_);
  layerPainter_.setRenderHints(hints);
  layerPainter_.setWorldTransform(transform);
}

namespace {

QCache<QByteArray, QImage>& keptLayers() {
  static cache_census::CountedCache<QByteArray, QImage> cache(
      QStringLiteral("kept layers"), kKeptLayerBytes, cache_census::Unit::bytes);
  return cache;
}

std::uint64_t keptLayerPaintCount = 0;
bool keptLayersEnabled = true;

}  // namespace

void paintKeptLayerImpl(QPainter& painter, const QByteArray& content, const QRectF& bounds,
                        const std::function<void(QPainter&)>& paint) {
  const QTransform device = painter.deviceTransform();
  if (!keptLayersEnabled || device.type() > QTransform::TxScale || !(device.m11() > 0) || !(device.m22() > 0) || painter.opacity() < 1 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver || bounds.isEmpty()) {
    paint(painter);
    return;
  }
  // The piece's origin on the device: whole pixels and the place within one.
  // The layer is painted at the exact fraction, so the rasterizer rounds its
  // edges as it would on the device (a layer moved even by 1/64 of a pixel
  // rounds some of them the other way); the key tells fractions apart to
  // 1/4096, so a still piece finds its image though its place is computed
  // anew each frame.
  const auto step = [](double v) { return static_cast<qint64>(std::llround(v * 65536)); };
  const double floorX = std::floor(device.dx());
  const double floorY = std::floor(device.dy());
  if (!std::isfinite(floorX) || !std::isfinite(floorY) || std::abs(floorX) > (1 << 24) ||
      std::abs(floorY) > (1 << 24)) {
    paint(painter);
    return;
  }
  const qint64 wholeX = static_cast<qint64>(floorX);
  const qint64 wholeY = static_cast<qint64>(floorY);
  const double exactFracX = device.dx() - floorX;
  const double exactFracY = device.dy() - floorY;
  const qint64 fracX = std::llround(exactFracX * 4096);
  const qint64 fracY = std::llround(exactFracY * 4096);
  const QTransform placed(device.m11(), 0, 0, device.m22(), exactFracX, exactFracY);
  const QRect pixels = placed.mapRect(bounds).toAlignedRect();
  constexpr qint64 kMaxPixels = 2048LL * 2048;
  if (pixels.isEmpty() || static_cast<qint64>(pixels.width()) * pixels.height() > kMaxPixels) {
    paint(painter);
    return;
  }
  QByteArray key = content;
  {
    QDataStream out(&key, QIODevice::Append);
    out << step(device.m11()) << step(device.m22()) << fracX << fracY << pixels;
  }
  QCache<QByteArray, QImage>& cache = keptLayers();
  const QImage* image = cache.object(key);
  QImage made;
  if (image == nullptr) {
    ++keptLayerPaintCount;
    made = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    made.fill(Qt::transparent);
    {
      QPainter p(&made);
      p.setRenderHints(painter.renderHints());
      p.setFont(painter.font());
      p.setPen(painter.pen());
      p.setBrush(painter.brush());
      p.setLayoutDirection(painter.layoutDirection());
      p.setWorldTransform(placed * QTransform::fromTranslate(-pixels.left(), -pixels.top()));
      paint(p);
    }
    const auto cost = static_cast<qint64>(made.sizeInBytes());
    if (cost <= cache.maxCost()) cache.insert(key, new QImage(made), cost);
    image = &made;
  }
  drawImageAtDevicePixels(painter, QPoint(static_cast<int>(wholeX) + pixels.left(), static_cast<int>(wholeY) + pixels.top()),
                          *image);
}

std::uint64_t keptLayerPaints() { return keptLayerPaintCount; }

void clearKeptLayers() { keptLayers().clear(); }

void setKeptLayersEnabled(bool enabled) { keptLayersEnabled = enabled; }

void drawImageAtDevicePixels(QPainter& painter, QPoint origin, const QImage& image) {
  painter.save();
  painter.resetTransform();
  const QTransform rest = painter.deviceTransform();
  if (rest.isInvertible()) {
    painter.setWorldTransform(rest.inverted());
    // The raster engine hands a draw of more than about a hundred rows to its
    // helper threads in slices; for a layer or a soft shadow the hand-over
    // (a wake-up and a wait per slice) costs more than the blending it
    // shares. Bands of kBandRows rows stay on this thread, with the same
    // pixels.
    constexpr int kBandRows = 64;
    if (image.height() <= kBandRows) {
      painter.drawImage(origin, image);
    } else {
      for (int y = 0; y < image.height(); y += kBandRows) {
        const int rows = std::min(kBandRows, image.height() - y);
        painter.drawImage(QPoint(origin.x(), origin.y() + y), image, QRect(0, y, image.width(), rows));
      }
    }
  }
  painter.restore();
}

QTransform toPaintTransform(const QMatrix4x4& matrix) { return matrix.toTransform(0.0); }

QMatrix4x4 perspectiveRotationY(double angleRadians, double perspective) {
  QMatrix4x4 m;
  m(3, 2) = static_cast<float>(perspective);
  m.rotate(static_cast<float>(angleRadians * 180.0 / std::numbers::pi), 0.0f, 1.0f, 0.0f);
  return m;
}

QMatrix4x4 perspectiveRotationX(double angleRadians, double perspective) {
  QMatrix4x4 m;
  m(3, 2) = static_cast<float>(perspective);
  m.rotate(static_cast<float>(angleRadians * 180.0 / std::numbers::pi), 1.0f, 0.0f, 0.0f);
  return m;
}

}  // namespace zolv
