#include "widgets/paint_layers.h"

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
