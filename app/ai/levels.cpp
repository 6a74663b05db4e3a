#include "ai/levels.h"

#include "ai/level1.h"
#include "ai/level2.h"
#include "ai/level3.h"

namespace zolv {

CardChooser cardChooserForLevel(int level) {
  switch (level) {
    case 1: return &chooseCardLevel1;
    case 2: return &chooseCardLevel2;
    default: return &chooseCardLevel3;
  }
}

}  // namespace zolv
