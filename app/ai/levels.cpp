/*
 * Maps a bot level to a four-player chooser; any level other than 1 or 2 gets level 3.
 */
#include "ai/levels.h"

#include "ai/level1.h"
#include "ai/level2.h"
#include "ai/level3.h"

namespace zolv {

CardChooser cardChooserForLevel(int level) {
  return forBotLevel<CardChooser>(level, &chooseCardLevel1, &chooseCardLevel2, &chooseCardLevel3);
}

}  // namespace zolv
