#pragma once

// What a table's layout keeps free around its seats and trick cards: the
// room of a seat that no trick card may cover, and whether trick cards lie
// over each other's rank corners. Both table areas place their seats and
// slots so that neither happens, drawing the slots in and shrinking the
// seats in a small window.

#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>
#include <vector>

namespace zolv {

struct SeatGeometry;

// The room of a seat placed at `topLeft` that no trick card may cover: its
// box, grown upward to the top of the role mark it may show.
QRectF seatKeepOut(const SeatGeometry& g, QPointF topLeft);
// Whether any of `cards` lies over another one's rank corner.
bool trickRanksCovered(const std::vector<QRectF>& cards);

// How far to move a prompt's panel down (positive) or up (negative) so it
// stands between `ceilY` (under the top seat) and `floorY` (over the hand);
// where the band is too short, the panel keeps clear of the hand.
double promptShift(const QRectF& panel, double ceilY, double floorY);

// What a prompt over the table (a panel with its lines of text) must keep
// clear of.
struct PromptRoom {
  QRectF window;               // the panel stays inside it
  double ceilY = 0;            // the top of the table: the panel stays below
  double floorY = 0;           // the hand: the panel stays above
  std::vector<QRectF> seats;   // seats and corner controls: the panel covers none
  // Trick cards, what the player decides on: the panel covers none wherever
  // some place and form allow it (else as few as it can), its lines never.
  std::vector<QRectF> trick;
  // Where the prompt has no room above the hand, its panel may reach down
  // to here over a hand that takes no taps meanwhile, its lines above
  // `floorY`; none: never over the hand.
  std::optional<double> handFloorY;
};

// Where a prompt stands: moved by `shift`, drawn `scale` times its size
// about its panel's centre.
struct PromptFit {
  QPointF shift;
  double scale = 1;
  // Drawn alike all over at `scale` (its text and buttons too), where even
  // its legible form at its smallest did not fit.
  bool uniform = false;
  // Its legible form with its parts rearranged into a narrower, taller
  // panel (the trump prompt's suit cards in two rows of two).
  bool stacked = false;
};

// The forms a prompt can be drawn smaller in: legibly (only what is
// decorative shrinks below the floors of its text and controls), legibly
// and stacked, or alike all over.
enum class PromptForm { legible, stacked, uniform };

// A prompt's panel and lines at some scale, about the panel's centre at rest.
struct PromptShape {
  QRectF panel;
  std::vector<QRectF> lines;
};

// Where `panel` with its `lines` (both at rest, unscaled) stands in `room`.
// A place fits where the panel covers no seat and no trick card and its
// lines lie over no card; only where no place and form fits so is a trick
// card covered, by the panel alone. Where the prompt fits at the place
// `promptShift` gives (under the top seat
// `ceilUnderTopSeat`, over the hand), it stays there as designed. Else the
// largest scale at which it has a place down the middle of the window, at
// the place nearest to that one, as long as its lines stay easily read
// (three quarters); else aside of the middle at such a scale; else the same
// smaller, down to `minScale`. Where it fits nowhere, it keeps the designed
// place and size.
PromptFit fitPrompt(const QRectF& panel, const std::vector<QRectF>& lines, const PromptRoom& room,
                    double ceilUnderTopSeat, double minScale = 0.55);
// The same for a prompt that keeps its text and buttons readable as it
// shrinks: `shapeAt(scale, false)` is its legible form at `scale` (only what
// is decorative shrinks below the floors of its text), `shapeAt(scale, true)`
// the whole of it drawn `scale` times its size. Its legible forms are tried
// first, down to `minLegible`; only where none fits, the uniform ones.
PromptFit fitPrompt(const std::function<PromptShape(double scale, bool uniform)>& shapeAt, const PromptRoom& room,
                    double ceilUnderTopSeat, double minScale = 0.55, double minLegible = 0.4);
// The same for a prompt that can also stack its parts: where its legible
// form finds no place at 0.6 of its size, its stacked form is tried at that
// size; then each of them smaller, down to `minLegible`; then over the
// hand's upper part where the room allows it (the less of the hand covered
// the better): the row first, its padding and gaps as small as need be,
// then stacked; only where nothing fits, the uniform form, down to
// `minScale`. `shapeAt(scale, form)` is its shape in `form`.
PromptFit fitStackablePrompt(const std::function<PromptShape(double scale, PromptForm form)>& shapeAt,
                             const PromptRoom& room, double ceilUnderTopSeat, double minScale, double minLegible);

}  // namespace zolv
