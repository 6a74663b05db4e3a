#pragma once

// The engine's level-3 computer player for the four-player game.

#include "engine/types.h"

namespace zolv {

Card chooseCardLevel3(const MatchView& view);

}  // namespace zolv
