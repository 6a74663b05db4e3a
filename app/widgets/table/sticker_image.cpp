#include "widgets/table/sticker_image.h"
#include "widgets/paint/cache_census.h"

#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include "session/stickers.h"

// The pictures live in the kit's static library; its resources must be
// registered by name before the first lookup (outside any namespace).
static void registerStickerResources() { Q_INIT_RESOURCE(sticker_assets); }

namespace zolv {

int stickerCachePx(double devicePixelRatio, double size) {
  const double px = std::ceil(size * devicePixelRatio);
  if (!(px >= 1)) return 1;
  return static_cast<int>(std::min<double>(px, kStickerCacheMaxPx));
}

// At most this many decoded stickers are kept.
constexpr std::size_t kMaxKeptStickers = 64;

QImage cachedStickerAsset(const QString& asset, int px) {
  static std::once_flag registered;
  std::call_once(registered, registerStickerResources);
  static std::map<std::pair<QString, int>, QImage> cache;
  static const bool enrolled = [] {
    cache_census::enrol(QStringLiteral("stickers"), kMaxKeptStickers, false, [] { return static_cast<std::int64_t>(cache.size()); },
                        [] { cache.clear(); });
    return true;
  }();
  (void)enrolled;
  px = std::clamp(px, 1, kStickerCacheMaxPx);
  const auto key = std::make_pair(asset, px);
  if (const auto it = cache.find(key); it != cache.end()) return it->second;
  QImageReader reader(stickerResourcePath(asset));
  QImage image;
  const QSize source = reader.size();
  if (source.isValid() && !source.isEmpty()) {
    // Only the bounded size is decoded, proportions kept.
    reader.setScaledSize(source.scaled(px, px, Qt::KeepAspectRatio));
    image = reader.read();
  }
  // Sizes come and go with windows and screens; the few in use are kept.
  if (cache.size() >= kMaxKeptStickers) cache.clear();
  cache.emplace(key, image);
  return image;
}

void paintStickerAsset(QPainter& p, const QRectF& box, const QString& asset, double devicePixelRatio, double size) {
  const QImage image = cachedStickerAsset(asset, stickerCachePx(devicePixelRatio, size));
  if (image.isNull() || box.isEmpty()) return;
  const QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
  const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2, fitted.width(),
                      fitted.height());
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, image);
  p.restore();
}

}  // namespace zolv
