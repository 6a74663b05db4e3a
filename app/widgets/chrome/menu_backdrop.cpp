#include "widgets/chrome/menu_backdrop.h"
#include "widgets/paint/cache_census.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "widgets/paint/theme.h"
#include "widgets/paint/animation_controller.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/paint/brand_spade.h"
#include "widgets/paint/motion_policy.h"
#include "widgets/paint/suit_paths.h"

namespace zolv {

namespace {

// The ghosts are huge (a spade of 3.4 times the window's shorter side) and
// blurred by about 40 px, which leaves no detail finer than a few pixels. So
// each is drawn once at an eighth of its size, blurred there and kept; a
// frame only draws the kept image scaled up at the ghost's place, which the
// drift moves.
constexpr double kGhostDownscale = 8;

struct GhostKey {
  Suit suit;
  long long scaleMilli;
  long long sigmaMilli;
  long long alphaMilli;
  friend bool operator<(const GhostKey& a, const GhostKey& b) {
    return std::tie(a.suit, a.scaleMilli, a.sigmaMilli, a.alphaMilli) <
           std::tie(b.suit, b.scaleMilli, b.sigmaMilli, b.alphaMilli);
  }
};

const QImage& ghostImage(Suit suit, double scale, double sigma, double alpha) {
  static std::map<GhostKey, QImage> cache;
  static const bool enrolled = [] {
    cache_census::enrol(QStringLiteral("backdrop ghosts"), 8, false, [] { return static_cast<std::int64_t>(cache.size()); },
                        [] { cache.clear(); });
    return true;
  }();
  (void)enrolled;
  const GhostKey key{suit, std::llround(scale * 1000), std::llround(sigma * 1000), std::llround(alpha * 1000)};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  if (cache.size() >= 8) cache.clear();  // window sizes come and go; keep the few in use
  const double pad = 3 * sigma;
  const double side = (100 * scale + 2 * pad) / kGhostDownscale;
  QImage small(static_cast<int>(std::ceil(side)), static_cast<int>(std::ceil(side)),
               QImage::Format_ARGB32_Premultiplied);
  small.fill(Qt::transparent);
  {
    QPainter p(&small);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(1 / kGhostDownscale, 1 / kGhostDownscale);
    p.translate(pad, pad);
    p.scale(scale, scale);
    p.fillPath(suitPath(suit), withAlpha(0xFFFFFFFF, alpha));
  }
  return cache.emplace(key, blur::blurredImage(small, sigma / kGhostDownscale)).first->second;
}

// A suit's 100-unit shape centred on `centre`, scaled, filled with white at
// `alpha` through a Gaussian of `sigma` canvas pixels.
void drawGhostSuit(QPainter& painter, QPointF centre, Suit suit, double sigma, double alpha, double scale) {
  const QImage& ghost = ghostImage(suit, scale, sigma, alpha);
  const double pad = 3 * sigma;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.translate(centre - QPointF(50 * scale + pad, 50 * scale + pad));
  painter.scale(kGhostDownscale, kGhostDownscale);
  painter.drawImage(QPointF(0, 0), ghost);
  painter.restore();
}

}  // namespace

void MenuBackdropPainter::paintFrame(QPainter& painter, QSizeF size, double phase) {
  const double w = size.width();
  const double h = size.height();
  if (!(w > 0) || !(h > 0)) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setClipRect(QRectF(0, 0, w, h), Qt::IntersectClip);
  const double a = phase - 0.5;
  const double s = std::min(w, h);

  const double side = 1.9 * s;
  const QPointF middle(w / 2, h / 2);
  const QPointF centre = middle + QPointF(0.02 * a, 0.07 * a - 0.12) * (side / 2);
  QRadialGradient ground(centre, (0.03 * a + 1.05) * side);
  ground.setColorAt(0.0, QColor::fromRgba(0xFF14181E));
  ground.setColorAt(0.55, QColor::fromRgba(0xFF0A0C0F));
  ground.setColorAt(1.0, QColor::fromRgba(0xFF070809));
  ground.setSpread(QGradient::PadSpread);
  painter.fillRect(QRectF(0, 0, w, h), ground);

  drawGhostSuit(painter, QPointF(w * (1.02 + 0.018 * a), h * (0.88 + 0.012 * a)), Suit::s, 42, 0.04,
                3.4 * s / 100);
  drawGhostSuit(painter, QPointF(w * (-0.08 - 0.014 * a), h * (0.14 - 0.01 * a)), Suit::h, 38, 0.035,
                3.0 * s / 100);
  painter.restore();
}

MenuBackdrop::MenuBackdrop(bool watermark, QWidget* parent, FrameClock* clock)
    : QWidget(parent), watermark_(watermark), clock_(clock) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  connect(MotionPolicy::instance(), &MotionPolicy::changed, this, [this] {
    startOrStop();
    update();
  });
}

double MenuBackdrop::phase() const {
  if (MotionPolicy::animationsOff() || drift_ == nullptr) return kStillPhase;
  return drift_->value();
}

void MenuBackdrop::setWatermark(bool watermark) {
  if (watermark_ == watermark) return;
  watermark_ = watermark;
  update();
}

void MenuBackdrop::paint(QPainter& painter, QSizeF size, double phase, bool watermark) {
  MenuBackdropPainter(phase).paint(painter, size);
  if (watermark) {
    const double side = BrandSpadeWatermark::kSize;
    // Alignment (0.85, -0.55): -1 puts the box at the start, 1 at the end.
    const QPointF topLeft((size.width() - side) / 2 * (1 + 0.85), (size.height() - side) / 2 * (1 - 0.55));
    BrandSpadeWatermark::paint(painter, QRectF(topLeft, QSizeF(side, side)));
  }
}

void MenuBackdrop::startOrStop() {
  const bool run = isVisible() && !MotionPolicy::animationsOff();
  if (!run) {
    if (drift_ != nullptr) drift_->stop();
    return;
  }
  if (drift_ == nullptr) {
    drift_ = new AnimationController(kDriftMs, this, clock_);
    connect(drift_, &AnimationController::valueChanged, this, [this] {
      if (paintedPhase(phase()) != lastPainted_) update();
    });
  }
  if (!drift_->isAnimating()) drift_->repeat(true);
}

void MenuBackdrop::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  startOrStop();
}

void MenuBackdrop::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  kept_ = QImage();
  startOrStop();
}

double MenuBackdrop::paintedPhase(double phase) { return std::round(phase * kPhaseSteps) / kPhaseSteps; }

void MenuBackdrop::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  lastPainted_ = paintedPhase(phase());
  // The painted phase changes a few times a second while everything above
  // the backdrop may repaint every frame: the frame of one phase is painted
  // once, at the device's pixels, and copied until the phase moves on. Where
  // the widget does not lie on whole device pixels (or is turned), it paints
  // directly.
  const QTransform device = painter.deviceTransform();
  const double scale = device.m11();
  const QSize pixels(static_cast<int>(std::lround(width() * scale)), static_cast<int>(std::lround(height() * scale)));
  const bool whole = device.type() <= QTransform::TxScale && scale > 0 && device.m22() == scale &&
                     device.dx() == std::round(device.dx()) && device.dy() == std::round(device.dy()) &&
                     std::abs(pixels.width() - width() * scale) < 1e-6 &&
                     std::abs(pixels.height() - height() * scale) < 1e-6 && !pixels.isEmpty() &&
                     painter.opacity() >= 1 && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
  if (!whole) {
    kept_ = QImage();
    paint(painter, QSizeF(size()), lastPainted_, watermark_);
    return;
  }
  if (kept_.size() != pixels || keptScale_ != scale || keptPhase_ != lastPainted_ || keptWatermark_ != watermark_) {
    // Opaque everywhere (the ground fills the whole frame), so the copy is a
    // plain one; the next phase is painted over the same pixels.
    if (kept_.size() != pixels || keptScale_ != scale) {
      kept_ = QImage(pixels, QImage::Format_RGB32);
      kept_.setDevicePixelRatio(scale);
    }
    QPainter frame(&kept_);
    paint(frame, QSizeF(size()), lastPainted_, watermark_);
    keptScale_ = scale;
    keptPhase_ = lastPainted_;
    keptWatermark_ = watermark_;
  }
  painter.drawImage(QPointF(0, 0), kept_);
}

}  // namespace zolv
