#pragma once

// The dark, slowly drifting background of the menu screens.
//
// MenuBackdropPainter paints one frame for a phase in [0, 1]: a dark radial
// ground and two huge, blurred, faint suit ghosts (a spade low right, a heart
// high left) cut by the edges; the phase moves them a little. MenuBackdrop
// fills its parent, takes no input and drifts back and forth over 24 s each
// way; with animations off it stands still at phase 0.5. It may show the
// brand-spade watermark towards the upper right.

#include <QImage>
#include <QSizeF>
#include <QWidget>

class QPainter;

namespace zolv {

class AnimationController;
class FrameClock;

class MenuBackdropPainter {
 public:
  explicit MenuBackdropPainter(double phase) : phase_(phase) {}
  double phase() const { return phase_; }
  bool shouldRepaint(const MenuBackdropPainter& old) const { return old.phase_ != phase_; }
  void paint(QPainter& painter, QSizeF size) const { paintFrame(painter, size, phase_); }

  // One frame filling `size` at the painter's origin.
  static void paintFrame(QPainter& painter, QSizeF size, double phase);

 private:
  double phase_;
};

class MenuBackdrop : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kDriftMs = 24000;
  static constexpr double kStillPhase = 0.5;
  // The drift is painted in this many steps each way (a step moves the ghosts
  // by about a quarter of a pixel at 1280 wide): glass pieces above the
  // backdrop blur what lies behind them again only when it really changed,
  // not on every frame.
  static constexpr int kPhaseSteps = 96;
  static double paintedPhase(double phase);

  explicit MenuBackdrop(bool watermark, QWidget* parent = nullptr, FrameClock* clock = nullptr);

  bool watermark() const { return watermark_; }
  void setWatermark(bool watermark);
  // The phase painted now.
  double phase() const;

  // A frame with the watermark when asked.
  static void paint(QPainter& painter, QSizeF size, double phase, bool watermark);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void startOrStop();

  bool watermark_;
  FrameClock* clock_;
  AnimationController* drift_ = nullptr;  // made on first use
  double lastPainted_ = -1;
  // The frame of the painted phase in device pixels (none while hidden).
  QImage kept_;
  double keptScale_ = 0;
  double keptPhase_ = -1;
  bool keptWatermark_ = false;
};

}  // namespace zolv
