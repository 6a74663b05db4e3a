/*
 * A padded strip on a soft shadow that holds one child widget and fades that child in whenever its
 * content changes. change_ runs from 0 to 1 over kChangeMs. Each tick calls applyChange, which
 * puts an opacity effect on the child while the change runs and removes it at rest. TopToastBanner
 * is a banner whose child is a centred plain-text label.
 */
#include "widgets/table/top_banner.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "widgets/paint/animation_controller.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/kit_fonts.h"
#include <algorithm>

namespace zolv {

namespace {

// Elevation 2: a short, soft shadow under the strip.
const blur::BoxShadow kShadow{QColor::fromRgbF(0, 0, 0, 0.54 * 0.45), QPointF(0, 2), 6, 0};
// This bottom margin keeps the shadow's 2 px offset and 6 px blur inside the widget; paint leaves
// it out of the surface.
constexpr int kShadowRoom = 6;

}  // namespace

TopBanner::TopBanner(QWidget* child, QWidget* parent, FrameClock* clock)
    : QWidget(parent), change_(new AnimationController(kChangeMs, this, clock)) {
  // The banner starts at rest, so no fade effect exists before the first change.
  change_->setValue(1);
  connect(change_, &AnimationController::valueChanged, this, &TopBanner::applyChange);
  auto* layout = new QVBoxLayout(this);
  const QMargins margins = kPadding + QMargins(0, 0, 0, kShadowRoom);
  layout->setContentsMargins(margins);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setChild(child);
}

void TopBanner::setChild(QWidget* child) {
  if (child_ == child) return;
  // The old child is deleted later, not at once. fade_ is dropped because its effect belonged to
  // that child.
  if (child_ != nullptr) child_->deleteLater();
  child_ = child;
  fade_ = nullptr;
  if (child_ != nullptr) layout()->addWidget(child_);
  contentChanged();
}

void TopBanner::contentChanged() {
  // A hidden banner shows new content at full opacity at once; a visible one restarts the fade
  // from 0.
  if (!isVisible()) {
    change_->setValue(1);
    applyChange();
    return;
  }
  change_->forward(0);
  applyChange();
}

double TopBanner::changeProgress() const { return change_->value(); }

// The content's opacity follows the change; at rest it carries no effect.
void TopBanner::applyChange() {
  if (child_ == nullptr) return;
  const double t = change_->value(curves::easeOut());
  if (change_->value() >= 1) {
    if (fade_ != nullptr) child_->setGraphicsEffect(nullptr);  // deletes the effect
    fade_ = nullptr;
    return;
  }
  if (fade_ == nullptr) {
    fade_ = new QGraphicsOpacityEffect(child_);
    child_->setGraphicsEffect(fade_);
  }
  fade_->setOpacity(std::clamp(t, 0.0, 1.0));
}

void TopBanner::paint(QPainter& painter, QSizeF size) {
  // The surface stops kShadowRoom above the bottom, leaving that strip for the shadow painted
  // under it.
  const QRectF surface(0, 0, size.width(), size.height() - kShadowRoom);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  blur::paintBoxShadow(painter, surface, 0, kShadow);
  painter.fillRect(surface, QColor::fromRgba(kSurface));
  painter.restore();
}

void TopBanner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, size());
}

TopToastBanner::TopToastBanner(const QString& text, QWidget* parent, FrameClock* clock)
    : TopBanner(nullptr, parent, clock) {
  // The label has no parent until setChild puts it in the banner's layout.
  label_ = new QLabel;
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  label_->setFont(fonts::font(14, 700));
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgba(kText));
  label_->setPalette(palette);
  setChild(label_);
  setText(text);
}

void TopToastBanner::setText(const QString& text) {
  // An unchanged text returns early, so repeating a toast does not fade it in again.
  if (label_->text() == text) return;
  label_->setText(text);
  contentChanged();
}

QString TopToastBanner::text() const { return label_->text(); }

}  // namespace zolv
