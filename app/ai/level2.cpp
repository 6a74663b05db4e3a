/*
 * Gets the level-2 four-player card by a JSON round trip through the engine bridge.
 */
#include "ai/level2.h"

#include "engine/engine_bridge.h"

namespace zolv {

Card chooseCardLevel2(const MatchView& view) {
  return Card::fromJson(Json::parse(engineChooseCardLevel2Json(view.toJson().dump())));
}

}  // namespace zolv
