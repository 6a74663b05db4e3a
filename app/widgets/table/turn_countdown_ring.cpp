/*
 * Drives and paints the turn clock ring. sync reads the injected epoch clock and sets the
 * AnimationController to the remaining share. It then reverses the controller toward 0 over a
 * duration chosen so it reaches 0 at the expiry. Each controller tick repaints and emits
 * fractionChanged. setTurn calls sync only when a value changes, and paintItem draws the
 * controller's current value through the static paint.
 */
#include "widgets/table/turn_countdown_ring.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "widgets/paint/animation_controller.h"

namespace zolv {

namespace {

// max(expiresAt - now, 0), saturated instead of overflowing for any pair of
// 64-bit times.
std::int64_t remainingMs(std::int64_t expiresAt, std::int64_t now) {
  // This also covers an expired or exactly-due turn, so the subtraction below runs only when
  // expiresAt is later than now.
  if (expiresAt <= now) return 0;
  std::int64_t remaining = 0;
  // The GCC/Clang builtin returns true when the difference does not fit, for example when
  // expiresAt is near the maximum and now is negative.
  if (__builtin_sub_overflow(expiresAt, now, &remaining)) return std::numeric_limits<std::int64_t>::max();
  return remaining;
}

}  // namespace

TurnCountdownRing::TurnCountdownRing(double size, QWidget* parent, EpochClock clock, FrameClock* frames)
    : TableItem(parent), size_(size), clock_(std::move(clock)) {
  // An empty clock falls back to the system's epoch milliseconds.
  if (!clock_) clock_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
  // The clock is information, not decoration: it runs even with animations off.
  controller_ = new AnimationController(1, this, frames, AnimationBehavior::preserve);
  connect(controller_, &AnimationController::valueChanged, this, [this](double value) {
    update();
    Q_EMIT fractionChanged(value);
  });
  setBox(QSizeF(size_, size_), uniformOverflow(1));
  // Mouse events pass through the ring to the widgets beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  sync();
}

TurnCountdownRing::~TurnCountdownRing() = default;

void TurnCountdownRing::setTurn(std::optional<std::int64_t> expiresAt, std::optional<std::int64_t> durationMs) {
  // Repeating the same turn leaves a running countdown alone instead of re-reading the clock.
  if (expiresAt == expiresAt_ && durationMs == durationMs_) return;
  expiresAt_ = expiresAt;
  durationMs_ = durationMs;
  sync();
}

void TurnCountdownRing::setStyle(const TurnRingStyle& style) {
  style_ = style;
  update();
}

void TurnCountdownRing::setRingSize(double size) {
  size_ = size;
  setBox(QSizeF(size_, size_), uniformOverflow(1));
  update();
}

double TurnCountdownRing::fraction() const { return controller_->value(); }

double TurnCountdownRing::remainingFraction(std::int64_t expiresAt, std::int64_t durationMs, std::int64_t nowMs) {
  const double remaining = static_cast<double>(remainingMs(expiresAt, nowMs));
  // The floor of 1 ms avoids dividing by zero; a zero or negative duration with time left clamps
  // to a full ring. 15000 ms left of 30000 gives 0.5.
  return std::clamp(remaining / static_cast<double>(std::max<std::int64_t>(durationMs, 1)), 0.0, 1.0);
}

void TurnCountdownRing::sync() {
  // Stopping first keeps an earlier run-down, with its old duration, from carrying on.
  controller_->stop();
  if (!expiresAt_ || !durationMs_) {
    // Without both an expiry and a duration, the ring shows empty.
    controller_->setValue(0);
    return;
  }
  const std::int64_t now = clock_();
  const std::int64_t remaining = remainingMs(*expiresAt_, now);
  const double fraction = remainingFraction(*expiresAt_, *durationMs_, now);
  controller_->setValue(fraction);
  // With 15000 of 30000 ms left, the fraction is 0.5 and the duration becomes 30000, so 0.5 → 0
  // takes 15000 ms. With 40000 ms left of a 30000 ms turn, the fraction clamps to 1 and the
  // duration becomes 40000.
  if (remaining > 0 && fraction > 0) {
    // Running down from `fraction` takes that share of the duration, so the
    // duration is chosen to make the run last exactly `remaining`.
    controller_->setDurationMs(static_cast<double>(remaining) / fraction);
    controller_->reverse();
  }
}

void TurnCountdownRing::paint(QPainter& painter, double size, double fraction, const TurnRingStyle& style) {
  // The radius leaves 1 px at each side for the default stroke of 2; a size of 2 or less draws
  // nothing.
  const double r = (size - 2) / 2;
  if (r <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF circle(size / 2 - r, size / 2 - r, 2 * r, 2 * r);
  // A fully transparent track is skipped.
  if (style.trackColor.alpha() > 0) {
    painter.setPen(QPen(style.trackColor, style.strokeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
  }
  if (fraction > 0) {
    QPen pen(style.color, style.strokeWidth, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath arc;
    // In Qt, 90° is twelve o'clock.
    arc.arcMoveTo(circle, 90);
    // Qt's angles run counter-clockwise: a negative sweep is clockwise.
    arc.arcTo(circle, 90, -std::min(fraction, 1.0) * 360);
    painter.drawPath(arc);
  }
  painter.restore();
}

void TurnCountdownRing::paintItem(QPainter& painter) { paint(painter, size_, fraction(), style_); }

}  // namespace zolv
