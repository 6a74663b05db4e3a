#pragma once

// Four-player match calls: creating a match and scoring a finished round.
// Every match that comes back carries the local names and avatars again.

#include "engine/json_read.h"
#include "engine/types.h"

#include <string>
#include <vector>

namespace zolv {

struct MatchWithEvents {
  MatchState match;
  std::vector<Json> events;  // the engine's event objects, in order
};

// A new match for four roster entries (the engine sees seat and bot flag only).
MatchWithEvents createMatch(const std::vector<PlayerInfo>& roster);

// Scores the finished round and starts the next one or ends the match. A
// round that is not finished raises a StateError with the engine's message.
MatchWithEvents applyRoundResult(const MatchState& match);

// The engine's match with only the players replaced by their merge with the
// local roster.
MatchState withIdentity(MatchState engineMatch, const std::vector<PlayerInfo>& roster);

}  // namespace zolv
