#pragma once

// Decoding and showing avatar pictures.
//
// An avatar asset path ("assets/avatars/defaults/<id>.png") names a picture
// compiled into the client as a resource under the same relative path; it is
// never looked up in the working directory, so a file planted there cannot
// stand in for a portrait. Pictures are decoded at exactly the pixel size
// they are shown at (never more than 256 square) and kept by path and size,
// so a table of avatars decodes each picture once.

#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <optional>
#include <string_view>

class QPainter;

namespace zolv {

// The decode size of a portrait shown `displaySize` logical pixels wide in
// `widget`: ceil(size x the ratio of the widget's screen), clamped to 1..256.
// Without a widget the primary screen's ratio counts.
int avatarCachePx(const QWidget* widget, double displaySize);

// The resource path of an asset path (":/" + path).
QString avatarResourcePath(std::string_view assetPath);

// The asset decoded at exactly `px` x `px` pixels (clamped to 1..256), from
// the cache after the first request. A missing or undecodable picture gives a
// null image and one log line (the failure is remembered, so the line is not
// repeated for the same path and size).
QImage avatarAssetImage(std::string_view assetPath, int px);
QImage avatarAssetImage(std::string_view assetPath, const QWidget* context, double displaySize);

// Decodes performed so far (cache misses), for tests.
std::size_t avatarDecodeCount();
// Empties the picture cache (tests).
void clearAvatarImageCache();

// Paints `image` so that it covers `box`: scaled to fill it with its aspect
// kept and cropped to the box. Nothing for a null image.
void paintCoverImage(QPainter& painter, const QImage& image, const QRectF& box);

// An avatar picture that covers its box, decoded at the square size of
// `displaySize`; its box is `width` x `height` when given, else the display
// size square. Shows nothing when the picture cannot be decoded.
class CachedAvatarAsset : public QWidget {
  Q_OBJECT

 public:
  CachedAvatarAsset(std::string_view assetPath, double displaySize, std::optional<double> width = std::nullopt,
                    std::optional<double> height = std::nullopt, QWidget* parent = nullptr);

  const QImage& image() const { return image_; }
  QSize sizeHint() const override { return size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString path_;
  double displaySize_;
  QImage image_;
  int decodedPx_ = 0;
};

// The same, as the house spells it.
inline CachedAvatarAsset* cachedAvatarAsset(std::string_view assetPath, double displaySize,
                                            std::optional<double> width = std::nullopt,
                                            std::optional<double> height = std::nullopt,
                                            QWidget* parent = nullptr) {
  return new CachedAvatarAsset(assetPath, displaySize, width, height, parent);
}

}  // namespace zolv
