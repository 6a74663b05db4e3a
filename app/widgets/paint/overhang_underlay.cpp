/*
 * Paints a sibling widget under its owner, larger by the reach on each side, so drawing can spill
 * past the owner's edges. OverhangUnderlay copies the owner's geometry, visibility and stacking in
 * sync() and moves its painter's origin to the owner's top-left. OverhangUnderlayHolder makes the
 * underlay lazily, once the reach is positive and the owner has a parent, and rebuilds it when the
 * parent changes.
 */
#include "widgets/paint/overhang_underlay.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace zolv {

OverhangUnderlay::OverhangUnderlay(QWidget* owner, double reach, Painter paint)
    : QWidget(owner->parentWidget()), owner_(owner), reach_(reach), paint_(std::move(paint)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
}

OverhangUnderlay* OverhangUnderlay::create(QWidget* owner, double reach, Painter paint) {
  if (owner == nullptr || owner->parentWidget() == nullptr) return nullptr;
  auto* underlay = new OverhangUnderlay(owner, reach, std::move(paint));
  underlay->sync();
  return underlay;
}

bool OverhangUnderlay::followsGeometry(const QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange: return true;
    default: return false;
  }
}

void OverhangUnderlay::sync() {
  if (owner_ == nullptr) return;
  // Rounded up so a fractional reach still fits: a reach of 2.3 grows the box by 3 pixels on each
  // side.
  const int r = static_cast<int>(std::ceil(reach_));
  setGeometry(owner_->geometry().adjusted(-r, -r, r, r));
  setVisible(owner_->isVisible());
  stackUnder(owner_);
  update();
}

void OverhangUnderlay::paintEvent(QPaintEvent*) {
  if (owner_ == nullptr || !paint_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Owner at (10,10) with r = 3 puts this widget at (7,7); translating by (3,3) puts the owner's
  // corner at the origin.
  painter.translate(owner_->geometry().topLeft() - geometry().topLeft());
  paint_(painter);
}

OverhangUnderlayHolder::OverhangUnderlayHolder(QWidget* owner, double reach, OverhangUnderlay::Painter paint)
    : owner_(owner), reach_(reach), paint_(std::move(paint)) {}

OverhangUnderlayHolder::~OverhangUnderlayHolder() { delete underlay_.data(); }

void OverhangUnderlayHolder::onOwnerEvent(const QEvent* event) {
  if (OverhangUnderlay::followsGeometry(event)) sync();
}

void OverhangUnderlayHolder::sync() {
  if (reach_ <= 0 || owner_->parentWidget() == nullptr) return;
  // After a reparent the underlay still sits in the old parent, so it is deleted, and the null
  // check below makes a new one.
  if (underlay_ != nullptr && underlay_->parentWidget() != owner_->parentWidget()) {
    delete underlay_.data();
  }
  if (underlay_ == nullptr) {
    // create() already syncs the new underlay, so there is nothing more to do here.
    underlay_ = OverhangUnderlay::create(owner_, reach_, paint_);
    return;
  }
  underlay_->sync();
}

void OverhangUnderlayHolder::update() {
  if (underlay_ != nullptr) underlay_->update();
}

}  // namespace zolv
