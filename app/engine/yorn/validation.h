#pragma once

// Checks that a six-player hand or match that came from outside is one the
// engine accepts, so that it is refused here instead of ending the process
// inside the engine.

#include "engine/json_read.h"
#include "engine/validation.h"
#include "engine/yorn/types.h"

#include <optional>
#include <string>

namespace zolv::yorn {

std::optional<std::string> roundProblem(const RoundState& round);
std::optional<std::string> matchProblem(const MatchState& match, std::optional<int> ownSeat = std::nullopt);

// A seat view from outside whose hand or trick will reach the engine.
std::optional<std::string> playerViewProblem(const PlayerView& view);

// Strict reading plus the checks above (InvalidStateError when refused).
RoundState readCheckedRound(const Json& json);
MatchState readCheckedMatch(const Json& json, std::optional<int> ownSeat = std::nullopt);
PlayerView readCheckedPlayerView(const Json& json);

}  // namespace zolv::yorn
