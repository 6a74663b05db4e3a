#pragma once

// The engine's level-2 computer player for the four-player game.

#include "engine/types.h"

namespace zolv {

Card chooseCardLevel2(const MatchView& view);

}  // namespace zolv
