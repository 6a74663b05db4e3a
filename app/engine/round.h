#pragma once

// Four-player rule calls: each writes the client's round as the engine's
// JSON, calls the engine and reads the reply back. A rule violation comes back
// as a value carrying the engine's player-facing message.

#include "engine/json_read.h"
#include "engine/types.h"

#include <optional>
#include <string>
#include <vector>

namespace zolv {

struct RoundActionResult {
  std::optional<RoundState> round;  // absent when rejected
  std::vector<Json> events;         // the engine's event objects, in order
  std::optional<std::string> error; // absent on success

  static RoundActionResult ok(RoundState round, std::vector<Json> events);
  static RoundActionResult rejected(std::string error);

  bool isOk() const { return !error.has_value(); }
};

// The reply of a rule export: "ok" true gives the round and events ("events"
// missing or null: none); anything else is a rejection with "error", or
// "illegal" when there is none.
RoundActionResult decodeRoundAction(const std::string& replyText);

RoundActionResult cutDeck(const RoundState& round, int seat, int cutIndex);
RoundActionResult declareTrump(const RoundState& round, int seat, Suit suit);
// Only 11 or 13 reach the engine; any other position is rejected here with
// the engine's own words.
RoundActionResult deferTrump(const RoundState& round, int seat, int position);
RoundActionResult revealDeferredTrump(const RoundState& round);
RoundActionResult playCard(const RoundState& round, int seat, const Card& card);

// The cards of `hand` that may be played on a trick led with `leadSuit` (the
// whole hand when there is no lead suit), in the engine's order.
std::vector<Card> legalMoves(const std::vector<Card>& hand, std::optional<Suit> leadSuit);
// The play winning the trick so far, or none for an empty trick.
std::optional<TrickPlay> currentTrickLeader(const CurrentTrick& trick, std::optional<Suit> trumpSuit);

// The JSON text of a suit letter, or null.
std::string suitArgument(std::optional<Suit> suit);
// A card list as JSON text.
std::string cardsArgument(const std::vector<Card>& cards);

}  // namespace zolv
