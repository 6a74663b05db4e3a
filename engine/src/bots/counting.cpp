/*
 * CardCount keeps per-suit 16-bit rank masks and counters of played and held cards: count stores
 * the void table and adds every card of the completed tricks and the current trick to the played
 * side and the hand to the held side, and the queries then compare rank bits above a given rank.
 * The queries read these masks, so count has to run first; it adds to the masks without clearing
 * them. The void table is kept as a span, so its storage must outlive the queries.
 */
#include "bots/counting.h"

#include <algorithm>

namespace zolv::bots::level3 {

namespace {

// Only the low two bits of the suit pick the slot, and a rank of 16 or more is counted but sets no
// mask bit.
void add(std::array<std::uint16_t, 4>& masks, std::array<unsigned, 4>& counts, const Card& card) {
  const std::size_t suit = static_cast<std::size_t>(card.suit) & 3u;
  ++counts[suit];
  if (card.rank < 16) masks[suit] = static_cast<std::uint16_t>(masks[suit] | (1u << card.rank));
}

}  // namespace

void CardCount::count(std::span<const SuitSet> voids, std::span<const CompletedTrick> completed,
                      std::span<const TrickPlay> current, std::span<const Card> hand) {
  voids_ = voids;
  for (const CompletedTrick& done : completed) {
    for (const TrickPlay& play : done.plays) add(played_, played_count_, play.card);
  }
  for (const TrickPlay& play : current) add(played_, played_count_, play.card);
  for (const Card& card : hand) add(held_, held_count_, card);
}

// Gives the bits of ranks rank + 1 to 14: rank 10 gives 0x7800 (ranks 11 to 14), rank 13 gives
// 0x4000, and rank 14 or more gives 0.
std::uint16_t CardCount::ranks_above(int rank) {
  if (rank >= 14) return 0;
  // Clamping at 0 keeps the shift count from going negative, so any negative rank yields every bit
  // up to 14, 0x7fff.
  const unsigned low = static_cast<unsigned>(std::max(rank + 1, 0));
  return static_cast<std::uint16_t>(0x7fffu & ~((1u << low) - 1u));
}

bool CardCount::holds(const Card& card) const {
  // Ranks of 16 or more have no mask bit, so they fall back to a search of own_hand.
  if (card.rank < 16) return has(held_, card.suit, card.rank);
  return card_utils::contains(own_hand, card);
}

bool CardCount::is_partner(Seat s) const { return std::find(partners.begin(), partners.end(), s) != partners.end(); }

// Only played cards count here; a higher card in the bot's own hand still blocks, unlike
// all_higher_accounted.
bool CardCount::is_highest_remaining_of_suit(Suit suit, int rank) const {
  const std::uint16_t above = ranks_above(rank);
  return (played_[index(suit)] & above) == above;
}

bool CardCount::all_higher_accounted(Suit suit, int rank) const {
  const std::uint16_t above = ranks_above(rank);
  return ((played_[index(suit)] | held_[index(suit)]) & above) == above;
}

// With no opponents listed, all_of returns true.
bool CardCount::opponents_void_in(Suit suit) const {
  return std::all_of(opponents.begin(), opponents.end(), [&](Seat o) { return known_void(o, suit); });
}

// Risky when some opponent is known void in the suit and either no trump is set or that opponent
// is not known void in trump.
bool CardCount::is_risky(Suit suit) const {
  return std::any_of(opponents.begin(), opponents.end(), [&](Seat o) {
    return known_void(o, suit) && (!trump.has_value() || !known_void(o, *trump));
  });
}

std::vector<Suit> CardCount::risky_suits(std::span<const Suit> suits) const {
  std::vector<Suit> out;
  for (Suit suit : suits) {
    if (is_risky(suit)) out.push_back(suit);
  }
  return out;
}

std::vector<Card> CardCount::sure_suit_winners(std::span<const Card> cards) const {
  std::vector<Card> out;
  if (cards.empty()) return out;
  // Every card is tested against the masks of the first card's suit, whatever its own suit.
  const Suit suit = cards.front().suit;
  for (const Card& card : cards) {
    if (all_higher_accounted(suit, card.rank)) out.push_back(card);
  }
  return out;
}

bool CardCount::card_is_sure_winner(const Card& card) const {
  // Nobody on the other side can follow (nor, for a side card, ruff).
  bool unbeatable = opponents_void_in(card.suit);
  // A side card also needs every opponent void in trump; a trump card, or any card when no trump
  // is set, needs only its own suit.
  if (unbeatable && trump.has_value() && card.suit != *trump) unbeatable = opponents_void_in(*trump);
  if (unbeatable) return true;
  // Otherwise an own card above which every card of its suit is accounted for.
  return holds(card) && all_higher_accounted(card.suit, card.rank);
}

}  // namespace zolv::bots::level3
