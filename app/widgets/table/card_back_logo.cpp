#include "widgets/table/card_back_logo.h"
#include "widgets/paint/cache_census.h"

#include <QCache>
#include <QHashFunctions>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "widgets/paint/brand_spade.h"
#include "widgets/paint/paint_layers.h"
#include "widgets/chrome/zolv_brand_logo.h"

namespace zolv {

namespace {

// Placement of the brand art, as fractions of the painted area: the wordmark
// and spade sizes of its shorter side, x positions of its width, y positions
// of its height.
struct BrandTune {
  double wordmarkHeight;
  double wordmarkLeft;
  double wordmarkTop;
  double spadeSize;
  double spadeCenterX;
  double spadeCenterY;
};

constexpr BrandTune kUpright{0.28, 0.07, 0.1, 0.6, 0.78, 0.78};
constexpr BrandTune kTurned{0.26, 0.08, 0.1, 0.9, 0.68, 0.82};

// Pictures of backs: a 60 x 84 back takes 20 kB at one device pixel per
// logical pixel, 80 kB at two.
constexpr qint64 kPictureCacheBytes = 4LL * 1024 * 1024;
// Positions within a device pixel that pictures are made for, per axis.
constexpr int kPhaseSteps = 16;
// Beyond this a picture (or its position) is not worth keeping: paint directly.
constexpr double kMaxPictureSide = 4096;
constexpr double kMaxOffset = 1 << 24;

std::uint64_t pictureRenders = 0;

struct PictureKey {
  double width;
  double height;
  double corner;
  double scaleX;
  double scaleY;
  int phaseX;
  int phaseY;
  bool operator==(const PictureKey&) const = default;
};

size_t qHash(const PictureKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.width, key.height, key.corner, key.scaleX, key.scaleY, key.phaseX, key.phaseY);
}

QCache<PictureKey, QImage>& pictureCache() {
  static cache_census::CountedCache<PictureKey, QImage> cache(
      QStringLiteral("card backs"), kPictureCacheBytes, cache_census::Unit::bytes);
  return cache;
}

// `v` on the grid of kPhaseSteps per pixel: the whole pixel and the step in it.
std::pair<int, int> snapToPhase(double v) {
  const auto n = static_cast<qint64>(std::llround(v * kPhaseSteps));
  const qint64 whole = n >= 0 ? n / kPhaseSteps : -((-n + kPhaseSteps - 1) / kPhaseSteps);
  return {static_cast<int>(whole), static_cast<int>(n - whole * kPhaseSteps)};
}

}  // namespace

void paintCardBack(QPainter& painter, QSizeF size, double corner, int logoQuarterTurns) {
  const double w = size.width();
  const double h = size.height();
  if (w <= 1 || h <= 1) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);

  QPainterPath body;
  body.addRoundedRect(QRectF(QPointF(0.5, 0.5), QPointF(w - 0.5, h - 0.5)), corner, corner);
  painter.fillPath(body, QColor::fromRgba(0xFF1A1B20));
  painter.strokePath(body, QPen(QColor::fromRgba(0xFF2A2F38), 1.0));

  painter.setClipPath(body, Qt::IntersectClip);
  double a = w;
  double b = h;
  BrandTune tune = kUpright;
  if (logoQuarterTurns != 0) {
    painter.translate(w / 2, h / 2);
    painter.rotate(logoQuarterTurns * 90.0);
    painter.translate(-h / 2, -w / 2);
    a = h;
    b = w;
    tune = kTurned;
  }
  const double shorter = std::min(a, b);
  paintEngravedZolvWordmark(painter, QPointF(a * tune.wordmarkLeft, b * tune.wordmarkTop),
                            shorter * tune.wordmarkHeight);
  paintBrandSpade(painter, QPointF(a * tune.spadeCenterX, b * tune.spadeCenterY), shorter * tune.spadeSize);
  painter.restore();
}

void paintCardBackCached(QPainter& painter, QSizeF size, double corner) {
  const QTransform device = painter.deviceTransform();
  const double sx = device.m11();
  const double sy = device.m22();
  // Only where one picture, blitted, gives the same pixels as painting.
  const bool blittable = device.type() <= QTransform::TxScale && sx > 0 && sy > 0 &&
                         painter.opacity() >= 1.0 &&
                         painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                         size.width() > 1 && size.height() > 1 && size.width() * sx <= kMaxPictureSide &&
                         size.height() * sy <= kMaxPictureSide && std::abs(device.dx()) < kMaxOffset &&
                         std::abs(device.dy()) < kMaxOffset;
  if (!blittable) {
    paintCardBack(painter, size, corner);
    return;
  }
  const auto [wholeX, phaseX] = snapToPhase(device.dx());
  const auto [wholeY, phaseY] = snapToPhase(device.dy());
  const PictureKey key{size.width(), size.height(), corner, sx, sy, phaseX, phaseY};
  QCache<PictureKey, QImage>& cache = pictureCache();
  QImage picture;
  if (const QImage* hit = cache.object(key)) {
    picture = *hit;
  } else {
    ++pictureRenders;
    // One pixel more than the back covers leaves room for the phase.
    picture = QImage(static_cast<int>(std::ceil(size.width() * sx)) + 1,
                     static_cast<int>(std::ceil(size.height() * sy)) + 1, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
      QPainter p(&picture);
      p.setRenderHints(painter.renderHints());
      p.translate(static_cast<double>(phaseX) / kPhaseSteps, static_cast<double>(phaseY) / kPhaseSteps);
      p.scale(sx, sy);
      paintCardBack(p, size, corner);
    }
    const auto cost = static_cast<qint64>(picture.sizeInBytes());
    if (cost <= cache.maxCost()) cache.insert(key, new QImage(picture), cost);
  }
  drawImageAtDevicePixels(painter, QPoint(wholeX, wholeY), picture);
}

std::uint64_t cardBackPictureRenders() { return pictureRenders; }

void clearCardBackPictures() { pictureCache().clear(); }

}  // namespace zolv
