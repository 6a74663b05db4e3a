#pragma once

// The engine's level-2 six-player computer player.

#include "engine/yorn/types.h"

namespace zolv::yorn {

Card chooseCardLevel2(const MatchView& view);

}  // namespace zolv::yorn
