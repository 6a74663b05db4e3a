#pragma once

// The six-player game's rules for the seat loop (session/seat_loop.h): the
// first seat of the bidding order cuts, the seats bid in turn, the winning
// bidder names the kavro when the engine asks for it, and the seat on turn
// plays; a finished or dead hand is scored by the engine alone. Who acts
// next is answered as the engine's own seat loop answers it (a test compares
// the two over random matches).

#include "engine/yorn/round.h"
#include "engine/yorn/types.h"
#include "session/player_action.h"
#include "session/seat_loop.h"

#include <functional>
#include <optional>
#include <vector>

namespace zolv {

// What the match asks of the seat it waits for.
enum class YornAsk { cut, bid, kavro, card };

// The player of a seat, a computer player or a tool's script: one answer
// per kind of ask.
struct YornSeatPlayer {
  std::function<int()> cutIndex;
  // The amount to bid, or none to pass.
  std::function<std::optional<int>()> bid;
  std::function<Suit()> kavro;
  std::function<Card()> card;
};

struct YornSeatRules {
  using Match = yorn::MatchState;
  using Action = YornAction;

  // The kavro is asked while the engine waits for it.
  static std::optional<YornAsk> ask(yorn::RoundPhase phase, bool kavroAsked);
  static std::optional<YornAsk> ask(const yorn::RoundState& round);
  static std::optional<int> actingSeat(const yorn::RoundState& round);
  static bool asks(const yorn::RoundState& round, const YornAction& action);
  static YornAction decide(YornAsk ask, const YornSeatPlayer& player);
  // The engine's computer player of `seat`: a random cut, the shared bid and
  // kavro choices and the card of `level`.
  static YornSeatPlayer bot(const yorn::MatchState& match, int seat, int level);

  static yorn::RoundActionResult apply(const yorn::RoundState& round, int seat, const YornAction& action);
  // The match after an accepted result; a refused one is a state error.
  static SeatStep<yorn::MatchState> applied(const yorn::MatchState& match, const yorn::RoundActionResult& result);
  static SeatStep<yorn::MatchState> applied(const yorn::MatchState& match, int seat, const YornAction& action) {
    return applied(match, apply(match.round, seat, action));
  }
  static SeatStep<yorn::MatchState> automaticStep(const yorn::MatchState& match);

  // The event objects of an engine reply's event array, in order; anything
  // else in it is dropped.
  static std::vector<Json> eventMaps(const Json& events);
};

}  // namespace zolv
