#pragma once

// The engine's level-3 six-player computer player.

#include "engine/yorn/types.h"

namespace zolv::yorn {

Card chooseCardLevel3(const MatchView& view);

}  // namespace zolv::yorn
