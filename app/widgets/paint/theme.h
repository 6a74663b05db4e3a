#pragma once

// The colour tokens that every screen shares.
//
// Colours are 0xAARRGGBB values. `withAlpha(c, a)` is c with its opacity
// replaced by a (0..1).

#include <QColor>
#include <QRgb>

#include "engine/types.h"

namespace zolv {

namespace palette {
// Teams, suits and the accent.
inline constexpr QRgb teamTeal = 0xFF4FD1C5;   // team 0: seats 0, 2 (and 4)
inline constexpr QRgb teamPink = 0xFFF472B6;   // team 1: seats 1, 3 (and 5)
inline constexpr QRgb redSuit = 0xFFE2574C;    // hearts, diamonds
inline constexpr QRgb blackSuit = 0xFF1C1E22;  // spades, clubs
inline constexpr QRgb accent = 0xFFFF3B7A;

// The shared palette.
inline constexpr QRgb appBackground = 0xFF0B0D10;
inline constexpr QRgb surface = 0xFF15181D;
inline constexpr QRgb raisedSurface = 0xFF1C2027;
inline constexpr QRgb hairline = 0xFF2A2F38;
inline constexpr QRgb textPrimary = 0xFFF2F0EB;
inline constexpr QRgb textSecondary = 0xFF8A8F99;
inline constexpr QRgb textTertiary = 0xFF565C68;
inline constexpr QRgb cardIvory = 0xFFF7F3EA;
inline constexpr QRgb accentPink = 0xFFFF3B7A;
inline constexpr QRgb alertRed = 0xFFE2574C;
}  // namespace palette

// `color` with its opacity replaced by `alpha` (clamped to 0..1).
QColor withAlpha(QRgb color, double alpha);
QColor withAlpha(const QColor& color, double alpha);

// Team 0 teal, team 1 pink; any other team is a programming fault.
QColor teamColor(int team);
// The absolute colour of a seat: teamColor(seat & 1).
QColor seatColor(int seat);
// The viewer's own team is teal and the opponents pink, whichever seat the
// viewer holds: teamColor((seat & 1) ^ (viewerSeat & 1)).
QColor viewerRelativeSeatColor(int seat, int viewerSeat);
// Red for hearts and diamonds, black for spades and clubs.
QColor suitColor(Suit suit);

}  // namespace zolv
