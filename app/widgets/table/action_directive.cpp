/*
 * Measures and paints the instruction pill and the pulsing halo ring, each through static
 * functions that need no widget plus a thin TableItem widget that calls them. For the pill,
 * wrapLines breaks the text for the width left after padding and bar, sizeFor measures those
 * lines, and paint recomputes both and draws at the origin. The widget recomputes its box on every
 * text or width change. The ring keeps its child inside a margin as wide as the largest halo, and
 * starts a repeating pulse the first time it is shown.
 */
#include "widgets/table/action_directive.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

#include "widgets/paint/theme.h"
#include "widgets/paint/animation_controller.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/kit_fonts.h"

namespace zolv {

namespace {

constexpr double kPulseMs = 1200;
constexpr double kRingRadius = 12;
// The halo is drawn at one of this many pulse steps, so after one cycle
// every blurred shadow is in the blur cache.
constexpr int kPulseSteps = 16;

fonts::TextStyle directiveStyle() {
  const DirectiveMetrics& m = ActionDirective::metrics();
  fonts::TextStyle style;
  style.size = m.textSize;
  style.weight = m.textWeight;
  style.lineHeight = m.lineHeight;
  return style;
}

// Width left for text: with the default metrics and a maxWidth of 320 this is 320 - 32 - 4 - 10 =
// 274. It is never less than 1, so a tiny width still yields lines.
double textWidthFor(double maxWidth) {
  const DirectiveMetrics& m = ActionDirective::metrics();
  return std::max(1.0, maxWidth - 2 * m.paddingX - m.barWidth - m.barGap);
}

QRgb pink() { return palette::accentPink; }

}  // namespace

// --- ActionDirective ------------------------------------------------------------

const DirectiveMetrics& ActionDirective::metrics() {
  static const DirectiveMetrics m;
  return m;
}

QStringList ActionDirective::wrapLines(const QString& text, double textWidth) {
  const fonts::TextStyle style = directiveStyle();
  auto fits = [&](const QString& s) { return fonts::measure(s, style).width <= textWidth; };
  QStringList lines;
  QString line;
  for (const QString& word : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    if (fits(joined)) {
      line = joined;
      continue;
    }
    if (!line.isEmpty()) lines.push_back(line);
    line = word;
    // A word wider than the line is broken between characters.
    while (!fits(line) && line.size() > 1) {
      qsizetype cut = line.size() - 1;
      while (cut > 1 && !fits(line.left(cut))) --cut;
      // A cut just after a high surrogate would split a surrogate pair, so the cut steps back one
      // character.
      if (line.at(cut - 1).isHighSurrogate() && cut > 1) --cut;
      lines.push_back(line.left(cut));
      line = line.mid(cut);
    }
  }
  if (!line.isEmpty()) lines.push_back(line);
  return lines;
}

QSizeF ActionDirective::sizeFor(const QString& text, double maxWidth) {
  const DirectiveMetrics& m = metrics();
  const fonts::TextStyle style = directiveStyle();
  const QStringList lines = wrapLines(text, textWidthFor(maxWidth));
  double widest = 0;
  for (const QString& line : lines) widest = std::max(widest, fonts::measure(line, style).width);
  const double lineBox = style.size * style.lineHeight;
  // An empty line list still reserves one line's height. With the defaults a line box is 14 x 1.3
  // = 18.2, so empty text gives a 46 x 39 pill.
  const double textHeight = std::max<double>(1, static_cast<double>(lines.size())) * lineBox;
  return QSizeF(std::ceil(2 * m.paddingX + m.barWidth + m.barGap + widest),
                std::ceil(2 * m.paddingY + std::max(textHeight, m.barHeight)));
}

void ActionDirective::paint(QPainter& painter, const QString& text, double maxWidth) {
  const DirectiveMetrics& m = metrics();
  const fonts::TextStyle style = directiveStyle();
  const QSizeF size = sizeFor(text, maxWidth);
  const QStringList lines = wrapLines(text, textWidthFor(maxWidth));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath pill;
  // The radius is capped at half the height, so a short pill gets fully round ends; for the
  // 39-pixel one-line pill this is 19.5.
  const double radius = std::min(m.cornerRadius, size.height() / 2);
  pill.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
  painter.fillPath(pill, withAlpha(palette::surface, m.fillAlpha));
  painter.strokePath(pill, QPen(withAlpha(0xFFFFFFFF, 0.08), 1));

  const QRectF bar(m.paddingX, (size.height() - m.barHeight) / 2, m.barWidth, m.barHeight);
  QPainterPath barPath;
  barPath.addRoundedRect(bar, m.barWidth / 2, m.barWidth / 2);
  blur::fillBlurredPath(painter, barPath, withAlpha(pink(), 0.8), blur::radiusToSigma(m.barGlowRadius));
  painter.fillPath(barPath, QColor::fromRgba(pink()));

  const double textLeft = m.paddingX + m.barWidth + m.barGap;
  const double textWidth = size.width() - textLeft - m.paddingX;
  const double lineBox = style.size * style.lineHeight;
  double y = (size.height() - lineBox * static_cast<double>(lines.size())) / 2;
  for (const QString& line : lines) {
    const double w = fonts::measure(line, style).width;
    fonts::paint(painter, line, style, QPointF(textLeft + (textWidth - w) / 2, y),
                 QColor::fromRgba(palette::textPrimary));
    y += lineBox;
  }
  painter.restore();
}

ActionDirective::ActionDirective(QString text, double maxWidth, QWidget* parent)
    : TableItem(parent), text_(std::move(text)), maxWidth_(maxWidth) {
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  relayout();
}

void ActionDirective::setText(QString text) {
  text_ = std::move(text);
  relayout();
}

void ActionDirective::setMaxWidth(double maxWidth) {
  maxWidth_ = maxWidth;
  relayout();
}

void ActionDirective::relayout() {
  // The box gets an overflow of the glow radius on each side so the bar's glow has room; update()
  // then repaints at the new size.
  setBox(sizeFor(text_, maxWidth_), uniformOverflow(metrics().barGlowRadius));
  update();
}

void ActionDirective::paintItem(QPainter& painter) { paint(painter, text_, maxWidth_); }

// --- TargetPulseRing ------------------------------------------------------------

namespace {

blur::BoxShadow outerHalo(double p) {
  // From p = 0 to p = 1 the outer halo goes from half to full pink alpha and from 8 to 12 pixels
  // up, and its two sizes grow from 14 and 2 to 24 and 5.5.
  return blur::BoxShadow{withAlpha(pink(), 0.5 + 0.5 * p), QPointF(0, -8 - 4 * p), 14 + 10 * p, 2 + 3.5 * p};
}

// The inner halo is centred, and its alpha and second size are 0.45 times the outer halo's.
blur::BoxShadow innerHalo(double p) {
  return blur::BoxShadow{withAlpha(pink(), 0.45 * (0.5 + 0.5 * p)), QPointF(0, 0), 8 + 5 * p,
                         0.45 * (2 + 3.5 * p)};
}

}  // namespace

void TargetPulseRing::paint(QPainter& painter, const QRectF& box, double p) {
  blur::paintBoxShadows(painter, box, kRingRadius, {outerHalo(p), innerHalo(p)});
}

// Measured at p = 1, where every halo number is largest, so the margin holds the whole pulse.
double TargetPulseRing::reach() { return std::max(blur::shadowReach(outerHalo(1)), blur::shadowReach(innerHalo(1))); }

TargetPulseRing::TargetPulseRing(QWidget* child, QWidget* parent, FrameClock* frames)
    : TableItem(parent), child_(child), frames_(frames) {
  if (child_ != nullptr) {
    child_->setParent(this);
    child_->installEventFilter(this);
  }
  relayout();
}

TargetPulseRing::~TargetPulseRing() = default;

double TargetPulseRing::pulseValue() const { return ctrl_ == nullptr ? 0.0 : steppedPulse(ctrl_->value()); }

// Example: an eased value of 0.5 becomes round(0.5 x 15) / 15 = 8/15, about 0.533. Every result is
// one of the 16 values k/15.
double TargetPulseRing::steppedPulse(double linear) {
  return std::round(std::clamp(curves::easeInOut().valueForProgress(linear), 0.0, 1.0) * (kPulseSteps - 1)) /
         (kPulseSteps - 1);
}

void TargetPulseRing::paintItem(QPainter& painter) {
  paint(painter, QRectF(QPointF(0, 0), boxSize()), pulseValue());
}

void TargetPulseRing::showEvent(QShowEvent* event) {
  TableItem::showEvent(event);
  // The controller is made on the first show only and set to repeat; each value change repaints
  // the ring.
  if (ctrl_ == nullptr) {
    ctrl_ = new AnimationController(kPulseMs, this, frames_);
    connect(ctrl_, &AnimationController::valueChanged, this, [this] { update(); });
    ctrl_->repeat(true);
  }
}

bool TargetPulseRing::eventFilter(QObject* watched, QEvent* event) {
  if (watched == child_ && event->type() == QEvent::Resize) relayout();
  return TableItem::eventFilter(watched, event);
}

void TargetPulseRing::relayout() {
  // With no child, or once the QPointer has cleared because the child was destroyed, the box is
  // empty and only the halo margin remains.
  const QSizeF box = child_ != nullptr ? QSizeF(child_->size()) : QSizeF(0, 0);
  setBox(box, uniformOverflow(reach()));
  if (child_ != nullptr) child_->move(overflow().left(), overflow().top());
}

}  // namespace zolv
