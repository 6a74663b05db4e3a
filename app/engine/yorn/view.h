#pragma once

// Six-player seat views computed by the engine.

#include "engine/yorn/types.h"

namespace zolv::yorn {

PlayerView getPlayerView(const MatchState& match, int seat);
MatchView getMatchView(const MatchState& match, int seat);

}  // namespace zolv::yorn
