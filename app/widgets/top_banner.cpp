/*
 * Builds the light message strip. TopBanner lays one child widget inside fixed padding plus an
 * extra bottom band where its painted shadow falls. TopToastBanner fills that child with a
 * centred, wrapping plain-text label. The static paint draws the same surface onto any painter at
 * a given size.
 */
#include "widgets/top_banner.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "widgets/blur_effects.h"
#include "widgets/kit_fonts.h"

namespace zolv {

namespace {

// Elevation 2: a short, soft shadow under the strip.
const blur::BoxShadow kShadow{QColor::fromRgbF(0, 0, 0, 0.54 * 0.45), QPointF(0, 2), 6, 0};
constexpr int kShadowRoom = 6;

}  // namespace

TopBanner::TopBanner(QWidget* child, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  // The extra kShadowRoom at the bottom keeps the child clear of the band where paint draws the
  // shadow.
  const QMargins margins = kPadding + QMargins(0, 0, 0, kShadowRoom);
  layout->setContentsMargins(margins);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setChild(child);
}

void TopBanner::setChild(QWidget* child) {
  if (child_ == child) return;
  // The old child is removed with deleteLater rather than deleted at once, so a swap started from
  // that child's own event handling is allowed; passing the current child again does nothing.
  if (child_ != nullptr) child_->deleteLater();
  child_ = child;
  if (child_ != nullptr) layout()->addWidget(child_);
}

void TopBanner::paint(QPainter& painter, QSizeF size) {
  // The surface stops kShadowRoom short of the bottom edge: a 60-high widget gets a 54-high
  // surface and 6 pixels for the shadow.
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

// Built with no child, because the label is created only after the base constructor has run, and
// is then handed in through setChild.
TopToastBanner::TopToastBanner(const QString& text, QWidget* parent) : TopBanner(nullptr, parent) {
  label_ = new QLabel;
  // Plain text keeps markup-like characters in a message from being rendered as rich text.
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

void TopToastBanner::setText(const QString& text) { label_->setText(text); }

QString TopToastBanner::text() const { return label_->text(); }

}  // namespace zolv
