/*
 * Works out and paints the flight of a won trick's orb. trickOrbFrame gives the main orb's centre,
 * scale and opacity at a progress. The static paint draws up to three trail orbs and then the main
 * orb from a start, a delta and a colour. The overlay keeps those three values, setFlight replaces
 * them and repaints, and paintOverlay hands the progress it receives to the static paint, so a
 * caller can paint a flight without the widget.
 */
#include "widgets/table/trick_score_packet_overlay.h"

#include <QPainter>

#include <algorithm>

#include "widgets/paint/curves.h"
#include "widgets/table/energy_orb.h"

namespace zolv {

namespace {

double orbOpacity(double v) {
  // A linear fade-in reaches 1 at v = 0.12; the fade-out starting at 0.82 gives 0.5 at v = 0.91
  // and 0 at v = 1.
  if (v < 0.12) return v / 0.12;
  if (v > 0.82) return std::clamp(1 - (v - 0.82) / 0.18, 0.0, 1.0);
  return 1;
}

}  // namespace

TrickOrbFrame trickOrbFrame(QPointF start, QPointF delta, double progress) {
  const double v = std::clamp(progress, 0.0, 1.0);
  const double p = curves::easeInOutCubic().valueForProgress(v);
  TrickOrbFrame f;
  f.center = start + delta * p;
  // The swell eases over the first 55 % to 0.7 + 0.45 = 1.15. After that it loses up to 35 % of
  // the 0.45, ending at 0.7 + 0.45 × 0.65 ≈ 0.99.
  f.scale = 0.7 + 0.45 * curves::easeOut().valueForProgress(std::clamp(v / 0.55, 0.0, 1.0)) *
                      (1 - 0.35 * std::clamp((v - 0.55) / 0.45, 0.0, 1.0));
  f.opacity = orbOpacity(v);
  return f;
}

TrickScorePacketOverlay::TrickScorePacketOverlay(QPointF start, QPointF delta, QColor color, QWidget* parent)
    : ProgressOverlay(parent), start_(start), delta_(delta), color_(std::move(color)) {}

void TrickScorePacketOverlay::setFlight(QPointF start, QPointF delta, QColor color) {
  start_ = start;
  delta_ = delta;
  color_ = std::move(color);
  update();
}

void TrickScorePacketOverlay::paintOverlay(QPainter& painter, double progress) {
  paint(painter, start_, delta_, color_, progress);
}

void TrickScorePacketOverlay::paint(QPainter& painter, QPointF start, QPointF delta, const QColor& color,
                                    double progress) {
  const double v = std::clamp(progress, 0.0, 1.0);
  const TrickOrbFrame main = trickOrbFrame(start, delta, v);
  // Opacity is 0 at both v = 0 and v = 1, so neither end of the flight draws anything.
  if (main.opacity <= 0) return;
  const double p = curves::easeInOutCubic().valueForProgress(v);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const double base = painter.opacity();
  if (v > 0.05 && v < 0.95) {
    for (double lag : {0.18, 0.32, 0.46}) {
      // Each trail orb sits `lag` behind the main orb on the eased path and is skipped until the
      // main orb has travelled that far. At p = 0.25, only the 0.18 orb shows, at 0.07 of the
      // delta.
      if (p - lag <= 0) continue;
      // The orbs are about 13.3, 14.2 and 15.1 across, so the farther back an orb is, the larger
      // it is; their opacities are 0.278, 0.222 and 0.166 of the main orb's.
      const double diameter = kOrbDiameter * (0.55 + 0.3 * lag);
      // The trail's boxes hang from the point by the main orb's half size.
      const QPointF topLeft = start + delta * (p - lag) - QPointF(kOrbDiameter / 2, kOrbDiameter / 2);
      painter.setOpacity(base * std::clamp(0.35 - 0.4 * lag, 0.0, 0.35) * main.opacity);
      painter.save();
      painter.translate(topLeft);
      EnergyOrb::paint(painter, color, diameter, true);
      painter.restore();
    }
  }
  painter.setOpacity(base * main.opacity);
  // Translating before scaling makes the orb grow around its own centre instead of the overlay's
  // origin.
  painter.translate(main.center);
  painter.scale(main.scale, main.scale);
  EnergyOrb::paintCentered(painter, QPointF(0, 0), color, kOrbDiameter, false);
  painter.restore();
}

}  // namespace zolv
