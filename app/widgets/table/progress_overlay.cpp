/*
 * Implements the flight layer's base: it stores a set progress or reads a followed controller's
 * value, and repaints through the subclass's paintOverlay.
 */
#include "widgets/table/progress_overlay.h"

#include <QPainter>

namespace zolv {

ProgressOverlay::ProgressOverlay(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  setAttribute(Qt::WA_NoSystemBackground, true);
  setFocusPolicy(Qt::NoFocus);
}

ProgressOverlay::~ProgressOverlay() = default;

double ProgressOverlay::progress() const {
  // QPointer becomes null when the controller is destroyed, so the last set value is used again.
  return followed_ != nullptr ? followed_->value() : progress_;
}

void ProgressOverlay::setProgress(double progress) {
  // Setting a value also drops any followed controller, so the value set is the one drawn.
  if (progress == progress_ && followed_ == nullptr) return;
  follow(nullptr);
  progress_ = progress;
  update();
}

void ProgressOverlay::follow(AnimationController* controller) {
  // The old connection is removed so a previous controller stops causing repaints.
  if (followConnection_) disconnect(followConnection_);
  followConnection_ = {};
  followed_ = controller;
  if (controller != nullptr) {
    followConnection_ = connect(controller, &AnimationController::valueChanged, this, [this] { update(); });
  }
  update();
}

void ProgressOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  paintOverlay(painter, progress());
}

}  // namespace zolv
