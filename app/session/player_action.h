#pragma once

// The decisions a local player can take at the table, as plain values. A
// game's screen builds its game's action (`KavroAction` or `YornAction`) from
// a gesture and hands it to the event player, which shows it at once and
// forwards the very same value through the player port to the session. Only
// the places that act on an action look inside it, with `std::visit`.

#include "engine/types.h"

#include <string>
#include <variant>

namespace zolv {

// Both games: the local player plays this card.
struct PlayCardAction {
  Card card;
  friend bool operator==(const PlayCardAction&, const PlayCardAction&) = default;
};

// Both games: cut the deck at this point, 0 up to the deck size (52 or 48).
struct CutDeckAction {
  int cutIndex = 0;
  friend bool operator==(const CutDeckAction&, const CutDeckAction&) = default;
};

// Four-player: the hakem names this suit as trump.
struct DeclareTrumpAction {
  Suit suit = Suit::s;
  friend bool operator==(const DeclareTrumpAction&, const DeclareTrumpAction&) = default;
};

// Four-player: the hakem defers the trump to his 11th or 13th card.
struct DeferTrumpAction {
  int position = 11;
  friend bool operator==(const DeferTrumpAction&, const DeferTrumpAction&) = default;
};

// Six-player: a bid of this many tricks.
struct PlaceBidAction {
  int amount = 0;
  friend bool operator==(const PlaceBidAction&, const PlaceBidAction&) = default;
};

// Six-player: a pass in the bidding.
struct PassBidAction {
  friend bool operator==(const PassBidAction&, const PassBidAction&) = default;
};

// Six-player: the winning bidder names the trump (the kavro).
struct DeclareKavroAction {
  Suit suit = Suit::s;
  friend bool operator==(const DeclareKavroAction&, const DeclareKavroAction&) = default;
};

// What the four-player table offers.
using KavroAction = std::variant<PlayCardAction, CutDeckAction, DeclareTrumpAction, DeferTrumpAction>;
// What the six-player table offers.
using YornAction = std::variant<PlayCardAction, CutDeckAction, PlaceBidAction, PassBidAction, DeclareKavroAction>;
// An action at either table, as the game-neutral event player carries it.
using PlayerAction = std::variant<KavroAction, YornAction>;

// For logs only: the action's name without "Action" and its field in
// parentheses, e.g. "CutDeck(17)".
std::string toString(const PlayCardAction& action);
std::string toString(const CutDeckAction& action);
std::string toString(const DeclareTrumpAction& action);
std::string toString(const DeferTrumpAction& action);
std::string toString(const PlaceBidAction& action);
std::string toString(const PassBidAction& action);
std::string toString(const DeclareKavroAction& action);
std::string toString(const KavroAction& action);
std::string toString(const YornAction& action);
std::string toString(const PlayerAction& action);

// Builds one visitor from several lambdas, for `std::visit` at the places
// that dispatch an action.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace zolv
