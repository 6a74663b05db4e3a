/*
 * Decodes avatar pictures from compiled-in resources at a requested square pixel size and shares
 * them through one process-wide cache keyed by resource path and size. The cache also remembers
 * failed decodes as null images. It enrols with the cache census, which can count and empty it,
 * and it is emptied whole once it holds 96 entries. CachedAvatarAsset works out its pixel size at
 * paint time and asks the cache again only when that size changes.
 */
#include "widgets/table/avatar_image.h"
#include "widgets/paint/cache_census.h"

#include <QDebug>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include "session/avatar_catalog.h"

// The portraits live in the kit's static library; its resources must be
// registered by name before the first lookup (outside any namespace).
static void registerAvatarResources() { Q_INIT_RESOURCE(avatar_assets); }

namespace zolv {

namespace {

// At most this many decoded pictures are kept (a 256-pixel one is 256 KB).
constexpr std::size_t kMaxKeptImages = 96;

struct ImageCache {
  std::map<std::pair<QString, int>, QImage> images;  // null image: known to fail
  std::size_t decodes = 0;
};

ImageCache& cache() {
  static ImageCache instance;
  // Enrolment runs once, on the first call; the census gets a count of entries and a callback that
  // empties the map.
  static const bool enrolled = [] {
    cache_census::enrol(QStringLiteral("avatars"), kMaxKeptImages, false, [] { return static_cast<std::int64_t>(instance.images.size()); },
                        [] { instance.images.clear(); });
    return true;
  }();
  (void)enrolled;
  return instance;
}

void ensureResources() {
  static std::once_flag once;
  // call_once registers the resources exactly once, even if several threads ask first.
  std::call_once(once, registerAvatarResources);
}

double screenRatio(const QWidget* widget) {
  if (widget != nullptr) return widget->devicePixelRatioF();
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

}  // namespace

int avatarCachePx(const QWidget* widget, double displaySize) {
  return avatarCachePx(screenRatio(widget), displaySize);
}

QString avatarResourcePath(std::string_view assetPath) {
  return QStringLiteral(":/") + QString::fromUtf8(assetPath.data(), static_cast<qsizetype>(assetPath.size()));
}

QImage avatarAssetImage(std::string_view assetPath, int px) {
  ensureResources();
  // Clamping before building the key means requests for 0 or 300 share the entries for 1 and 256.
  px = std::clamp(px, 1, 256);
  const QString path = avatarResourcePath(assetPath);
  ImageCache& c = cache();
  const auto key = std::make_pair(path, px);
  // A hit returns even a null image, so a failed picture is neither decoded nor logged again.
  if (const auto it = c.images.find(key); it != c.images.end()) return it->second;
  ++c.decodes;
  QImageReader reader(path);
  reader.setScaledSize(QSize(px, px));
  QImage image = reader.read();
  if (image.isNull()) {
    qWarning().noquote() << "Avatar: cannot decode" << path << "(" + reader.errorString() + ")";
  } else if (image.size() != QSize(px, px)) {
    // If the reader's result is not exactly px square, it is stretched to that size.
    image = image.scaled(px, px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  // Sizes come and go with windows and screens; the few in use are kept.
  if (c.images.size() >= kMaxKeptImages) c.images.clear();
  c.images.emplace(key, image);
  return image;
}

QImage avatarAssetImage(std::string_view assetPath, const QWidget* context, double displaySize) {
  return avatarAssetImage(assetPath, avatarCachePx(context, displaySize));
}

std::size_t avatarDecodeCount() { return cache().decodes; }

void clearAvatarImageCache() { cache().images.clear(); }

void paintCoverImage(QPainter& painter, const QImage& image, const QRectF& box) {
  if (image.isNull() || box.isEmpty()) return;
  // The larger ratio fills the box, and the overflow is cropped evenly. A 256 x 256 image in a 100
  // x 50 box has scale 0.39, so the middle 256 x 128 band, from y = 64, is drawn.
  const double scale = std::max(box.width() / image.width(), box.height() / image.height());
  const QSizeF shown(box.width() / scale, box.height() / scale);
  const QRectF source((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2, shown.width(),
                      shown.height());
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(box, image, source);
  painter.restore();
}

CachedAvatarAsset::CachedAvatarAsset(std::string_view assetPath, double displaySize, std::optional<double> width,
                                     std::optional<double> height, QWidget* parent)
    : QWidget(parent), path_(QString::fromUtf8(assetPath.data(), static_cast<qsizetype>(assetPath.size()))),
      displaySize_(displaySize) {
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  resize(static_cast<int>(std::ceil(width.value_or(displaySize))),
         static_cast<int>(std::ceil(height.value_or(displaySize))));
}

void CachedAvatarAsset::paintEvent(QPaintEvent*) {
  // The screen (and its ratio) is known once the widget is shown.
  const int px = avatarCachePx(this, displaySize_);
  // The size is recomputed on each paint, so moving to a screen with another ratio decodes once at
  // the new size.
  if (px != decodedPx_) {
    image_ = avatarAssetImage(path_.toStdString(), px);
    decodedPx_ = px;
  }
  QPainter painter(this);
  paintCoverImage(painter, image_, QRectF(rect()));
}

}  // namespace zolv
