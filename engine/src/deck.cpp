/*
 * Builds the ordered 52-card pack and returns shuffled copies, leaving the input vector unchanged.
 */
#include "deck.h"

#include "rng.h"

namespace zolv::deck {

std::vector<Card> fresh_deck() {
  std::vector<Card> cards;
  cards.reserve(kDeckSize);
  for (Suit suit : kAllSuits) {
    // Ranks 2 to 14 give 13 cards per suit, so four suits fill the 52 slots reserved above.
    for (std::uint8_t rank = 2; rank <= 14; ++rank) cards.push_back(Card{suit, rank});
  }
  return cards;
}

std::vector<Card> shuffled(const std::vector<Card>& cards) {
  std::vector<Card> copy = cards;
  rng::shuffle(copy);
  return copy;
}

}  // namespace zolv::deck
