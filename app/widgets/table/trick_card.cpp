/*
 * Lays out the cards of the current trick as three separate pieces: each seat's card offset from
 * the felt's centre, the order in which the cards are stacked, and the eased flight of a won
 * trick. The functions share no state. The flight curve is built once and then reused.
 */
#include "widgets/table/trick_card.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "widgets/paint/curves.h"

namespace zolv {

QPointF trickSlotOffset(CardSize cardSize, QPointF alignment, QSizeF feltSize) {
  const double ax = alignment.x();
  const double ay = alignment.y();
  const double len = std::sqrt(ax * ax + ay * ay);
  // A zero alignment cannot be normalised, so it stops here rather than dividing by zero.
  if (len < 0.000001) return QPointF(0, 0);
  const double fw = feltSize.width();
  const double fh = feltSize.height();
  // A shorter side of 440 gives t = (440 - 360) / 160 = 0.5, so the reach is 1.5 × (card + 10).
  const double t = std::clamp((std::min(fw, fh) - 360.0) / 160.0, 0.0, 1.0);
  // With a felt 400 wide and a card 80 wide, limitX = 160 + 32 = 192. The card's inner edge then
  // lies at 200 − 8, a tenth of the card inside the felt edge. max(0, …) keeps a tiny felt from
  // giving a negative reach.
  const double limitX = std::max(0.0, (fw - cardSize.width) / 2 + 0.4 * cardSize.width);
  const double limitY = std::max(0.0, (fh - cardSize.height) / 2 + 0.4 * cardSize.height);
  const double reachX = std::min((cardSize.width + 10) * (1 + t), limitX);
  const double reachY = std::min((cardSize.height + 10) * (1 + t), limitY);
  // Each axis is scaled on its own, so a diagonal (1, 1) reaches 0.707 of reachX and 0.707 of
  // reachY.
  return QPointF(ax / len * reachX, ay / len * reachY);
}

std::vector<int> trickCardPaintOrder(const std::vector<int>& playOrder, const std::vector<int>& seats) {
  std::unordered_map<int, std::size_t> position;
  // emplace keeps a seat's first play if it appears twice.
  for (std::size_t i = 0; i < playOrder.size(); ++i) position.emplace(playOrder[i], i);
  auto rank = [&](int seat) -> std::size_t {
    auto it = position.find(seat);
    // Unplayed seats rank 0 and played seats rank 1, 2, … by play position; stable_sort keeps the
    // order of `seats` among equal ranks.
    return it == position.end() ? 0 : it->second + 1;
  };
  std::vector<int> order = seats;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) < rank(b); });
  return order;
}

double TrickFlyCurve::transform(double t) {
  const double u = 1 - t;
  return t * t * t * (1 - t * t) + t * t * (1 - u * u * u);
}

const QEasingCurve& TrickFlyCurve::curve() {
  // A function-local static, so the curve is built on the first call only, and every later call
  // returns the same object.
  static const QEasingCurve c = curves::fromFunction([](qreal t) -> qreal { return TrickFlyCurve::transform(t); });
  return c;
}

}  // namespace zolv
