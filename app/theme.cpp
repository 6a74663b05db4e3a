/*
 * Provides the colours the table paints with: alpha and blend helpers on QColor, the two team
 * colours, seat colours and suit colours from the palette. Seats alternate teams, so the low bit
 * of a seat number picks its team. The viewer-relative form XORs that bit with the viewer's own,
 * so the viewer's team always gets team 0's colour.
 */
#include "theme.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace zolv {

QColor withAlpha(QRgb color, double alpha) { return withAlpha(QColor::fromRgba(color), alpha); }

QColor withAlpha(const QColor& color, double alpha) {
  QColor out = color;
  // Alpha is clamped to 0..1 before scaling, so 0.5 gives lround(127.5) = 128, and 1.7 gives 255.
  out.setAlpha(static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255.0)));
  return out;
}

QColor lerpColor(const QColor& a, const QColor& b, double t) {
  const double u = std::clamp(t, 0.0, 1.0);
  // Every channel, alpha included, is blended and rounded on its own; t = 0.25 from 0 to 200 gives
  // 50.
  auto mix = [u](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * u)); };
  const QRgb p = a.rgba();
  const QRgb q = b.rgba();
  return QColor(mix(qRed(p), qRed(q)), mix(qGreen(p), qGreen(q)), mix(qBlue(p), qBlue(q)),
                mix(qAlpha(p), qAlpha(q)));
}

QColor teamColor(int team) {
  if (team == 0) return QColor::fromRgba(palette::teamTeal);
  if (team == 1) return QColor::fromRgba(palette::teamPink);
  // Only 0 and 1 name a team; any other number throws rather than picking a colour.
  throw std::invalid_argument("teamColor: no team " + std::to_string(team));
}

QColor seatColor(int seat) { return teamColor(seat & 1); }

// Viewer at seat 1 and seat 3: (3 & 1) ^ (1 & 1) = 0, so the viewer's own team is team 0.
QColor viewerRelativeSeatColor(int seat, int viewerSeat) { return teamColor((seat & 1) ^ (viewerSeat & 1)); }

QColor suitColor(Suit suit) {
  switch (suit) {
    case Suit::h:
    case Suit::d:
      return QColor::fromRgba(palette::redSuit);
    case Suit::s:
    case Suit::c:
      return QColor::fromRgba(palette::blackSuit);
  }
  // Reached only for a Suit value outside the four named cases.
  throw std::invalid_argument("suitColor: not a suit");
}

}  // namespace zolv
