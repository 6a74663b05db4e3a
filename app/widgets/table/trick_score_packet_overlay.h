#pragma once

// The flight of a won trick's orb from the trick to its team's next dot.
//
// A bright orb that swells to 1.15 and settles near 1 as it travels (ease-in-
// out cubic), fading in over the first 12 % and out over the last 18 %, with
// three soft trail orbs behind it. The screen hands in the beat's progress;
// start and delta are in the overlay's own coordinates.

#include <QColor>
#include <QPointF>

#include "widgets/table/progress_overlay.h"

namespace zolv {

// The main orb at one progress.
struct TrickOrbFrame {
  QPointF center;
  double scale = 0.7;
  double opacity = 0;
};
TrickOrbFrame trickOrbFrame(QPointF start, QPointF delta, double progress);

class TrickScorePacketOverlay : public ProgressOverlay {
  Q_OBJECT

 public:
  static constexpr double kOrbDiameter = 22;

  TrickScorePacketOverlay(QPointF start, QPointF delta, QColor color, QWidget* parent = nullptr);

  void setFlight(QPointF start, QPointF delta, QColor color);

  static void paint(QPainter& painter, QPointF start, QPointF delta, const QColor& color, double progress);

 protected:
  void paintOverlay(QPainter& painter, double progress) override;

 private:
  QPointF start_;
  QPointF delta_;
  QColor color_;
};

}  // namespace zolv
