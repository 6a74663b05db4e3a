#pragma once

// The configured bot level, mapped once for both games: 1, 2 and 3 choose
// with their own level; any other level plays with level 3.

#include "engine/types.h"

namespace zolv {

// The one of `level1`, `level2` and `level3` that `level` plays with.
template <typename Choice>
Choice forBotLevel(int level, Choice level1, Choice level2, Choice level3) {
  switch (level) {
    case 1: return level1;
    case 2: return level2;
    default: return level3;
  }
}

using CardChooser = Card (*)(const MatchView&);

// The four-player card chooser of `level`.
CardChooser cardChooserForLevel(int level);

}  // namespace zolv
