#pragma once

// The small spinning progress ring of forms (a check or a save running): a
// faint full track and an arc of a quarter turn and more that runs around it
// once per cycle. Still while animations are off.

#include <QColor>
#include <QWidget>

class QPainter;

namespace zolv {

class AnimationController;
class FrameClock;

class ProgressRing : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kCycleMs = 1000;
  static constexpr double kArcDegrees = 100;

  explicit ProgressRing(double diameter, QColor color, QWidget* parent = nullptr, FrameClock* clock = nullptr);
  double diameter() const { return diameter_; }
  double cycle() const;

  // The ring `diameter` across at the painter's origin, turned by `cycle`
  // (0..1, one full turn) and drawn with a stroke of `stroke` pixels.
  static void paint(QPainter& painter, double diameter, double cycle, const QColor& color, double stroke = 2);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  double diameter_;
  QColor color_;
  AnimationController* cycle_;
};

}  // namespace zolv
