#pragma once

// The glowing ball of every score and bid flight.
//
// Bright: a radial gradient from near-white in the centre through the colour
// to a faint rim, with two wide glows of the colour. Soft: a faint radial
// fade of the colour with one small glow (the trail of a flight).
//
// A flight redraws its orb at a new size every frame, so the glows are not
// blurred per frame: each glow is a sprite blurred once per colour, kind, size
// step and device scale and kept for the run. Size steps are geometric (6 %
// apart), so an orb that shrinks from 18 to 10 uses about ten sprites and one
// that swells from 15 to 25 about nine; drawing a sprite scaled to the exact
// size moves no edge of the glow by more than 3 %.

#include <QColor>
#include <QMargins>

#include "widgets/paint/table_item.h"

namespace zolv {

class EnergyOrb : public TableItem {
  Q_OBJECT

 public:
  EnergyOrb(QColor color, double diameter, bool soft, QWidget* parent = nullptr);

  QColor color() const { return color_; }
  double diameter() const { return diameter_; }
  bool soft() const { return soft_; }

  void setColor(const QColor& color);
  void setDiameter(double diameter);
  void setSoft(bool soft);

  // Paints the orb with its diameter x diameter box at the painter's origin
  // (the glow reaches `glowReach(soft)` beyond it). Nothing for a diameter of
  // 0 or less.
  static void paint(QPainter& painter, const QColor& color, double diameter, bool soft);
  // Paints the orb centred on `center`.
  static void paintCentered(QPainter& painter, QPointF center, const QColor& color, double diameter, bool soft);

  // How far the glow reaches beyond the orb's box (logical pixels).
  static double glowReach(bool soft);
  // The size step a diameter is drawn from (exposed for tests): diameters with
  // the same step share their glow sprites.
  static int sizeStep(double diameter);
  // Glow sprites made so far (tests).
  static int spriteCount();

 protected:
  void paintItem(QPainter& painter) override;

 private:
  void resizeBox();

  QColor color_;
  double diameter_;
  bool soft_;
};

}  // namespace zolv
