#pragma once

// Small reads the six-player screen's files share.

#include <optional>
#include <vector>

#include "engine/yorn/types.h"
#include "multiplayer/protocol/wire.h"

namespace zolv {

// The team's entry of a per-team list; 0 when the list has none.
int teamValue(const std::vector<int>& perTeam, int team);

// The payload's view; none (and a log line) when it cannot be read.
std::optional<yorn::PlayerView> readView(const MatchViewPayload& payload);

}  // namespace zolv
