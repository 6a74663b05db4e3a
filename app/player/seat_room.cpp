#include "player/seat_room.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "widgets/table/seat_avatar.h"

namespace zolv {

QRectF seatKeepOut(const SeatGeometry& g, QPointF topLeft) {
  // The halo, the taller of the two role marks, rises above the strip.
  const QRectF mark = g.roleMark(false);
  const double top = std::min(0.0, mark.top());
  return QRectF(topLeft + QPointF(0, top), QSizeF(g.width, g.height() - top));
}

bool trickRanksCovered(const std::vector<QRectF>& cards) {
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const QRectF rank(cards[i].topLeft(), QSizeF(cards[i].width() * 0.3, cards[i].height() * 0.34));
    for (std::size_t j = 0; j < cards.size(); ++j) {
      if (i == j) continue;
      const QRectF common = rank.intersected(cards[j]);
      if (common.width() > 1 && common.height() > 1) return true;
    }
  }
  return false;
}

double promptShift(const QRectF& panel, double ceilY, double floorY) {
  double shift = 0;
  if (panel.top() < ceilY) shift = ceilY - panel.top();
  if (panel.bottom() + shift > floorY) shift = floorY - panel.bottom();
  return shift;
}

namespace {

// A little room between a prompt's line and a card it stands beside.
constexpr double kLineGap = 2;
// Down to this scale a prompt's smallest line stays easily read.
constexpr double kReadableScale = 0.75;
// A prompt whose text stays readable as it shrinks stays down the middle
// with its cards down to this scale.
constexpr double kLegibleCentred = 0.6;
// Between a prompt's panel and a trick card it stands beside: the card's
// edge and shadow stay in view.
constexpr double kCardGap = 2;
// How much farther a place may be than one where the panel covers a trick
// card (only where no place leaves the trick in view).
constexpr double kTrickCovered = 100000;
// How much farther a place may be for each pixel less of the hand it covers.
constexpr double kHandCovered = 4;
// Over the hand, a prompt's padding and gaps may shrink to this.
constexpr double kTightLegible = 0.15;

bool meets(const QRectF& a, const QRectF& b, double gap = 0) {
  const QRectF common = a.adjusted(-gap, -gap, gap, gap).intersected(b);
  return common.width() > 0 && common.height() > 0;
}

// The shape of a prompt in a form; none where it has no such form.
using FormShapes = std::function<std::optional<PromptShape>(double scale, PromptForm form)>;

PromptFit fitShapes(const FormShapes& shapeAt, const PromptRoom& room, double ceilUnderTopSeat, double minScale,
                    double minLegible, double centredDown);

}  // namespace

PromptFit fitPrompt(const QRectF& panel, const std::vector<QRectF>& lines, const PromptRoom& room,
                    double ceilUnderTopSeat, double minScale) {
  const QPointF centre = panel.center();
  const auto scaledAt = [&](const QRectF& r, double scale) {
    return QRectF(centre + (r.topLeft() - centre) * scale, r.size() * scale);
  };
  const auto shapeAt = [&](double scale, PromptForm form) -> std::optional<PromptShape> {
    if (form == PromptForm::stacked) return std::nullopt;
    PromptShape shape{scaledAt(panel, scale), {}};
    for (const QRectF& line : lines) shape.lines.push_back(scaledAt(line, scale));
    return shape;
  };
  PromptFit fit = fitShapes(shapeAt, room, ceilUnderTopSeat, minScale, minScale, kReadableScale);
  fit.uniform = false;
  return fit;
}

namespace {

// Kept readable, a prompt shrinks down the middle to `centredDown` before it
// moves aside.
PromptFit fitShapes(const FormShapes& shapeAt, const PromptRoom& room, double ceilUnderTopSeat, double minScale,
                    double minLegible, double centredDown) {
  const PromptShape rest = shapeAt(1, PromptForm::legible).value_or(PromptShape{});
  const QRectF& panel = rest.panel;
  const PromptFit designed{QPointF(0, promptShift(panel, ceilUnderTopSeat, room.floorY)), 1};
  const QPointF preferred = panel.center() + designed.shift;
  // The trick is what the player decides on: the panel leaves every card of
  // it in view wherever some place and form allow that, and only where none
  // does may it cover one (its lines still off the cards).
  bool keepTrickInView = !room.trick.empty();
  // Over the hand (down to `floorY` below the room's), the lines stay above it.
  const auto fits = [&](const PromptShape& shape, QPointF shift, double floorY) {
    const QRectF box = shape.panel.translated(shift);
    if (keepTrickInView) {
      for (const QRectF& card : room.trick) {
        if (meets(box, card, kCardGap)) return false;
      }
    }
    if (box.left() < room.window.left() || box.right() > room.window.right()) return false;
    if (box.top() < std::max(room.window.top(), room.ceilY) || box.bottom() > std::min(room.window.bottom(), floorY)) {
      return false;
    }
    for (const QRectF& seat : room.seats) {
      if (meets(box, seat)) return false;
    }
    for (const QRectF& line : shape.lines) {
      const QRectF shown = line.translated(shift);
      if (shown.bottom() > room.floorY) return false;
      for (const QRectF& card : room.trick) {
        if (meets(shown, card, kLineGap)) return false;
      }
    }
    return true;
  };
  if (fits(rest, designed.shift, room.floorY)) return designed;
  // The preferred place itself (kept inside the range), then a grid.
  const auto candidates = [](double from, double to, double wanted, double step) {
    std::vector<double> out{std::clamp(wanted, from, to)};
    for (double v = from; v <= to + 1e-9; v += step) out.push_back(v);
    return out;
  };
  // Scales in steps of 1/40, places in steps of 2 px down (and 4 px across
  // unless `centred`), the nearest to the designed place first.
  const auto search = [&](bool centred, double lowest, PromptForm form, double floorY) -> std::optional<PromptFit> {
    for (int step = 0;; ++step) {
      const double scale = 1 - step / 40.0;
      if (scale < lowest - 1e-9) return std::nullopt;
      const std::optional<PromptShape> formed = shapeAt(scale, form);
      if (!formed) return std::nullopt;
      const PromptShape& shape = *formed;
      const QSizeF size = shape.panel.size();
      const QPointF centre = shape.panel.center();
      const double top = std::max(room.window.top(), room.ceilY);
      const double bottom = std::min(room.window.bottom(), floorY) - size.height();
      const double wantedX = preferred.x() - size.width() / 2;
      const double left = centred ? wantedX : room.window.left();
      const double right = centred ? wantedX : room.window.right() - size.width();
      if (bottom < top || right < left) continue;
      std::optional<PromptFit> best;
      double bestDistance = std::numeric_limits<double>::max();
      for (double y : candidates(top, bottom, preferred.y() - size.height() / 2, 2)) {
        for (double x : candidates(left, right, wantedX, 4)) {
          const QPointF at(x + size.width() / 2, y + size.height() / 2);
          const QPointF d = at - preferred;
          const QPointF shift = at - centre;
          // A place where the panel leaves the trick in view comes first.
          const QRectF box = shape.panel.translated(shift);
          const bool coversTrick =
              std::any_of(room.trick.begin(), room.trick.end(), [&](const QRectF& card) { return meets(box, card); });
          // Over the hand, the less of it covered the better.
          const double overHand = std::max(0.0, box.bottom() - room.floorY) * kHandCovered;
          const double distance = std::hypot(d.x(), d.y()) + (coversTrick ? kTrickCovered : 0) + overHand;
          if (distance >= bestDistance) continue;
          if (!fits(shape, shift, floorY)) continue;
          best = PromptFit{shift, scale, form == PromptForm::uniform, form == PromptForm::stacked};
          bestDistance = distance;
        }
      }
      if (best) return best;
    }
  };
  // Down the middle first, a little smaller where needed; else aside of the
  // middle at that size; then stacked, down the middle or aside; then
  // smaller still (its decoration, as long as its text and buttons can stay
  // readable); then the same over the upper part of a hand that takes no
  // taps meanwhile; only then all of it alike.
  const double readable = std::max(minLegible, centredDown);
  struct Pass {
    bool centred;
    double lowest;
    PromptForm form;
  };
  using F = PromptForm;
  const std::vector<Pass> legible{Pass{true, readable, F::legible},   Pass{false, readable, F::legible},
                                  Pass{true, readable, F::stacked},   Pass{false, readable, F::stacked},
                                  Pass{true, minLegible, F::legible}, Pass{false, minLegible, F::legible},
                                  Pass{true, minLegible, F::stacked}, Pass{false, minLegible, F::stacked}};
  const auto anywhere = [&]() -> std::optional<PromptFit> {
    for (const Pass& pass : legible) {
      if (const std::optional<PromptFit> fit = search(pass.centred, pass.lowest, pass.form, room.floorY)) return fit;
    }
    // Over the hand the row, the lower form, comes first: it covers less of
    // the hand the player chooses from, its padding and gaps as small as need be.
    if (room.handFloorY && *room.handFloorY > room.floorY) {
      const double tight = std::min(minLegible, kTightLegible);
      for (const Pass& pass : {Pass{true, tight, F::legible}, Pass{false, tight, F::legible},
                               Pass{true, minLegible, F::stacked}, Pass{false, minLegible, F::stacked}}) {
        if (const std::optional<PromptFit> fit = search(pass.centred, pass.lowest, pass.form, *room.handFloorY)) {
          return fit;
        }
      }
    }
    for (const Pass& pass : {Pass{true, minScale, F::uniform}, Pass{false, minScale, F::uniform}}) {
      if (const std::optional<PromptFit> fit = search(pass.centred, pass.lowest, pass.form, room.floorY)) return fit;
    }
    return std::nullopt;
  };
  if (const std::optional<PromptFit> fit = anywhere()) return *fit;
  // No place and form leaves the whole trick in view: the same again with
  // the panel over the trick where it must, as little as it can.
  if (keepTrickInView) {
    keepTrickInView = false;
    if (const std::optional<PromptFit> fit = anywhere()) return *fit;
  }
  return designed;
}

}  // namespace

PromptFit fitPrompt(const std::function<PromptShape(double scale, bool uniform)>& shapeAt, const PromptRoom& room,
                    double ceilUnderTopSeat, double minScale, double minLegible) {
  const FormShapes forms = [&](double scale, PromptForm form) -> std::optional<PromptShape> {
    if (form == PromptForm::stacked) return std::nullopt;
    return shapeAt(scale, form == PromptForm::uniform);
  };
  return fitShapes(forms, room, ceilUnderTopSeat, minScale, minLegible, kLegibleCentred);
}

PromptFit fitStackablePrompt(const std::function<PromptShape(double scale, PromptForm form)>& shapeAt,
                             const PromptRoom& room, double ceilUnderTopSeat, double minScale, double minLegible) {
  const FormShapes forms = [&](double scale, PromptForm form) -> std::optional<PromptShape> {
    return shapeAt(scale, form);
  };
  return fitShapes(forms, room, ceilUnderTopSeat, minScale, minLegible, kLegibleCentred);
}

}  // namespace zolv
