/*
 * Helpers for painting through off-screen images. OffscreenLayer opens a premultiplied ARGB image
 * over the device pixels of a bounds rect and lets callers paint into it under the target's device
 * transform. It composites the image back once, in merge() or in the destructor.
 * paintKeptLayerImpl keeps rendered pieces in a process-wide QCache keyed by the caller's content
 * bytes plus scale and sub-pixel offset, so an unchanged piece is blitted instead of repainted. It
 * paints directly whenever a cached image could not stand in. drawImageAtDevicePixels is the 1:1
 * blit that both use, and the matrix helpers build 3D rotations with a perspective term.
 */
#include "widgets/paint_layers.h"

#include <QCache>
#include <QDataStream>
#include <QIODevice>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zolv {

// The bounds are mapped to device pixels, rounded outward, and then clipped to the device's pixel
// rect, so the image never covers pixels outside the surface.
OffscreenLayer::OffscreenLayer(QPainter& target, const QRectF& bounds) : target_(target) {
  const QTransform device = target.deviceTransform();
  QRect pixels = device.mapRect(bounds).toAlignedRect();
  if (QPaintDevice* d = target.device()) {
    // A child widget paints through a redirection (into its window's backing
    // store or a grab) that offsets it: its pixels lie where the painter's
    // base transform puts the widget's rect, not at the surface's origin.
    bool invertible = false;
    // Multiplying the inverse world transform by the device transform strips the world part. What
    // remains is the redirection offset and the pixel ratio that place the device's logical rect.
    const QTransform base = target.worldTransform().inverted(&invertible) * device;
    const QRectF logical(0, 0, d->width(), d->height());
    // If the world transform cannot be inverted, the rect falls back to the device's full size in
    // physical pixels at the origin.
    const QRect deviceRect = invertible ? base.mapRect(logical).toAlignedRect()
                                        : QRect(0, 0, static_cast<int>(std::ceil(d->width() * d->devicePixelRatio())),
                                                static_cast<int>(std::ceil(d->height() * d->devicePixelRatio())));
    pixels = pixels.intersected(deviceRect);
  }
  // When nothing is visible, a 1x1 image still gives callers a valid painter. active_ stays false,
  // so merge draws nothing.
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
  // Example: if the device transform translates by (40, 30) and the pixels start at (35, 28), the
  // layer painter translates by (5, 2), which keeps each stroke on the same device pixel inside
  // the image.
  layerPainter_.setWorldTransform(device * QTransform::fromTranslate(-origin_.x(), -origin_.y()));
}

OffscreenLayer::~OffscreenLayer() {
  // A layer that the caller never merged is merged here with merge's default arguments.
  if (!merged_) merge();
}

void OffscreenLayer::merge(double opacity, QPainter::CompositionMode mode) {
  if (merged_) return;
  // merged_ is set first so that a second merge or the destructor does nothing. The layer painter
  // is ended before the image is read.
  merged_ = true;
  if (layerPainter_.isActive()) layerPainter_.end();
  // An inactive layer, or an opacity of zero or less, discards the image.
  if (!active_ || opacity <= 0) return;
  target_.save();
  // The opacity multiplies the target's own opacity and is capped at 1. For example, 0.5 × 0.6
  // gives 0.3.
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
  // The replacement is cropped to the current image size so that origin_ still matches. A smaller
  // source leaves the uncovered area zero, which is transparent.
  image_ = image.convertToFormat(QImage::Format_ARGB32_Premultiplied).copy(0, 0, image_.width(), image_.height());
  // Layer pixels are already device pixels, so a pixel ratio of 1 keeps drawImage from rescaling
  // them.
  image_.setDevicePixelRatio(1.0);
  layerPainter_.begin(&image_);
  layerPainter_.setRenderHints(hints);
  layerPainter_.setWorldTransform(transform);
}

namespace {

QCache<QByteArray, QImage>& keptLayers() {
  // The capacity is in bytes, matching the sizeInBytes cost used on insert.
  static QCache<QByteArray, QImage> cache(kKeptLayerBytes);
  return cache;
}

// Counts cache misses; keptLayerPaints exposes it.
std::uint64_t keptLayerPaintCount = 0;
bool keptLayersEnabled = true;

}  // namespace

void paintKeptLayerImpl(QPainter& painter, const QByteArray& content, const QRectF& bounds,
                        const std::function<void(QPainter&)>& paint) {
  const QTransform device = painter.deviceTransform();
  // The cached image is blitted 1:1 with SourceOver. Any transform beyond a positive axis-aligned
  // scale plus translation, partial opacity, another composition mode, empty bounds or a disabled
  // cache therefore paints directly and caches nothing.
  if (!keptLayersEnabled || device.type() > QTransform::TxScale || !(device.m11() > 0) || !(device.m22() > 0) || painter.opacity() < 1 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver || bounds.isEmpty()) {
    paint(painter);
    return;
  }
  // The piece's origin on the device: whole pixels and a step of 1/64 within
  // one, kept in the key, so a still piece finds its image and one that
  // glides by a fraction of a pixel keeps its edges where they would be.
  const auto step = [](double v) { return static_cast<qint64>(std::llround(v * 64)); };
  const qint64 x64 = step(device.dx());
  const qint64 y64 = step(device.dy());
  // This is floor division in 1/64 steps. x64 = 100 gives whole 1 and frac 36. x64 = -100 gives
  // whole -2 and frac 28, so frac always stays in 0..63.
  const qint64 wholeX = x64 >= 0 ? x64 / 64 : -((-x64 + 63) / 64);
  const qint64 wholeY = y64 >= 0 ? y64 / 64 : -((-y64 + 63) / 64);
  const qint64 fracX = x64 - wholeX * 64;
  const qint64 fracY = y64 - wholeY * 64;
  // The image holds only the scale and the sub-pixel fraction. The whole-pixel offset is added at
  // blit time, so one image serves every whole-pixel position.
  const QTransform placed(device.m11(), 0, 0, device.m22(), static_cast<double>(fracX) / 64,
                          static_cast<double>(fracY) / 64);
  const QRect pixels = placed.mapRect(bounds).toAlignedRect();
  // Pieces above 2048 × 2048 pixels, or whole offsets beyond 2^24, paint directly. This bounds
  // entry sizes and keeps the int casts at the blit in range.
  constexpr qint64 kMaxPixels = 2048LL * 2048;
  if (pixels.isEmpty() || static_cast<qint64>(pixels.width()) * pixels.height() > kMaxPixels ||
      std::abs(wholeX) > (1 << 24) || std::abs(wholeY) > (1 << 24)) {
    paint(painter);
    return;
  }
  // The content bytes must identify everything that changes the drawing. Two pieces with equal
  // content and the same key geometry share one image.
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
      // The inner scope ends this painter before made is copied into the cache.
      QPainter p(&made);
      p.setRenderHints(painter.renderHints());
      // Only the render hints and the font are carried over. Pen, brush and other state start at
      // defaults.
      p.setFont(painter.font());
      p.setWorldTransform(placed * QTransform::fromTranslate(-pixels.left(), -pixels.top()));
      paint(p);
    }
    const auto cost = static_cast<qint64>(made.sizeInBytes());
    // An image whose cost exceeds the whole cache is not inserted. The cache owns the inserted
    // copy and may evict it later, so the blit below reads made instead.
    if (cost <= cache.maxCost()) cache.insert(key, new QImage(made), cost);
    image = &made;
  }
  // The blit lands at the whole-pixel offset plus the rect's top-left.
  drawImageAtDevicePixels(painter, QPoint(static_cast<int>(wholeX) + pixels.left(), static_cast<int>(wholeY) + pixels.top()),
                          *image);
}

std::uint64_t keptLayerPaints() { return keptLayerPaintCount; }

// Clearing forces every piece to repaint on its next use. The paint counter is not reset.
void clearKeptLayers() { keptLayers().clear(); }

void setKeptLayersEnabled(bool enabled) { keptLayersEnabled = enabled; }

// resetTransform leaves only the device part of the painter's transform (redirection and pixel
// ratio), and setting its inverse cancels that part, so image pixels land 1:1 at origin. If that
// part cannot be inverted, nothing is drawn.
void drawImageAtDevicePixels(QPainter& painter, QPoint origin, const QImage& image) {
  painter.save();
  painter.resetTransform();
  const QTransform rest = painter.deviceTransform();
  if (rest.isInvertible()) {
    painter.setWorldTransform(rest.inverted());
    painter.drawImage(origin, image);
  }
  painter.restore();
}

// The distance argument is 0, so the only perspective applied is what the matrix itself holds.
QTransform toPaintTransform(const QMatrix4x4& matrix) { return matrix.toTransform(0.0); }

QMatrix4x4 perspectiveRotationY(double angleRadians, double perspective) {
  QMatrix4x4 m;
  // rotate post-multiplies, so a point is rotated first and then given w = 1 + perspective · z.
  // The angle is converted from radians to the degrees that rotate expects.
  m(3, 2) = static_cast<float>(perspective);
  m.rotate(static_cast<float>(angleRadians * 180.0 / std::numbers::pi), 0.0f, 1.0f, 0.0f);
  return m;
}

// Same construction as perspectiveRotationY, turning about the X axis.
QMatrix4x4 perspectiveRotationX(double angleRadians, double perspective) {
  QMatrix4x4 m;
  m(3, 2) = static_cast<float>(perspective);
  m.rotate(static_cast<float>(angleRadians * 180.0 / std::numbers::pi), 1.0f, 0.0f, 0.0f);
  return m;
}

}  // namespace zolv
