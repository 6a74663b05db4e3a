#pragma once

// The base of the table's flights: a transparent layer that draws one motion
// from a progress value (0..1) and lets every pointer through to the pieces
// beneath. The screen hands in the beat's progress (`setProgress`), or the
// layer follows a self-running controller (`follow`), and repaints on each
// change. The drawing itself is each flight's static `paint`, a pure function
// of the progress, so tests and the gallery draw any moment without a widget.

#include <QPointer>
#include <QWidget>

#include "widgets/paint/animation_controller.h"

namespace zolv {

class ProgressOverlay : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressOverlay(QWidget* parent = nullptr);
  ~ProgressOverlay() override;

  // The progress drawn: the followed controller's value, else the last one set.
  double progress() const;
  void setProgress(double progress);
  // Follows `controller` until it is destroyed or another (or none) is given.
  void follow(AnimationController* controller);

 protected:
  virtual void paintOverlay(QPainter& painter, double progress) = 0;
  void paintEvent(QPaintEvent* event) final;

 private:
  double progress_ = 0;
  QPointer<AnimationController> followed_;
  QMetaObject::Connection followConnection_;
};

}  // namespace zolv
