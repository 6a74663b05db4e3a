#pragma once

// Display helpers for both games: rank and card labels and the hand order.

#include "engine/types.h"

#include <string>
#include <vector>

namespace zolv {

// "J", "Q", "K", "A" for 11 to 14; any other rank its decimal number.
std::string rankLabel(int rank);
// The rank label followed by the suit symbol: "Q♦", "10♥".
std::string cardLabel(const Card& card);
// "♠", "♥", "♦" or "♣".
std::string suitSymbol(Suit suit);

// Orders a hand by suit, then by rank from high to low. It remembers the suit
// order it used last, so the order holds still while cards leave the hand;
// red and black suits alternate where both colours are held. A game screen
// keeps one for its whole life; an empty hand resets it.
class HandSuitOrder {
 public:
  std::vector<Card> sort(const std::vector<Card>& hand);
  const std::vector<Suit>& lastOrder() const { return order_; }

 private:
  std::vector<Suit> order_;
};

}  // namespace zolv
