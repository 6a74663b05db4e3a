/*
 * Draws and animates the glowing fill bars of the score displays. A fill's progress becomes an
 * urgency that tints its colour and drives its glow, and barPath builds the bar's outline, caching
 * the costly shapes that have one round end. ScoreTrackFillMotion eases the tint, glow and
 * highlight towards the settledFillLook target, runs the beam controller and emits changed on
 * every step. ScoreTrackFill wraps one motion in a widget that feeds it only while visible and
 * repaints on changed. The static ScoreTrackFill::paint draws shadows, body and clipped beam from
 * any look, so several bars can share one canvas.
 */
#include "widgets/table/score_track_fill.h"

#include <QCache>
#include <QHashFunctions>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "widgets/paint/theme.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/paint/cache_census.h"
#include "widgets/paint/curves.h"

namespace zolv {

namespace {

// A fully urgent fill of ours is mixed all the way into this green, and one of theirs into this
// red.
constexpr QRgb kUrgentGreen = 0xFF3FAF6E;
constexpr QRgb kUrgentRed = 0xFFE2574C;
// Lengths of the eased look change and of one beam sweep, in milliseconds.
constexpr double kLookMs = 480;
constexpr double kBeamMs = 1200;

QColor mixColors(const QColor& a, const QColor& b, double t) { return lerpValue(a, b, std::clamp(t, 0.0, 1.0)); }

// The joined outlines of bars with one round end, by exact box and end.
constexpr int kKeptBarPaths = 64;
// Only outlines with one round end reach the cache, so roundLeft alone tells the two ends apart.
// The box is compared exactly, so a bar shifted by a fraction of a pixel becomes a new entry.
struct BarPathKey {
  double x, y, width, height;
  bool roundLeft;
  bool operator==(const BarPathKey&) const = default;
};
size_t qHash(const BarPathKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.x, key.y, key.width, key.height, key.roundLeft);
}

}  // namespace

double scorePulseIntensity(double progress) {
  // Progress 0.2 maps to x = 0.25 and progress 0.8 to x = 1, so the ease input runs from 0 to 1
  // between them. For example, progress 0.5 gives x = 0.625 and an input of 0.5.
  const double x = std::clamp(progress / 0.8, 0.0, 1.0);
  // The negated test also returns 0 for a NaN progress.
  if (!(x > 0)) return 0;
  return curves::easeIn().valueForProgress(std::clamp((x - 0.25) / 0.75, 0.0, 1.0));
}

QColor scoreUrgencyColor(const QColor& color, bool ours, double progress) {
  const double intensity = scorePulseIntensity(progress);
  if (intensity <= 0) return color;
  return mixColors(color, QColor::fromRgba(ours ? kUrgentGreen : kUrgentRed), intensity);
}

QPainterPath barPath(const QRectF& rect, BarEnds ends) {
  QPainterPath path;
  if (rect.width() <= 0 || rect.height() <= 0) return path;
  // The radius never exceeds half the shorter side, so a bar narrower than it is tall still gives
  // a valid capsule.
  const double r = std::min(rect.height() / 2, rect.width() / 2);
  if (ends.left && ends.right) {
    path.addRoundedRect(rect, r, r);
    return path;
  }
  if (!ends.left && !ends.right) {
    path.addRect(rect);
    return path;
  }
  // One round end: a capsule end joined to a square one. Joining two paths
  // is costly and a panel asks for the same bars every frame, so the joined
  // outlines are kept by their exact box and end.
  static cache_census::CountedCache<BarPathKey, QPainterPath> kept(
      QStringLiteral("score bar outlines"), kKeptBarPaths, cache_census::Unit::pictures);
  const BarPathKey key{rect.x(), rect.y(), rect.width(), rect.height(), ends.left};
  // A hit returns a copy of the kept outline.
  if (const QPainterPath* hit = kept.object(key)) return *hit;
  QPainterPath round;
  round.addRoundedRect(rect, r, r);
  QPainterPath square;
  // The square half covers the end that is not round: the right half when the left end is round,
  // the left half otherwise. Their union therefore squares off exactly one side.
  square.addRect(ends.left ? rect.adjusted(rect.width() / 2, 0, 0, 0) : rect.adjusted(0, 0, -rect.width() / 2, 0));
  const QPainterPath joined = round.united(square).simplified();
  kept.insert(key, new QPainterPath(joined));
  return joined;
}

ScoreTrackFillLook settledFillLook(const QColor& color, double progress, bool highlighted, bool ours) {
  const double intensity = scorePulseIntensity(progress);
  // A highlighted bar glows fully whatever its urgency. Highlight is exactly 0 or 1 here; only the
  // eased motion passes through values in between.
  return ScoreTrackFillLook{scoreUrgencyColor(color, ours, progress), std::max(intensity, highlighted ? 1.0 : 0.0),
                            highlighted ? 1.0 : 0.0};
}

void paintEnergyBeam(QPainter& painter, const QRectF& bar, double phase, double intensity, const QColor& color,
                     bool mirrored) {
  const double w = bar.width();
  // The beam is 42 % of the bar, but never less than 18 px. `travelled` runs from -beam at phase 0
  // (fully off the anchored end) to w at phase 1 (fully past the other end). For w = 100, beam is
  // 42, and phase 0.5 puts its left edge at 29.
  const double beam = std::max(0.42 * w, 18.0);
  const double travelled = phase * (w + beam) - beam;
  // On a mirrored bar the position is reflected, so the sweep runs from the right end leftwards.
  const double left = mirrored ? w - travelled - beam : travelled;
  const QColor core = mixColors(color, Qt::white, 0.72);
  const double x0 = bar.left() + left;
  // The gradient follows the direction of travel, fading to transparent at both ends and peaking
  // in the middle.
  QLinearGradient gradient(QPointF(mirrored ? x0 + beam : x0, 0), QPointF(mirrored ? x0 : x0 + beam, 0));
  gradient.setColorAt(0, withAlpha(color, 0));
  gradient.setColorAt(0.28, withAlpha(core, 0.2 * intensity));
  gradient.setColorAt(0.5, withAlpha(core, 0.7 * intensity));
  gradient.setColorAt(0.72, withAlpha(core, 0.2 * intensity));
  gradient.setColorAt(1, withAlpha(color, 0));
  painter.fillRect(QRectF(x0, bar.top(), beam, bar.height()), gradient);
}

// --- motion -------------------------------------------------------------------

ScoreTrackFillMotion::ScoreTrackFillMotion(QObject* parent, FrameClock* clock)
    : QObject(parent),
      tint_(QColor(Qt::transparent), kLookMs, curves::easeOutCubic(), this, [this] { Q_EMIT changed(); }, clock),
      glow_(0.0, kLookMs, curves::easeOutCubic(), this, [this] { Q_EMIT changed(); }, clock),
      highlight_(0.0, kLookMs, curves::easeOutCubic(), this, [this] { Q_EMIT changed(); }, clock),
      beam_(std::make_unique<AnimationController>(kBeamMs, nullptr, clock)) {
  // The beam controller has no QObject parent, since the unique_ptr owns it, so its steps reach
  // listeners only through this forwarding to changed.
  connect(beam_.get(), &AnimationController::valueChanged, this, [this](double) { Q_EMIT changed(); });
}

ScoreTrackFillMotion::~ScoreTrackFillMotion() = default;

void ScoreTrackFillMotion::setInputs(const QColor& color, double progress, bool highlighted, bool ours) {
  const ScoreTrackFillLook target = settledFillLook(color, progress, highlighted, ours);
  // A fresh bar jumps straight to its look instead of easing up from transparent.
  if (!shown_) {
    tint_.jumpTo(target.tint);
    glow_.jumpTo(target.glow);
    highlight_.jumpTo(target.highlight);
    shown_ = true;
  } else {
    tint_.setTarget(target.tint);
    glow_.setTarget(target.glow);
    highlight_.setTarget(target.highlight);
  }
  syncBeam(progress, highlighted);
}

void ScoreTrackFillMotion::hide() {
  shown_ = false;
  // Stops the beam sweep together with marking the bar as not shown.
  beam_->reset();
}

void ScoreTrackFillMotion::syncBeam(double progress, bool highlighted) {
  if (scorePulseIntensity(progress) <= 0 && !highlighted) {
    // The beam is reset only when it is moving or has been left away from 0.
    if (beam_->value() != 0 || beam_->isAnimating()) beam_->reset();
    return;
  }
  // A sweep that is already running is left alone, so repeated inputs don't restart it part-way
  // through.
  if (!beam_->isAnimating()) {
    beam_->setValue(0);
    beam_->repeat(false);
  }
}

ScoreTrackFillLook ScoreTrackFillMotion::look() const {
  return ScoreTrackFillLook{tint_.value(), glow_.value(), highlight_.value()};
}

bool ScoreTrackFillMotion::beamRunning() const { return beam_->isAnimating(); }
double ScoreTrackFillMotion::beamValue() const { return beam_->value(); }

// --- the bar ------------------------------------------------------------------

ScoreTrackFill::ScoreTrackFill(QWidget* parent, FrameClock* clock) : TableItem(parent), motion_(nullptr, clock) {
  // The bar is decoration, so clicks fall through to whatever lies beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  connect(&motion_, &ScoreTrackFillMotion::changed, this, qOverload<>(&QWidget::update));
  // The overflow leaves room outside the box for the widest glow shadow.
  setBox(QSizeF(120, 8), uniformOverflow(glowReach()));
}

void ScoreTrackFill::setBarSize(QSizeF size) { setBox(size, uniformOverflow(glowReach())); }

void ScoreTrackFill::setInputs(const QColor& color, double progress, bool highlighted, bool mirrored, bool ours,
                               BarEnds ends) {
  color_ = color;
  progress_ = progress;
  highlighted_ = highlighted;
  mirrored_ = mirrored;
  ours_ = ours;
  ends_ = ends;
  // A hidden bar only stores its inputs. showEvent later hands them to the motion, which then
  // jumps to them as it would for a new bar.
  if (isVisible()) motion_.setInputs(color_, progress_, highlighted_, ours_);
  update();
}

void ScoreTrackFill::showEvent(QShowEvent* event) {
  TableItem::showEvent(event);
  motion_.setInputs(color_, progress_, highlighted_, ours_);
}

void ScoreTrackFill::hideEvent(QHideEvent* event) {
  // Hiding the motion first makes the next show jump to its look instead of easing from a stale
  // one.
  motion_.hide();
  TableItem::hideEvent(event);
}

void ScoreTrackFill::paintItem(QPainter& painter) {
  paint(painter, QRectF(QPointF(0, 0), boxSize()), motion_.look(), ends_, mirrored_, motion_.beamValue());
}

// The blur of 16 matches the larger of the two highlight shadows painted below.
double ScoreTrackFill::glowReach() { return blur::shadowReach(blur::BoxShadow{Qt::black, {}, 16, 0}); }

void ScoreTrackFill::paint(QPainter& painter, const QRectF& bar, const ScoreTrackFillLook& look, BarEnds ends,
                           bool mirrored, double beamValue) {
  if (bar.width() <= 0 || bar.height() <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QPainterPath shape = barPath(bar, ends);
  // The shadow radius is 0 for an all-square bar; otherwise it is half the shorter side, as in
  // barPath.
  const double radius = (ends.left || ends.right) ? std::min(bar.height(), bar.width()) / 2 : 0;
  // Shadows of the shape's bounding capsule (a square end differs by a
  // corner that the blur hides).
  const double h = std::clamp(look.highlight, 0.0, 1.0);
  if (h > 0) {
    blur::paintBoxShadows(painter, bar, radius,
                          {blur::BoxShadow{withAlpha(look.tint, 0.75 * h), {}, 10, 0},
                           blur::BoxShadow{withAlpha(look.tint, 0.35 * h), {}, 16, 0}});
  }
  // The soft glow fades out by (1 - h) as the highlight fades in, and is skipped once the
  // highlight is full.
  if (look.glow > 0 && h < 1) {
    blur::paintBoxShadow(painter, bar, radius,
                         blur::BoxShadow{withAlpha(look.tint, 0.22 * look.glow * (1 - h)), {}, 6, 0});
  }
  painter.fillPath(shape, look.tint);
  if (look.glow > 0) {
    // The clip keeps the beam inside the bar's outline; restore below removes it again.
    painter.setClipPath(shape, Qt::IntersectClip);
    // The controller's linear value is eased here, so the sweep slows at both ends.
    paintEnergyBeam(painter, bar, curves::easeInOut().valueForProgress(beamValue), std::clamp(look.glow, 0.0, 1.0),
                    look.tint, mirrored);
  }
  painter.restore();
}

}  // namespace zolv
