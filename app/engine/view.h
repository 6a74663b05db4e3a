#pragma once

// Four-player seat views computed by the engine.

#include "engine/types.h"

namespace zolv {

PlayerView getPlayerView(const MatchState& match, int seat);
MatchView getMatchView(const MatchState& match, int seat);

}  // namespace zolv
