/*
 * Lays a child widget out, centred inside fixed padding, and paints a dark blurred ellipse around
 * the widget's box through an overhang underlay holder, so the wash is not limited to the widget's
 * own rectangle. The holder gets a reach and a callback into paintAround, and it sees every event
 * the widget handles. paintAround grows the content box by the spread on each side, and paintWash
 * centres the blurred ellipse in that grown box.
 */
#include "widgets/table/felt_prompt_backdrop.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "widgets/paint/theme.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/paint/overhang_underlay.h"

namespace zolv {

namespace {
constexpr QRgb kWashColour = 0xFF0B0D10;
constexpr double kWashSigma = 67.2;
}  // namespace

FeltPromptBackdrop::FeltPromptBackdrop(QWidget* child, QWidget* parent)
    : QWidget(parent),
      wash_(std::make_unique<OverhangUnderlayHolder>(
          this, kSpread + 3 * kWashSigma, [this](QPainter& p) { paintAround(p, QSizeF(size())); })) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kPadding.toMargins());
  layout->setAlignment(Qt::AlignCenter);
  setChild(child);
}

FeltPromptBackdrop::~FeltPromptBackdrop() = default;

void FeltPromptBackdrop::setChild(QWidget* child) {
  // Replacing a child takes the old one out of the layout and schedules it for deletion, so the
  // backdrop disposes of each child it was given.
  if (child_ != nullptr) {
    layout()->removeWidget(child_);
    child_->deleteLater();
  }
  child_ = child;
  if (child_ != nullptr) layout()->addWidget(child_);
}

QSizeF FeltPromptBackdrop::washRadii(QSizeF box) {
  const double w = box.width();
  const double h = box.height();
  // Each radius is 1.45 times the half-extent less the spread, floored at 1. For a 300 × 200 box:
  // rx = 1.45 × (150 − 96) = 78.3 and ry = 1.45 × (100 − 96) = 5.8. A box narrower than twice the
  // spread still gets a 1.45 px radius.
  const double rx = std::max(1.0, 1.45 * std::clamp(w / 2 - kSpread, 1.0, std::max(1.0, w)));
  const double ry = std::max(1.0, 1.45 * std::clamp(h / 2 - kSpread, 1.0, std::max(1.0, h)));
  return QSizeF(rx, ry);
}

void FeltPromptBackdrop::paintWash(QPainter& painter, QSizeF box) {
  const QSizeF r = washRadii(box);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath ellipse;
  ellipse.addEllipse(QPointF(box.width() / 2, box.height() / 2), r.width(), r.height());
  blur::fillBlurredPath(painter, ellipse, withAlpha(kWashColour, 0.82), kWashSigma);
  painter.restore();
}

void FeltPromptBackdrop::paintAround(QPainter& painter, QSizeF content) {
  painter.save();
  painter.translate(-kSpread, -kSpread);
  paintWash(painter, QSizeF(content.width() + 2 * kSpread, content.height() + 2 * kSpread));
  painter.restore();
}

bool FeltPromptBackdrop::event(QEvent* event) {
  // The widget's own handling runs first and its result is returned; the wash holder then sees the
  // same event.
  const bool handled = QWidget::event(event);
  wash_->onOwnerEvent(event);
  return handled;
}

}  // namespace zolv
