/*
 * Builds plain-text chrome labels and two self-painting controls, an on/off switch and a turning
 * spinner, each of which draws through a static paint fed only by explicit state. The switch keeps
 * its shown value in on_ and drives an animation controller whose value is the knob position.
 * Clicks and keys only call the callback, so the switch moves only when the owner calls setOn. The
 * spinner starts its repeating controller when shown and stops it when hidden, and it repaints on
 * every value change.
 */
#include "widgets/chrome/chrome_controls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "widgets/paint/theme.h"
#include "widgets/paint/animation_controller.h"
#include "widgets/paint/kit_fonts.h"

namespace zolv {

namespace {

constexpr double kKnobInset = 3;
constexpr QRgb kTrackOff = 0xFF3A3F4A;
constexpr QRgb kKnob = 0xFFF7F3EA;
constexpr double kSpinnerTurnMs = 1000;

// Linear blend of each float RGBA channel: t 0 gives a, t 1 gives b, and t 0.5 lands half-way. t
// is not clamped here, so paint clamps it before calling.
QColor mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                          static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

}  // namespace

QLabel* chromeLabel(const QString& text, int pixelSize, int weight, QRgb colour, QWidget* parent) {
  auto* label = new QLabel(parent);
  // The format is set before the text, so any markup in `text` is shown literally instead of being
  // parsed.
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setWordWrap(true);
  label->setFont(fonts::font(pixelSize, weight));
  setLabelColour(label, QColor::fromRgba(colour));
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

QLabel* alignedChromeLabel(const QString& text, int pixelSize, int weight, QRgb colour, QWidget* parent,
                           Qt::Alignment alignment) {
  QLabel* label = chromeLabel(text, pixelSize, weight, colour, parent);
  label->setAlignment(alignment);
  return label;
}

void setLabelColour(QLabel* label, const QColor& colour) {
  // Works on a copy of the label's palette, so only the two text roles change and every other role
  // is kept.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::Text, colour);
  label->setPalette(palette);
}

ChromeSwitch::ChromeSwitch(bool on, std::function<void(bool)> onToggled, QWidget* parent, FrameClock* clock)
    : QWidget(parent), on_(on), onToggled_(std::move(onToggled)) {
  setFixedSize(static_cast<int>(kWidth), static_cast<int>(kHeight));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // The accessible description mirrors on_ and is updated again in setOn.
  setAccessibleDescription(on_ ? QStringLiteral("on") : QStringLiteral("off"));
  slide_ = new AnimationController(kSlideMs, this, clock);
  // Jumps straight to the end value without animating, so a switch built as on starts with the
  // knob at the right.
  slide_->setValue(on_ ? 1 : 0);
  connect(slide_, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

void ChromeSwitch::setOn(bool on) {
  // Returns early on an unchanged value, so a repeated setOn neither restarts the slide nor
  // repaints.
  if (on == on_) return;
  on_ = on;
  setAccessibleDescription(on_ ? QStringLiteral("on") : QStringLiteral("off"));
  if (on_) {
    slide_->forward();
  } else {
    slide_->reverse();
  }
  update();
}

void ChromeSwitch::toggle() {
  // Leaves on_ untouched, and with no callback a click does nothing.
  if (onToggled_) onToggled_(!on_);
}

double ChromeSwitch::position() const { return slide_->value(); }

void ChromeSwitch::paint(QPainter& painter, QSizeF size, double position, bool enabled) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Multiplies the opacity the painter already has, so a disabled switch inside a faded parent
  // fades further.
  painter.setOpacity(painter.opacity() * (enabled ? 1.0 : 0.45));
  const double t = std::clamp(position, 0.0, 1.0);
  const QRectF track(0, 0, size.width(), size.height());
  const double radius = size.height() / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(mix(QColor::fromRgba(kTrackOff), QColor::fromRgba(palette::accent), t));
  painter.drawRoundedRect(track, radius, radius);
  // At 44 x 26 the knob is 26 - 6 = 20 across, and x runs from 3 (off) to 3 + (44 - 20 - 6) = 21
  // (on), leaving 3 px at each end.
  const double knob = size.height() - 2 * kKnobInset;
  const double x = kKnobInset + (size.width() - knob - 2 * kKnobInset) * t;
  // A 25 % black copy drawn 1 px lower and first, so the knob covers all of it except a shadow at
  // the bottom edge.
  painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.25));
  painter.drawEllipse(QRectF(x, kKnobInset + 1, knob, knob));
  painter.setBrush(QColor::fromRgba(kKnob));
  painter.drawEllipse(QRectF(x, kKnobInset, knob, knob));
  painter.restore();
}

void ChromeSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, size(), position(), isEnabled());
}

void ChromeSwitch::mouseReleaseEvent(QMouseEvent* event) {
  // Acts on release and only inside the widget, so pressing and dragging off the switch cancels
  // the toggle.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) toggle();
}

void ChromeSwitch::keyPressEvent(QKeyEvent* event) {
  // Space, Return and Enter toggle; any other key goes to the base class.
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    toggle();
    return;
  }
  QWidget::keyPressEvent(event);
}

ProgressSpinner::ProgressSpinner(double size, QColor colour, QWidget* parent, FrameClock* clock)
    : QWidget(parent), size_(size), colour_(std::move(colour)) {
  // Lets clicks pass through to whatever lies under the spinner.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(static_cast<int>(size), static_cast<int>(size));
  // A spinner tells that something is going on, so it turns even with
  // animations off.
  turn_ = new AnimationController(kSpinnerTurnMs, this, clock, AnimationBehavior::preserve);
  connect(turn_, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

void ProgressSpinner::paint(QPainter& painter, double size, double turn, const QColor& colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The stroke is a tenth of the size but at least 2: size 24 gives 2.4, and size 16 gives 2.
  const double stroke = std::max(2.0, size / 10);
  painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  // Insets the arc's box by half the stroke, so the full pen width stays inside the widget.
  const QRectF box(stroke / 2, stroke / 2, size - stroke, size - stroke);
  // Qt arc angles are in 1/16 degree and positive means counter-clockwise, so a negative start
  // makes the arc turn clockwise as `turn` grows. For example, turn 0.25 starts at -1440 (-90
  // degrees), with a span of 270 degrees.
  painter.drawArc(box, static_cast<int>(-turn * 360 * 16), 270 * 16);
  painter.restore();
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, size_, turn_->value(), colour_);
}

// Each show restarts the repeating turn; hideEvent stops the controller while the spinner is
// hidden.
void ProgressSpinner::showEvent(QShowEvent*) { turn_->repeat(false); }

void ProgressSpinner::hideEvent(QHideEvent*) { turn_->stop(); }

}  // namespace zolv
