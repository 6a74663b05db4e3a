#pragma once

// Checks that a four-player round or match that came from outside (a stored
// draft, a message) is one the engine accepts. The engine ends the process on
// input it could not have produced, so such data is checked here first and
// refused with a reason instead.

#include "engine/json_read.h"
#include "engine/types.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace zolv {

// Outside data that the engine would not accept.
class InvalidStateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The first problem found, or none when the engine accepts the round.
std::optional<std::string> roundProblem(const RoundState& round);
// The first problem found, or none. With `ownSeat`, that seat must be one of
// the roster's.
std::optional<std::string> matchProblem(const MatchState& match, std::optional<int> ownSeat = std::nullopt);

// A seat view from outside (a server payload) whose hand or trick will be
// handed to the engine's trick helpers.
std::optional<std::string> playerViewProblem(const PlayerView& view);

// Strict reading plus the checks above; any failure is an exception
// (InvalidStateError for a well-formed state the engine would not accept).
RoundState readCheckedRound(const Json& json);
MatchState readCheckedMatch(const Json& json, std::optional<int> ownSeat = std::nullopt);
PlayerView readCheckedPlayerView(const Json& json);

}  // namespace zolv
