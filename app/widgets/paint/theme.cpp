/*
 * Implements the colour helpers over the palette constants. They replace a colour's alpha, and
 * they map teams, seats and suits to palette colours, throwing std::invalid_argument for values
 * outside those mappings.
 */
#include "widgets/paint/theme.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace zolv {

QColor withAlpha(QRgb color, double alpha) { return withAlpha(QColor::fromRgba(color), alpha); }

QColor withAlpha(const QColor& color, double alpha) {
  QColor out = color;
  // Example: an alpha of 0.5 gives lround(127.5) = 128. Values of 1.7 and -0.2 clamp to 255 and 0.
  out.setAlpha(static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255.0)));
  return out;
}

QColor teamColor(int team) {
  if (team == 0) return QColor::fromRgba(palette::teamTeal);
  if (team == 1) return QColor::fromRgba(palette::teamPink);
  throw std::invalid_argument("teamColor: no team " + std::to_string(team));
}

QColor seatColor(int seat) { return teamColor(seat & 1); }

// Example: with the viewer at seat 1, seat 3 gives 1 ^ 1 = 0 (teal, own team) and seat 2 gives 0 ^
// 1 = 1 (pink).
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
  // Reached only when suit holds a value outside the four enumerators.
  throw std::invalid_argument("suitColor: not a suit");
}

}  // namespace zolv
