/*
 * Builds, shuffles and riffles the six-player deck, always working on a copy. A riffle splits the
 * list near the middle and interleaves the two parts on coin flips drawn from the given source.
 * Once one part runs out, the rest of the other part is appended. `light_shuffle` applies the
 * riffle twice.
 */
#include "yorn/deck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "rng.h"

namespace zolv::yorn::deck {

std::vector<Card> fresh_deck() {
  std::vector<Card> cards;
  cards.reserve(kDeckSize);
  for (Suit suit : kAllSuits) {
    for (std::uint8_t rank = kLowestRank; rank <= kHighestRank; ++rank) cards.push_back(Card{suit, rank});
  }
  return cards;
}

std::vector<Card> shuffled(const std::vector<Card>& cards) {
  std::vector<Card> copy = cards;
  rng::shuffle(copy);
  return copy;
}

std::vector<Card> riffle_with(const std::vector<Card>& cards, const std::function<double()>& uniform) {
  const auto n = static_cast<std::int64_t>(cards.size());
  // The split lands within three cards of the middle: offsets -3..2, each
  // with probability 1/6, clamped to the list.
  const auto offset = static_cast<std::int64_t>(std::floor((uniform() - 0.5) * 6.0));
  // For 48 cards and a draw of 0.9, the offset is floor(2.4) = 2, so the split is 26. Clamping
  // matters only for lists of a few cards; for example, 2 cards with an offset of 2 clamp to a
  // split of 2.
  const std::int64_t split = std::clamp<std::int64_t>(n / 2 + offset, 0, n);

  std::size_t upper = 0;
  const auto upper_end = static_cast<std::size_t>(split);
  std::size_t lower = upper_end;
  const std::size_t lower_end = cards.size();

  std::vector<Card> result;
  result.reserve(cards.size());
  while (upper < upper_end && lower < lower_end) {
    if (uniform() < 0.5) {
      result.push_back(cards[upper++]);
    } else {
      result.push_back(cards[lower++]);
    }
  }
  // At this point at most one part still holds cards. Its rest goes to the bottom in its original
  // order, and no further draws are made.
  result.insert(result.end(), cards.begin() + static_cast<std::ptrdiff_t>(upper),
                cards.begin() + static_cast<std::ptrdiff_t>(upper_end));
  result.insert(result.end(), cards.begin() + static_cast<std::ptrdiff_t>(lower),
                cards.begin() + static_cast<std::ptrdiff_t>(lower_end));
  return result;
}

std::vector<Card> riffle(const std::vector<Card>& cards) { return riffle_with(cards, rng::uniform_real); }

std::vector<Card> light_shuffle(const std::vector<Card>& cards) { return riffle(riffle(cards)); }

}  // namespace zolv::yorn::deck
