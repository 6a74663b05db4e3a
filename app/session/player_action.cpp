/*
 * Renders actions as text for logs. Each action struct has its own toString. The variant overloads
 * dispatch through std::visit to the matching one.
 */
#include "session/player_action.h"

namespace zolv {

namespace {

std::string cardText(const Card& card) {
  // The suit goes through its own toString, and the rank prints as a plain number.
  return "Card(" + toString(card.suit) + ", " + std::to_string(card.rank) + ")";
}

}  // namespace

std::string toString(const PlayCardAction& action) { return "PlayCard(" + cardText(action.card) + ")"; }

std::string toString(const CutDeckAction& action) { return "CutDeck(" + std::to_string(action.cutIndex) + ")"; }

std::string toString(const DeclareTrumpAction& action) { return "DeclareTrump(" + toString(action.suit) + ")"; }

std::string toString(const DeferTrumpAction& action) { return "DeferTrump(" + std::to_string(action.position) + ")"; }

std::string toString(const PlaceBidAction& action) { return "PlaceBid(" + std::to_string(action.amount) + ")"; }

std::string toString(const PassBidAction&) { return "PassBid()"; }

std::string toString(const DeclareKavroAction& action) { return "DeclareKavro(" + toString(action.suit) + ")"; }

std::string toString(const KavroAction& action) {
  // The generic lambda picks the struct overload for whichever alternative the variant holds.
  return std::visit([](const auto& a) { return toString(a); }, action);
}

std::string toString(const YornAction& action) {
  return std::visit([](const auto& a) { return toString(a); }, action);
}

// A PlayerAction unwraps twice: first to KavroAction or YornAction, then through that overload to
// the struct.
std::string toString(const PlayerAction& action) {
  return std::visit([](const auto& a) { return toString(a); }, action);
}

}  // namespace zolv
