/*
 * Scores a hand for the decisions that are not a card: high-card points feed the per-suit score,
 * best_suit takes the top-scoring suit, and the trump decision either declares that suit or, for a
 * weak hand with short suits, defers to a coin-drawn position.
 */
#include "bots/level1.h"

#include <array>

namespace zolv::bots::level1 {

int high_card_points(const Card& card) {
  switch (card.rank) {
    case 11: return 1;
    case 12: return 2;
    case 13: return 3;
    case 14: return 4;
    default: return 0;
  }
}

int suit_points(std::span<const Card> hand, Suit suit) {
  int points = 0;
  for (const Card& card : hand) {
    if (card.suit == suit) points += high_card_points(card);
  }
  return points;
}

int suit_score(std::span<const Card> hand, Suit suit) {
  int score = 0;
  for (const Card& card : hand) {
    if (card.suit == suit) score += 3 + high_card_points(card);
  }
  return score;
}

Suit best_suit(std::span<const Card> hand) {
  Suit best = kAllSuits.front();
  int best_score = suit_score(hand, best);
  for (Suit suit : kAllSuits) {
    const int score = suit_score(hand, suit);
    // Ties keep the earlier suit: Spades 2 and 3 score 6, a lone Heart King also scores 6, so
    // Spades stays.
    if (score > best_score) {  // a later suit needs a strictly higher score
      best = suit;
      best_score = score;
    }
  }
  return best;
}

std::uint32_t choose_cut_point(std::uint32_t n) { return static_cast<std::uint32_t>(rng::uniform_int(0, n)); }

Suit choose_trump_suit(std::span<const Card> hand) { return best_suit(hand); }

bool should_defer_trump(std::span<const Card> hand) {
  if (hand.empty()) return false;
  for (const Card& card : hand) {
    // Any card above 5 ends the check at once, before the suit lengths are read.
    if (card.rank > 5) return false;
  }
  for (Suit suit : kAllSuits) {
    if (card_utils::cards_of_suit(hand, suit).size() > 2) return false;
  }
  return true;
}

std::uint8_t choose_defer_position() { return rng::uniform_int(0, 1) == 0 ? 11 : 13; }

TrumpDecision choose_trump_decision(std::span<const Card> hand) {
  if (should_defer_trump(hand)) return Defer{choose_defer_position()};
  return Declare{choose_trump_suit(hand)};
}

}  // namespace zolv::bots::level1
