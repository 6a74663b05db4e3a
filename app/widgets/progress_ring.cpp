/*
 * ProgressRing owns an AnimationController with a kCycleMs period. The cycle runs while the widget
 * is shown and stops when it is hidden. Each value change triggers a repaint, and paintEvent
 * passes the current value to the public static paint, which draws the track and the moving arc.
 */
#include "widgets/progress_ring.h"

#include <QPainter>
#include <QPen>

#include <cmath>

#include "widgets/animation_controller.h"

namespace zolv {

ProgressRing::ProgressRing(double diameter, QColor color, QWidget* parent, FrameClock* clock)
    : QWidget(parent), diameter_(diameter), color_(color), cycle_(new AnimationController(kCycleMs, this, clock)) {
  // Mouse events pass through to whatever lies beneath the ring.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // The widget is fixed to the diameter rounded up on both sides.
  setFixedSize(sizeHint());
  connect(cycle_, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

double ProgressRing::cycle() const { return cycle_->value(); }

QSize ProgressRing::sizeHint() const {
  const int side = static_cast<int>(std::ceil(diameter_));
  return {side, side};
}

void ProgressRing::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The cycle runs only while the ring is visible; hideEvent stops it.
  cycle_->repeat(false);
}

void ProgressRing::hideEvent(QHideEvent* event) {
  cycle_->stop();
  QWidget::hideEvent(event);
}

void ProgressRing::paint(QPainter& painter, double diameter, double cycle, const QColor& color, double stroke) {
  // A stroke as thick as the diameter leaves no room for a box, so nothing is drawn.
  if (diameter <= stroke) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The box is inset by half the stroke so the pen stays inside the diameter. A diameter of 20
  // with a stroke of 2 gives (1, 1, 18, 18).
  const QRectF box(stroke / 2, stroke / 2, diameter - stroke, diameter - stroke);
  QColor track = color;
  // The track keeps 18 % of the colour's own alpha.
  track.setAlphaF(color.alphaF() * 0.18);
  painter.setPen(QPen(track, stroke));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(box);
  painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
  // Clockwise from the top: Qt's angles run counter-clockwise in 1/16 degree.
  const double start = 90 - 360 * cycle;
  // A negative span runs clockwise. At cycle 0.25, start is 0° (three o'clock) and the arc sweeps
  // 100° clockwise from there.
  painter.drawArc(box, static_cast<int>(std::lround(start * 16)), static_cast<int>(std::lround(-kArcDegrees * 16)));
  painter.restore();
}

void ProgressRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Uses paint's default stroke of 2.
  paint(painter, diameter_, cycle_->value(), color_);
}

}  // namespace zolv
