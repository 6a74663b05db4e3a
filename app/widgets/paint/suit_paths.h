#pragma once

// The vector shapes of the four suits and of the brand spade, and the small
// path format they are stored in.
//
// A path text is a list of tokens separated by white space. Four absolute,
// upper-case commands exist: "M x y" starts a contour, "L x y" draws a line,
// "C x1 y1 x2 y2 x y" a cubic Bézier curve and "Z" closes the contour; the
// letter is repeated before every segment. All shapes live in a 100 x 100 box
// (x to the right, y down) and are filled with the non-zero rule.
//
// Each shape is parsed on first use and cached for the whole run: painters
// draw the one cached path under a scale instead of building geometry per
// frame, and callers must never change it (build a new path to morph one).

#include <QPainterPath>
#include <QString>

#include <stdexcept>

#include "engine/types.h"

namespace zolv {

// A token that is not one of the four commands.
class PathFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses path text. An unknown command raises PathFormatError with the
// message: Unsupported SVG path command "<token>" <where>. An operand that is
// not a finite number raises std::invalid_argument, and a command whose
// operands run past the end raises std::out_of_range.
QPainterPath parsePathData(const QString& data, const QString& where);
// The suit shapes' parser: errors end in "in suit glyph data".
QPainterPath parseSuitGlyphData(const QString& data);

namespace suit_path_data {
extern const char* const spades;
extern const char* const hearts;
extern const char* const diamonds;
extern const char* const clubs;
extern const char* const brandSpade;
}  // namespace suit_path_data

// The shape of a suit; every call for the same suit returns the same object.
const QPainterPath& suitPath(Suit suit);
// The brand spade: the spade's body on a wider, straight-sided stem.
const QPainterPath& brandSpadePath();

}  // namespace zolv
