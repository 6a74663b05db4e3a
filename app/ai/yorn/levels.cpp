#include "ai/yorn/levels.h"

#include "ai/yorn/level1.h"
#include "ai/yorn/level2.h"
#include "ai/yorn/level3.h"

namespace zolv::yorn {

CardChooser cardChooserForLevel(int level) {
  switch (level) {
    case 1: return &chooseCardLevel1;
    case 2: return &chooseCardLevel2;
    default: return &chooseCardLevel3;
  }
}

}  // namespace zolv::yorn
