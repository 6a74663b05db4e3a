// The four-player match lifecycle: creating a match, starting each round,
// scoring a finished round and gathering the cards for the next deal.
// Every function is pure apart from its random draws; inputs are never changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "types.h"

namespace zolv::match_engine {

inline constexpr std::uint8_t kWinningPoints = 7;

// A match operation's outcome: the new match with its events, or the message
// of a rule error.
struct MatchResult {
  bool ok = false;
  MatchWithEvents value;
  std::string error;

  static MatchResult success(MatchState match, std::vector<GameEvent> events) {
    return MatchResult{true, MatchWithEvents{std::move(match), std::move(events)}, {}};
  }
  static MatchResult failure(std::string message) { return MatchResult{false, {}, std::move(message)}; }
};

// A fresh round awaiting the cut: the hakem is the seat after the dealer in
// turn order, (dealer - 1) & 3, and both takes the turn and leads the empty
// current trick; the deck is kept in the given order, nothing dealt yet.
RoundState begin_round(Seat dealer, std::uint32_t round_number, std::vector<Card> deck);

// A new match with a random dealer and a shuffled fresh deck.
MatchWithEvents create_match(const std::array<PlayerInfo, kSeats>& players);

// A new match with the given dealer (not checked) and the deck in the given
// order; fails unless the deck holds exactly 52 cards.
MatchResult create_match_with_deck(const std::array<PlayerInfo, kSeats>& players, Seat dealer,
                                   const std::vector<Card>& deck);

// Scores the finished current round and either ends the match or starts the
// next round.
MatchResult apply_round_result(const MatchState& match);

// Every card of the round: the finished tricks in play order, then the hands
// left over, from the hakem's hand round to the dealer's.
std::vector<Card> collect_cards_for_next_deck(const RoundState& round);

}  // namespace zolv::match_engine
