/*
 * Gets the level-3 six-player card by a JSON round trip through the engine bridge.
 */
#include "ai/yorn/level3.h"

#include "engine/engine_bridge.h"

namespace zolv::yorn {

Card chooseCardLevel3(const MatchView& view) {
  return Card::fromJson(Json::parse(engineYornChooseCardLevel3Json(view.toJson().dump())));
}

}  // namespace zolv::yorn
