/*
 * Log texts for each player action, each wrapping its one field in the class name, and the single
 * shared pass instance.
 */
#include "player/player_action.h"

namespace zolv {

namespace {

// Suit through the free toString, rank as a number.
std::string cardText(const Card& card) {
  return "Card(" + toString(card.suit) + ", " + std::to_string(card.rank) + ")";
}

}  // namespace

std::string PlayCardAction::toString() const { return "PlayCard(" + cardText(card_) + ")"; }

std::string CutDeckAction::toString() const { return "CutDeck(" + std::to_string(cutIndex_) + ")"; }

// Qualified with zolv:: because the member toString hides the free function inside the class
// scope.
std::string DeclareTrumpAction::toString() const { return "DeclareTrump(" + zolv::toString(suit_) + ")"; }

std::string DeferTrumpAction::toString() const { return "DeferTrump(" + std::to_string(position_) + ")"; }

std::string PlaceBidAction::toString() const { return "PlaceBid(" + std::to_string(amount_) + ")"; }

const PassBidAction& PassBidAction::instance() {
  // Function-local static: built on the first call, the same object on every later call.
  static const PassBidAction pass;
  return pass;
}

std::string PassBidAction::toString() const { return "PassBid()"; }

std::string DeclareKavroAction::toString() const { return "DeclareKavro(" + zolv::toString(suit_) + ")"; }

}  // namespace zolv
