/*
 * Maps a bot level to a six-player chooser; any level other than 1 or 2 gets level 3.
 */
#include "ai/yorn/levels.h"

#include "ai/yorn/level1.h"
#include "ai/yorn/level2.h"
#include "ai/yorn/level3.h"

namespace zolv::yorn {

CardChooser cardChooserForLevel(int level) {
  return forBotLevel<CardChooser>(level, &chooseCardLevel1, &chooseCardLevel2, &chooseCardLevel3);
}

}  // namespace zolv::yorn
