#pragma once

// The client's one seat loop: whose decision the match waits for, and, while
// that is a computer seat's, its move, until a person must act. A game
// supplies its rules (`KavroSeatRules`, `YornSeatRules`):
//
//   Match, Action               its match state and its action variant
//   actingSeat(round)           the seat the match waits for, as the engine's
//                               own seat loop answers it; none while the
//                               engine moves on by itself
//   ask(round)                  what that seat is asked for
//   asks(round, action)         whether the action answers that ask
//   automaticStep(match)        the engine's own move (a finished deal scored,
//                               a deferred trump revealed)
//   bot(match, seat, level)     the computer player of a seat
//   decide(ask, player)         a seat player's answer to an ask
//   applied(match, seat, action) the match after an accepted action
//
// The offline sessions run it on their matches; the match tools use the same
// rules for their scripted players.

#include "engine/json_read.h"
#include "session/offline_stream.h"

#include <optional>
#include <variant>
#include <vector>

namespace zolv {

// A match after one step, with the engine's events of the step.
template <typename Match>
struct SeatStep {
  Match match;
  std::vector<Json> events;
};

// The match waits for the person at `seat`.
struct PersonToAct {
  int seat = 0;
};

// The next step of the loop on `match`: the engine's own move, the move of
// the computer seat on turn (at `level`), or the person who must act.
template <typename Rules>
std::variant<PersonToAct, SeatStep<typename Rules::Match>> nextSeatStep(const typename Rules::Match& match,
                                                                         int level) {
  const std::optional<int> seat = Rules::actingSeat(match.round);
  if (!seat) return Rules::automaticStep(match);
  if (!isBotSeat(match.players, *seat)) return PersonToAct{*seat};
  return Rules::applied(match, *seat, Rules::decide(*Rules::ask(match.round), Rules::bot(match, *seat, level)));
}

// One step of an offline session's bot loop on its `match` and `stream`:
// false when a person must act (the turn is then opened and announced).
template <typename Rules>
bool runSeatStep(typename Rules::Match& match, int level, OfflineStream& stream) {
  auto next = nextSeatStep<Rules>(match, level);
  if (const auto* person = std::get_if<PersonToAct>(&next)) {
    stream.openAndAnnounceTurn(person->seat);
    return false;
  }
  auto& step = std::get<SeatStep<typename Rules::Match>>(next);
  match = std::move(step.match);
  stream.applyStep(step.events);
  return true;
}

// The person at `seat` may take `action` now: the match waits for that seat
// and asks for this kind of action.
template <typename Rules>
bool seatMayTake(const typename Rules::Match& match, int seat, const typename Rules::Action& action) {
  return Rules::actingSeat(match.round) == seat && Rules::asks(match.round, action);
}

// The person at `seat` takes `action` through the offline `stream`: ignored
// unless a turn of theirs is open and the match asks for this kind of action;
// a refusal of the rules is recorded and shown on the stream, then
// `onRefused` runs; an accepted step is applied to `match` and sent out, then
// `onApplied` runs.
template <typename Rules, typename OnRefused, typename OnApplied>
void takeLocalAction(typename Rules::Match& match, int seat, const typename Rules::Action& action,
                     OfflineStream& stream, OnRefused onRefused, OnApplied onApplied) {
  if (!stream.canHumanAct() || !seatMayTake<Rules>(match, seat, action)) return;
  const auto result = Rules::apply(match.round, seat, action);
  if (!stream.accept(result.error)) {
    onRefused();
    return;
  }
  auto step = Rules::applied(match, result);
  match = std::move(step.match);
  stream.applyStep(step.events);
  onApplied();
}

// The seat the match waits for, when a person sits there and the match goes
// on.
template <typename Rules>
std::optional<int> awaitedPerson(const typename Rules::Match& match) {
  if (match.status != MatchStatus::inProgress) return std::nullopt;
  const std::optional<int> seat = Rules::actingSeat(match.round);
  if (!seat || isBotSeat(match.players, *seat)) return std::nullopt;
  return seat;
}

}  // namespace zolv
