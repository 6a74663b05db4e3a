#pragma once

// The four-player game's rules for the seat loop (session/seat_loop.h): the
// hakem cuts and names or defers the trump, then the seat on turn plays; a
// deferred trump is revealed and a finished round scored by the engine alone.

#include "engine/round.h"
#include "engine/types.h"
#include "session/player_action.h"
#include "session/seat_loop.h"

#include <functional>
#include <optional>

namespace zolv {

// What the match asks of the seat it waits for.
enum class KavroAsk { cut, trump, card };

// The player of a seat, a computer player or a tool's script: one answer
// per kind of ask.
struct KavroSeatPlayer {
  std::function<int()> cutIndex;
  // A `DeclareTrumpAction` or a `DeferTrumpAction`.
  std::function<KavroAction()> trump;
  std::function<Card()> card;
};

struct KavroSeatRules {
  using Match = MatchState;
  using Action = KavroAction;

  static std::optional<KavroAsk> ask(RoundPhase phase);
  static std::optional<KavroAsk> ask(const RoundState& round) { return ask(round.phase); }
  static std::optional<int> actingSeat(const RoundState& round);
  // A deferral also needs position 11 or 13.
  static bool asks(const RoundState& round, const KavroAction& action);
  static KavroAction decide(KavroAsk ask, const KavroSeatPlayer& player);
  // The engine's computer player of `seat`: a random cut, the shared trump
  // decision and the card of `level`.
  static KavroSeatPlayer bot(const MatchState& match, int seat, int level);

  static RoundActionResult apply(const RoundState& round, int seat, const KavroAction& action);
  // The match after an accepted result; a refused one is a state error.
  static SeatStep<MatchState> applied(const MatchState& match, const RoundActionResult& result);
  static SeatStep<MatchState> applied(const MatchState& match, int seat, const KavroAction& action) {
    return applied(match, apply(match.round, seat, action));
  }
  static SeatStep<MatchState> automaticStep(const MatchState& match);
};

}  // namespace zolv
