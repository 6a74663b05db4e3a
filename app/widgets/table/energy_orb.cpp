#include "widgets/table/energy_orb.h"
#include "widgets/paint/cache_census.h"

#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "widgets/paint/theme.h"
#include "widgets/paint/blur_effects.h"

namespace zolv {

namespace {

// Ratio between neighbouring size steps of the glow sprites.
constexpr double kStepRatio = 1.06;
// Device scales are kept in eighths, so 1, 1.25, 1.5 and 2 are exact.
constexpr double kScaleGrain = 8.0;
// Beyond this many sprites the cache starts again (a run needs a few dozen).
constexpr std::size_t kMaxSprites = 256;

std::vector<blur::BoxShadow> glowsOf(const QColor& color, bool soft) {
  if (soft) return {{withAlpha(color, 0.25), QPointF(0, 0), 8, 0}};
  return {{withAlpha(color, 0.7), QPointF(0, 0), 14, 0}, {withAlpha(color, 0.35), QPointF(0, 0), 26, 0}};
}

struct SpriteKey {
  QRgb color;
  bool soft;
  int sizeStep;
  int scaleStep;
  friend bool operator<(const SpriteKey& a, const SpriteKey& b) {
    return std::tie(a.color, a.soft, a.sizeStep, a.scaleStep) <
           std::tie(b.color, b.soft, b.sizeStep, b.scaleStep);
  }
};

std::map<SpriteKey, QImage>& sprites() {
  static std::map<SpriteKey, QImage> cache;
  static const bool enrolled = [] {
    cache_census::enrol(QStringLiteral("orb sprites"), kMaxSprites, false, [] { return static_cast<std::int64_t>(cache.size()); },
                        [] { cache.clear(); });
    return true;
  }();
  (void)enrolled;
  return cache;
}

double deviceScaleOf(const QPainter& painter) {
  const QTransform t = painter.deviceTransform();
  const double s = std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
  return std::isfinite(s) && s > 0 ? s : 1.0;
}

// The glows of an orb of diameter `stepDiameter`, centred in an image whose
// device pixel ratio is `scale`.
//
// The painter is scaled by hand and the ratio set only once the painting is
// done: QPainter scales its drawing by an image's own ratio only when that
// ratio is above 1, so a sprite for a scene drawn smaller than life (a score
// line scaled down to a narrow window, a trick orb early in its swell) would
// get its glow at full size, cut square by the image's edge and off centre.
QImage makeSprite(const QColor& color, bool soft, double stepDiameter, double scale) {
  const double reach = EnergyOrb::glowReach(soft);
  const double logical = stepDiameter + 2 * reach;
  const int pixels = static_cast<int>(std::ceil(logical * scale));
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.scale(scale, scale);
  const double inset = (pixels / scale - stepDiameter) / 2;
  for (const blur::BoxShadow& glow : glowsOf(color, soft)) {
    blur::paintBoxShadow(p, QRectF(inset, inset, stepDiameter, stepDiameter), stepDiameter / 2, glow);
  }
  p.end();
  image.setDevicePixelRatio(scale);
  return image;
}

}  // namespace

EnergyOrb::EnergyOrb(QColor color, double diameter, bool soft, QWidget* parent)
    : TableItem(parent), color_(color), diameter_(diameter), soft_(soft) {
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  resizeBox();
}

void EnergyOrb::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void EnergyOrb::setDiameter(double diameter) {
  if (diameter == diameter_) return;
  diameter_ = diameter;
  resizeBox();
  update();
}

void EnergyOrb::setSoft(bool soft) {
  if (soft == soft_) return;
  soft_ = soft;
  resizeBox();
  update();
}

void EnergyOrb::resizeBox() {
  const double d = std::max(0.0, diameter_);
  setBox(QSizeF(d, d), uniformOverflow(glowReach(soft_)));
}

void EnergyOrb::paintItem(QPainter& painter) { paint(painter, color_, diameter_, soft_); }

double EnergyOrb::glowReach(bool soft) {
  double reach = 0;
  for (const blur::BoxShadow& glow : glowsOf(QColor(Qt::white), soft)) reach = std::max(reach, blur::shadowReach(glow));
  return reach;
}

int EnergyOrb::sizeStep(double diameter) {
  return static_cast<int>(std::lround(std::log(diameter) / std::log(kStepRatio)));
}

int EnergyOrb::spriteCount() { return static_cast<int>(sprites().size()); }

void EnergyOrb::paintCentered(QPainter& painter, QPointF center, const QColor& color, double diameter, bool soft) {
  painter.save();
  painter.translate(center - QPointF(diameter / 2, diameter / 2));
  paint(painter, color, diameter, soft);
  painter.restore();
}

void EnergyOrb::paint(QPainter& painter, const QColor& color, double diameter, bool soft) {
  if (!(diameter > 0) || !std::isfinite(diameter)) return;
  const double deviceScale = std::clamp(deviceScaleOf(painter), 1 / kScaleGrain, 16.0);
  const SpriteKey key{color.rgba(), soft, sizeStep(diameter),
                      static_cast<int>(std::lround(deviceScale * kScaleGrain))};
  const double stepDiameter = std::pow(kStepRatio, key.sizeStep);
  auto& cache = sprites();
  auto found = cache.find(key);
  if (found == cache.end()) {
    if (cache.size() >= kMaxSprites) cache.clear();
    found = cache.emplace(key, makeSprite(color, soft, stepDiameter, key.scaleStep / kScaleGrain)).first;
  }
  const QImage& sprite = found->second;

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QPointF center(diameter / 2, diameter / 2);
  const double half = sprite.width() / sprite.devicePixelRatio() / 2 * (diameter / stepDiameter);
  painter.drawImage(QRectF(center.x() - half, center.y() - half, 2 * half, 2 * half), sprite);

  QRadialGradient body(center, diameter / 2);
  if (soft) {
    body.setColorAt(0, withAlpha(color, 0.55));
    body.setColorAt(1, withAlpha(color, 0));
  } else {
    body.setColorAt(0, withAlpha(QColor(Qt::white), 0.95));
    body.setColorAt(0.45, withAlpha(color, 1));
    body.setColorAt(1, withAlpha(color, 0.15));
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(body);
  painter.drawEllipse(QRectF(0, 0, diameter, diameter));
  painter.restore();
}

}  // namespace zolv
