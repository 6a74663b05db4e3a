#pragma once

// Offscreen layers and 3-D looking transforms for table pieces.
//
// An OffscreenLayer is a transparent image laid over part of the target, in
// device pixels, whose painter keeps the target's coordinates: a piece draws
// into it exactly as it would draw on the target, mixes shapes with the
// Porter-Duff modes (source-atop, destination-in, destination-out) without
// touching what is already on the target, and then merges the layer back in
// one step (with an opacity and a composition mode).
//
// Perspective: a 4 x 4 matrix (QMatrix4x4, with its perspective term in row 3)
// is brought to the painter through QMatrix4x4::toTransform(0), which drops
// the z axis the way a flat canvas does; QPainter draws paths and images
// under such projective transforms.

#include <QImage>
#include <QMatrix4x4>
#include <QPainter>
#include <QPoint>
#include <QRectF>
#include <QTransform>

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>

namespace zolv {

class OffscreenLayer {
 public:
  // A layer over `bounds` (in the target painter's current coordinates). The
  // layer's painter starts with the target's transform and render hints.
  OffscreenLayer(QPainter& target, const QRectF& bounds);
  // Merges the layer if `merge` has not been called.
  ~OffscreenLayer();
  OffscreenLayer(const OffscreenLayer&) = delete;
  OffscreenLayer& operator=(const OffscreenLayer&) = delete;

  // False when the bounds cover no pixel of the target (drawing is then a
  // harmless no-op and merging does nothing).
  bool isActive() const { return active_; }
  QPainter& painter() { return layerPainter_; }

  // Composites the layer onto the target (SourceOver by default) and ends it.
  void merge(double opacity = 1.0, QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);

  // The layer's pixels so far (for blurring a layer before it is merged).
  const QImage& image() const { return image_; }
  void replaceImage(const QImage& image);

 private:
  QPainter& target_;
  QImage image_;
  QPainter layerPainter_;
  QPoint origin_;
  bool active_ = false;
  bool merged_ = false;
};

// Kept layers: the still part of a piece painted once into an image in
// device pixels and copied on later frames. `content` names what the layer
// shows (everything its pixels depend on besides where it lies); the key adds
// the painter's scale on the device and the piece's place within a device
// pixel (to 1/4096), and the layer is painted at that place, so a copy has
// the pixels direct painting would draw.
// `bounds` (painter units) must hold all that `paint` draws. A painter that
// turns or is seen in perspective, or draws with an opacity or another
// composition mode, paints directly instead. The images are shared by all
// pieces in one cache of `kKeptLayerBytes`, least recently used dropped.
inline constexpr qint64 kKeptLayerBytes = 8LL * 1024 * 1024;
template <class Paint>
void paintKeptLayer(QPainter& painter, const QByteArray& content, const QRectF& bounds, Paint paint);
void paintKeptLayerImpl(QPainter& painter, const QByteArray& content, const QRectF& bounds,
                        const std::function<void(QPainter&)>& paint);
// Layers painted afresh since start (tests, benchmarks); emptying the cache;
// painting every layer directly instead (to compare with, in tests).
std::uint64_t keptLayerPaints();
void clearKeptLayers();
void setKeptLayersEnabled(bool enabled);

template <class Paint>
void paintKeptLayer(QPainter& painter, const QByteArray& content, const QRectF& bounds, Paint paint) {
  paintKeptLayerImpl(painter, content, bounds, std::function<void(QPainter&)>(std::move(paint)));
}

// Draws `image` (whose pixels are device pixels) with its top-left corner at
// device pixel `origin`, whatever the painter's transform.
void drawImageAtDevicePixels(QPainter& painter, QPoint origin, const QImage& image);

// The flat-canvas form of a 4 x 4 transform: z dropped.
QTransform toPaintTransform(const QMatrix4x4& matrix);

// Identity with `perspective` in row 3, column 2 (counted from 0), multiplied
// on the right by a rotation of `angleRadians` about the y axis: a card or
// badge turning about its vertical axis, seen with depth.
QMatrix4x4 perspectiveRotationY(double angleRadians, double perspective = 0.0025);
// The same about the x axis.
QMatrix4x4 perspectiveRotationX(double angleRadians, double perspective = 0.0025);

}  // namespace zolv
