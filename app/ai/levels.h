#pragma once

// The card chooser of a configured bot level: 1, 2 and 3 choose with their
// own level; any other level plays with level 3.

#include "engine/types.h"

namespace zolv {

using CardChooser = Card (*)(const MatchView&);

CardChooser cardChooserForLevel(int level);

}  // namespace zolv
