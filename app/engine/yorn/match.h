#pragma once

// Six-player match calls.

#include "engine/json_read.h"
#include "engine/yorn/types.h"

#include <vector>

namespace zolv::yorn {

struct MatchWithEvents {
  MatchState match;
  Json events = Json::array();  // the reply's event array as it stood
};

// A new match for six roster entries, names and avatars put back. The
// engine's hand-start event is not read: callers emit none from it.
MatchState createMatch(const std::vector<PlayerInfo>& roster);

// Moves the lead by the finished hand's points and starts the next hand or
// ends the match. A hand still being bid or played raises a StateError with
// the engine's message.
MatchWithEvents applyHandResult(const MatchState& match);

MatchState withIdentity(MatchState engineMatch, const std::vector<PlayerInfo>& roster);

}  // namespace zolv::yorn
