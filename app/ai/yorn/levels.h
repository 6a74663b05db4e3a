#pragma once

// The six-player card chooser of a configured bot level (`forBotLevel`).

#include "ai/levels.h"
#include "engine/yorn/types.h"

namespace zolv::yorn {

using CardChooser = Card (*)(const MatchView&);

CardChooser cardChooserForLevel(int level);

}  // namespace zolv::yorn
