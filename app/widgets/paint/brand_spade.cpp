/*
 * Paints shapes of a 100-unit box in the brand finish, builds the suit keyframes the morph runs
 * through, and drives three widgets with them. `paintBrandSuitPath` stacks a blurred glow, a
 * radial body gradient, a highlight and a rim under one transform. The keyframes come from
 * `sampleContour`, then `alignContourSamples`, then `normalizeWinding`, so that point i of each
 * shape matches point i of the next. `frameBetween` turns a progress value into a `MorphFrame`,
 * and `paintMorphFrame` draws it as a flat layer under the brand finish. `BrandSpade` paints a
 * kept still layer or, when tapping, a morph followed by a timed return to keyframe 0;
 * `BrandSpadeLoader` switches between the cycling morph and a calm fade as the motion policy
 * changes.
 */
#include "widgets/paint/brand_spade.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QRadialGradient>

#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "widgets/paint/theme.h"
#include "widgets/paint/animation_controller.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/eased_value.h"
#include "widgets/paint/motion_policy.h"
#include "widgets/paint/paint_layers.h"
#include "widgets/paint/suit_paths.h"

namespace zolv {

namespace {

// Multiplies the colour's own alpha, taken as a fraction of 255, by `opacity`: a fully opaque
// colour at opacity 0.38 gets alpha 0.38.
QColor scaled(QRgb color, double opacity) { return withAlpha(color, qAlpha(color) / 255.0 * opacity); }

}  // namespace

void paintBrandSuitPath(QPainter& painter, QPointF center, const QPainterPath& path, double opacity,
                        double size, const BrandFinish& finish) {
  if (opacity <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Order matters: move to the centre, turn about it, then shift and scale the 100-unit box so its
  // middle (50, 50) lands on the centre; at size 40 the scale is 0.4.
  painter.translate(center);
  if (finish.flipY != 0) {
    painter.setWorldTransform(toPaintTransform(perspectiveRotationY(finish.flipY)), true);
  }
  painter.translate(-size / 2, -size / 2);
  painter.scale(size / 100.0, size / 100.0);

  // The glow comes first so the body covers it. Its sigma of 8 is in box units, so at size 50 it
  // blurs by 4 device pixels before any outer transform.
  if (finish.drawGlow) {
    painter.save();
    painter.translate(0, 3);
    blur::fillBlurredPath(painter, path, scaled(palette::accent, 0.38 * opacity), 8.0);
    painter.restore();
  }

  // Centre and radius are in box units; PadSpread keeps the last stop's colour beyond radius 115.
  QRadialGradient body(QPointF(32.5, 22.725), 115);
  body.setColorAt(0.0, scaled(0xFFFF9AC8, opacity));
  body.setColorAt(0.38, scaled(0xFFFF5A9E, opacity));
  body.setColorAt(0.72, scaled(0xFFFF3B7A, opacity));
  body.setColorAt(1.0, scaled(0xFFD81B7A, opacity));
  body.setSpread(QGradient::PadSpread);
  painter.fillPath(path, body);

  QLinearGradient highlight(QPointF(10, 0), QPointF(60, 68.175));
  highlight.setColorAt(0.0, withAlpha(0xFFFFFFFF, opacity / 3.0));
  highlight.setColorAt(1.0, withAlpha(0xFFFFFFFF, 0.0));
  painter.save();
  // SourceAtop keeps the alpha already there, so the white highlight tints only painted pixels and
  // leaves the coverage of anti-aliased edges unchanged.
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  painter.fillPath(path, highlight);
  painter.restore();

  if (finish.drawRim) {
    QPen rim(scaled(0xFF8E1050, 0.35 * opacity), 1.2);
    // Round joins: a mitre at the sharp inner corners where the lobes meet
    // the stem would run up into the body.
    rim.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(path, rim);
  }
  painter.restore();
}

void paintBrandSpade(QPainter& painter, QPointF center, double size, double opacity, bool drawRim,
                     bool drawGlow) {
  paintBrandSuitPath(painter, center, brandSpadePath(), opacity, size, BrandFinish{drawRim, drawGlow, 0});
}

// --- the morph through the suits -----------------------------------------------

namespace brand_morph {

namespace {

// The contours of a path, each as a path of its own.
std::vector<QPainterPath> contoursOf(const QPainterPath& path) {
  // A MoveTo starts a new contour, and a LineTo with no contour yet opens one. A cubic takes its
  // two following data elements and skips them, and a cubic whose data runs past the end is
  // dropped.
  std::vector<QPainterPath> contours;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        contours.emplace_back();
        contours.back().moveTo(e.x, e.y);
        break;
      case QPainterPath::LineToElement:
        if (contours.empty()) contours.emplace_back();
        contours.back().lineTo(e.x, e.y);
        break;
      case QPainterPath::CurveToElement:
        if (contours.empty() || i + 2 >= path.elementCount()) break;
        contours.back().cubicTo(QPointF(e.x, e.y), QPointF(path.elementAt(i + 1).x, path.elementAt(i + 1).y),
                                QPointF(path.elementAt(i + 2).x, path.elementAt(i + 2).y));
        i += 2;
        break;
      case QPainterPath::CurveToDataElement: break;
    }
  }
  return contours;
}

}  // namespace

// Spreads the samples by arc length over all contours together. With lengths 60 and 12 (total 72),
// target j is simply j: samples 0 to 60 fall on the first contour (60 is its end, because the test
// is strict) and 61 to 71 on the second.
std::vector<QPointF> sampleContour(const QPainterPath& path) {
  const std::vector<QPainterPath> contours = contoursOf(path);
  std::vector<double> lengths;
  double total = 0;
  for (const QPainterPath& c : contours) {
    lengths.push_back(c.length());
    total += lengths.back();
  }
  std::vector<QPointF> samples(kLoaderSamples, QPointF(0, 0));
  if (contours.empty() || !(total > 0)) return samples;
  std::size_t k = 0;
  double start = 0;  // arc length where contour k begins
  for (int j = 0; j < kLoaderSamples; ++j) {
    const double target = j * total / kLoaderSamples;
    while (k + 1 < contours.size() && target > start + lengths[k]) {
      start += lengths[k];
      ++k;
    }
    const double within = std::clamp(target - start, 0.0, lengths[k]);
    // A zero-length contour leaves its samples at the origin.
    if (!(lengths[k] > 0)) continue;
    const QPointF p = contours[k].pointAtPercent(contours[k].percentAtLength(within));
    samples[static_cast<std::size_t>(j)] = std::isfinite(p.x()) && std::isfinite(p.y()) ? p : QPointF(0, 0);
  }
  return samples;
}

// Rotates the list so it starts at the smallest y, which is the top on screen. Ties go to the
// smaller x, and strict comparisons keep the first of exact duplicates.
std::vector<QPointF> alignContourSamples(const std::vector<QPointF>& samples) {
  if (samples.empty()) return samples;
  std::size_t top = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const QPointF& p = samples[i];
    const QPointF& best = samples[top];
    if (p.y() < best.y() || (p.y() == best.y() && p.x() < best.x())) top = i;
  }
  std::vector<QPointF> out(samples.begin() + static_cast<std::ptrdiff_t>(top), samples.end());
  out.insert(out.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(top));
  return out;
}

// The shoelace sum is twice the signed area. A negative sum turns [a, b, c, d] into [a, d, c, b],
// keeping the first point so the alignment done just before survives. Fewer than three points come
// back unchanged.
std::vector<QPointF> normalizeWinding(const std::vector<QPointF>& samples) {
  if (samples.size() < 3) return samples;
  double sum = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const QPointF& a = samples[i];
    const QPointF& b = samples[(i + 1) % samples.size()];
    sum += a.x() * b.y() - b.x() * a.y();
  }
  if (sum >= 0) return samples;
  std::vector<QPointF> out{samples.front()};
  out.insert(out.end(), samples.rbegin(), samples.rend() - 1);
  return out;
}

QPainterPath morphedSuitPath(const std::vector<QPointF>& from, const std::vector<QPointF>& to, double t) {
  QPainterPath path;
  if (from.empty()) return path;
  // Only the shorter list's length is used; an empty `from` gives an empty path.
  const std::size_t n = std::min(from.size(), to.size());
  if (n == 0) return path;
  auto at = [&](std::size_t i) { return from[i] + (to[i] - from[i]) * t; };
  path.moveTo(at(0));
  for (std::size_t i = 1; i < n; ++i) path.lineTo(at(i));
  path.closeSubpath();
  return path;
}

// Holds still for the first and last 28 % of a segment. For v = 0.5 the input is (0.5 - 0.28) /
// 0.44 = 0.5, and the symmetric cubic returns 0.5.
double loaderSegmentProgress(double v) {
  const double x = std::clamp(v, 0.0, 1.0);
  if (x <= 0.28) return 0;
  if (x >= 0.72) return 1;
  static const QEasingCurve curve = curves::cubicBezier(0.94, 0.0, 0.06, 1.0);
  return curve.valueForProgress((x - 0.28) / 0.44);
}

}  // namespace brand_morph

namespace {

// Aligning must come before winding, since the reversal keeps the first point. A heart point at
// (50, 0.5) scaled by 0.88 about (50, 50.5) goes to y = 6.5, then 11.5 after dy = 5.
std::vector<QPointF> keyframeSamples(const QPainterPath& path, double scale = 1, double dy = 0) {
  std::vector<QPointF> samples =
      brand_morph::normalizeWinding(brand_morph::alignContourSamples(brand_morph::sampleContour(path)));
  const QPointF c(50, 50.5);
  for (QPointF& p : samples) {
    if (scale != 1) p = c + (p - c) * scale;
    p.ry() += dy;
  }
  return samples;
}

// The same cubic as the loader's, here spread over the whole tap morph with no holds.
const QEasingCurve& morphCurve() {
  static const QEasingCurve curve = curves::cubicBezier(0.94, 0.0, 0.06, 1.0);
  return curve;
}

// `from` and `to` index the keyframes directly, so they must lie in 0..4. The flip makes one full
// turn as p runs from 0 to 1, ending face-on; brand and colour blend linearly with p.
MorphFrame frameBetween(int from, int to, double p) {
  const auto& keys = loaderKeyframes();
  MorphFrame f;
  f.from = from;
  f.to = to;
  f.t = p;
  f.flip = 2 * std::numbers::pi * p;
  f.brand = keys[static_cast<std::size_t>(from)].brand +
            (keys[static_cast<std::size_t>(to)].brand - keys[static_cast<std::size_t>(from)].brand) * p;
  f.color = lerpValue(keys[static_cast<std::size_t>(from)].color, keys[static_cast<std::size_t>(to)].color, p);
  return f;
}

// The same transform as `paintBrandSuitPath`, with one flat fill whose alpha is scaled by
// `opacity`.
void paintFlatSuitPath(QPainter& painter, QPointF centre, const QColor& colour, const QPainterPath& path,
                       double flip, double opacity, double size) {
  if (opacity <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.translate(centre);
  if (flip != 0) painter.setWorldTransform(toPaintTransform(perspectiveRotationY(flip)), true);
  painter.translate(-size / 2, -size / 2);
  painter.scale(size / 100.0, size / 100.0);
  painter.fillPath(path, withAlpha(colour, colour.alphaF() * opacity));
  painter.restore();
}

}  // namespace

// A function-local static, so it is built once on first call. Index 0 must stay the brand spade,
// because the tapping spade returns there and the calm loader shows it.
const std::vector<LoaderKeyframe>& loaderKeyframes() {
  static const std::vector<LoaderKeyframe> keys = {
      {keyframeSamples(brandSpadePath()), QColor::fromRgba(0xFFF2F0EB), 1},
      {keyframeSamples(suitPath(Suit::d)), QColor::fromRgba(0xFFE2574C), 0},
      {keyframeSamples(suitPath(Suit::s)), QColor::fromRgba(0xFFF2F0EB), 0},
      {keyframeSamples(suitPath(Suit::h), 0.88, 5), QColor::fromRgba(0xFFE2574C), 0},
      {keyframeSamples(suitPath(Suit::c)), QColor::fromRgba(0xFFF2F0EB), 0},
  };
  return keys;
}

// The modulo folds cycle 1.0 (b = 5) back to segment 0. For cycle 0.46, b = 2.3, so the frame
// morphs spade to heart at loaderSegmentProgress(0.3), about 0.045 of the curve's input.
MorphFrame loaderFrame(double cycle) {
  const int n = static_cast<int>(loaderKeyframes().size());
  const double b = std::clamp(cycle, 0.0, 1.0) * n;
  const int i = ((static_cast<int>(std::floor(b)) % n) + n) % n;
  const double p = brand_morph::loaderSegmentProgress(b - std::floor(b));
  return frameBetween(i, (i + 1) % n, p);
}

MorphFrame tapCycleFrame(int from, int to, double value) {
  return frameBetween(from, to, morphCurve().valueForProgress(std::clamp(value, 0.0, 1.0)));
}

// Layers that are almost fully faded are skipped. The loader passes a box of 1.56 x size with
// boxFactor 1.56, so the shape is `size` across.
void paintMorphFrame(QPainter& painter, const QRectF& box, const MorphFrame& frame, double boxFactor) {
  const auto& keys = loaderKeyframes();
  const QPointF centre = box.center();
  const double shapeSize = std::min(box.width(), box.height()) / boxFactor;
  const QPainterPath path = brand_morph::morphedSuitPath(keys[static_cast<std::size_t>(frame.from)].samples,
                                                         keys[static_cast<std::size_t>(frame.to)].samples, frame.t);
  if (frame.brand < 0.999) {
    paintFlatSuitPath(painter, centre, frame.color, path, frame.flip, 1 - frame.brand, shapeSize);
  }
  if (frame.brand > 0.001) {
    paintBrandSuitPath(painter, centre, path, frame.brand, shapeSize, BrandFinish{true, true, frame.flip});
  }
}

// --- BrandSpade ------------------------------------------------------------------

BrandSpade::BrandSpade(double size, double opacity, bool breathe, bool drawRim, bool drawGlow, bool tapToCycle,
                       QWidget* parent, FrameClock* clock)
    : TableItem(parent),
      size_(size),
      opacity_(opacity),
      drawRim_(drawRim),
      drawGlow_(drawGlow),
      tapToCycle_(tapToCycle) {
  // Room for the glow (three of its sigmas, moved 3 units down), the breath
  // and the stem below the box.
  setBox(QSizeF(size, size), uniformOverflow(0.3 * size));
  // Tapping needs two controllers: the morph, whose completion runs `morphFinished`, and the wait
  // before returning to keyframe 0.
  if (tapToCycle_) {
    setCursor(Qt::PointingHandCursor);
    morph_ = new AnimationController(kMorphMs, this, clock);
    connect(morph_, &AnimationController::valueChanged, this, [this] { update(); });
    connect(morph_, &AnimationController::statusChanged, this, [this](AnimationStatus status) {
      if (status == AnimationStatus::completed) morphFinished();
    });
    returnTimer_ = new AnimationController(kReturnMs, this, clock, AnimationBehavior::preserve);
    // When the wait ends, `returning_` blocks taps and tells `morphFinished` not to schedule
    // another return after this morph.
    connect(returnTimer_, &AnimationController::statusChanged, this, [this](AnimationStatus status) {
      if (status != AnimationStatus::completed) return;
      returnTimer_->reset();
      returning_ = true;
      animateTo(0);
    });
  } else {
    // A spade that cannot be tapped lets clicks reach the widgets below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // The motion policy is checked only here, so a later change neither adds nor removes the breath.
  if (breathe && !MotionPolicy::animationsOff()) {
    breathing_ = new AnimationController(kBreathMs, this, clock);
    connect(breathing_, &AnimationController::valueChanged, this, [this] { update(); });
    breathing_->repeat(true);
  }
}

BrandSpade::~BrandSpade() = default;

double BrandSpade::breathingScale() const {
  if (breathing_ == nullptr) return 1.0;
  // The breath is drawn at one of 16 steps (a step moves the outline by a
  // tenth of a pixel), like the kit's other animated glows: after one breath
  // every step's glow is made, and glass near the logo finds the same pixels
  // behind it between steps.
  constexpr double kSteps = 15;
  // The eased value is rounded to one of 16 steps: 0.5 gives round(7.5) = 8 and a scale of 1 +
  // 0.025 x 8 / 15, about 1.0133.
  return 1.0 + 0.025 * std::round(breathing_->value(curves::easeInOut()) * kSteps) / kSteps;
}

bool BrandSpade::isMorphing() const { return morph_ != nullptr && morph_->isAnimating(); }

MorphFrame BrandSpade::currentFrame() const {
  // A spade that does not tap has no morph controller and shows its resting keyframe.
  return tapCycleFrame(from_, to_, morph_ != nullptr ? morph_->value() : 0.0);
}

// Taps are ignored during a morph or a return. Resetting the wait makes the 5 s count from the end
// of this morph, and keyframe 4 wraps to 0.
void BrandSpade::tap() {
  if (!tapToCycle_ || isMorphing() || returning_) return;
  returnTimer_->reset();
  animateTo((from_ + 1) % static_cast<int>(loaderKeyframes().size()));
}

void BrandSpade::animateTo(int keyframe) {
  to_ = keyframe;
  // With animations off the shape jumps straight to its target and the finishing steps run at
  // once, so a return is still scheduled.
  if (MotionPolicy::animationsOff()) {
    from_ = keyframe;
    update();
    morphFinished();
    return;
  }
  morph_->forward(0);
}

void BrandSpade::morphFinished() {
  if (morph_->isCompleted()) {
    from_ = to_;
    morph_->reset();
  }
  update();
  // The morph back to the brand spade ends the cycle without scheduling another return.
  if (returning_) {
    returning_ = false;
    return;
  }
  scheduleReturn();
}

void BrandSpade::scheduleReturn() {
  returnTimer_->reset();
  // No wait is needed when the spade already rests on the brand spade.
  if (from_ != 0) returnTimer_->forward(0);
}

void BrandSpade::paint(QPainter& painter, double size, double opacity, bool drawRim, bool drawGlow) {
  paintBrandSpade(painter, QPointF(size / 2, size / 2), size, opacity, drawRim, drawGlow);
}

void BrandSpade::paintItem(QPainter& painter) {
  const double s = breathingScale();
  // Scales about the box centre, so the breath grows the spade evenly on all sides.
  painter.translate(size_ / 2, size_ / 2);
  painter.scale(s, s);
  painter.translate(-size_ / 2, -size_ / 2);
  if (tapToCycle_) {
    paintMorphFrame(painter, QRectF(0, 0, size_, size_), currentFrame(), 1.0);
    return;
  }
  // The still spade (each breathing step) is painted once and kept.
  QByteArray key("brand-spade");
  {
    // The stream's scope ends before the key is used. Size, opacity, rim and glow make the key
    // distinct for each spade look.
    QDataStream out(&key, QIODevice::Append);
    out << size_ << opacity_ << drawRim_ << drawGlow_;
  }
  // The layer reaches half a size past each edge: at size 40 it spans (-20, -20, 80, 80), leaving
  // room for the glow.
  const double reach = size_ * 0.5;
  paintKeptLayer(painter, key, QRectF(-reach, -reach, size_ + 2 * reach, size_ + 2 * reach),
                 [this](QPainter& p) { paint(p, size_, opacity_, drawRim_, drawGlow_); });
}

void BrandSpade::mousePressEvent(QMouseEvent* event) {
  // Accepting the press makes the release come to this widget.
  if (!tapToCycle_ || event->button() != Qt::LeftButton) return TableItem::mousePressEvent(event);
  event->accept();
}

void BrandSpade::mouseReleaseEvent(QMouseEvent* event) {
  if (!tapToCycle_ || event->button() != Qt::LeftButton) return TableItem::mouseReleaseEvent(event);
  event->accept();
  // Releasing outside the widget cancels the tap.
  if (rect().contains(event->position().toPoint())) tap();
}

// --- BrandSpadeLoader ---------------------------------------------------------

BrandSpadeLoader::BrandSpadeLoader(double size, QWidget* parent, FrameClock* clock)
    : QWidget(parent),
      size_(size),
      cycle_(new AnimationController(kCycleMs, this, clock)),
      // The calm fade is the loader's reduced motion itself: it runs whatever the policy.
      calm_(new AnimationController(kCalmFadeMs, this, clock, AnimationBehavior::preserve)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // A size of 40 gives ceil(62.4) = 63 pixels per side.
  const int side = static_cast<int>(std::ceil(kBoxFactor * size));
  setFixedSize(side, side);
  connect(cycle_, &AnimationController::valueChanged, this, [this] { update(); });
  connect(calm_, &AnimationController::valueChanged, this, [this] { update(); });
  connect(MotionPolicy::instance(), &MotionPolicy::changed, this, [this] { followMotionPolicy(); });
  // The first call picks which controller runs from the current policy.
  followMotionPolicy();
}

void BrandSpadeLoader::followMotionPolicy() {
  const bool calm = MotionPolicy::animationsOff();
  // Nothing restarts when the mode is unchanged and its controller is already running; otherwise
  // the other mode's controller is reset before this one starts.
  if (calm == calmShown_ && (calm ? calm_->isAnimating() : cycle_->isAnimating())) return;
  calmShown_ = calm;
  if (calm) {
    cycle_->reset();
    calm_->repeat(true);
  } else {
    calm_->reset();
    cycle_->repeat(false);
  }
  update();
}

double BrandSpadeLoader::cycle() const { return cycle_->value(); }

// Fade 0 gives full opacity and fade 1 gives kCalmLowOpacity, 0.45.
double BrandSpadeLoader::calmOpacityFor(double fade) {
  return 1 - (1 - kCalmLowOpacity) * curves::easeInOut().valueForProgress(std::clamp(fade, 0.0, 1.0));
}

double BrandSpadeLoader::calmOpacity() const { return calmShown_ ? calmOpacityFor(calm_->value()) : 1.0; }

void BrandSpadeLoader::paint(QPainter& painter, double size, double cycle) {
  const double side = kBoxFactor * size;
  paintMorphFrame(painter, QRectF(0, 0, side, side), loaderFrame(cycle), kBoxFactor);
}

void BrandSpadeLoader::paintCalm(QPainter& painter, double size, double opacity) {
  // The finish paints in layers of its own: the still spade is drawn once
  // into a clear picture, which then fades as a whole.
  const double side = kBoxFactor * size;
  const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  // A side of 62.4 at ratio 2 needs ceil(124.8) = 125 pixels. At least one pixel is kept so the
  // image is never empty.
  const int pixels = std::max(1, static_cast<int>(std::ceil(side * ratio)));
  QImage layer(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(ratio);
  layer.fill(Qt::transparent);
  {
    QPainter still(&layer);
    still.setRenderHint(QPainter::Antialiasing, true);
    // Cycle 0 is keyframe 0 with progress 0: the brand spade, face-on, fully in the brand finish.
    paint(still, size, 0);
  }
  painter.save();
  painter.setOpacity(painter.opacity() * std::clamp(opacity, 0.0, 1.0));
  painter.drawImage(QRectF(0, 0, side, side), layer);
  painter.restore();
}

void BrandSpadeLoader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // `calmShown_` is set by `followMotionPolicy`, so the paint follows the policy's last change.
  if (calmShown_) {
    paintCalm(painter, size_, calmOpacity());
    return;
  }
  paint(painter, size_, cycle());
}

BrandSpadeWatermark::BrandSpadeWatermark(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  // The widget is a fixed 220 x 220 square, whatever its parent's size.
  setFixedSize(static_cast<int>(kSize), static_cast<int>(kSize));
}

void BrandSpadeWatermark::paint(QPainter& painter, const QRectF& box) {
  // Using the shorter side keeps the spade square and centred in any box.
  paintBrandSpade(painter, box.center(), std::min(box.width(), box.height()), kOpacity, true, true);
}

void BrandSpadeWatermark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, QRectF(rect()));
}

}  // namespace zolv
