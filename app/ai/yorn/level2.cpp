/*
 * Gets the level-2 six-player card by a JSON round trip through the engine bridge.
 */
#include "ai/yorn/level2.h"

#include "engine/engine_bridge.h"

namespace zolv::yorn {

Card chooseCardLevel2(const MatchView& view) {
  return Card::fromJson(Json::parse(engineYornChooseCardLevel2Json(view.toJson().dump())));
}

}  // namespace zolv::yorn
