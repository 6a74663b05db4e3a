/*
 * Gets the level-3 four-player card by a JSON round trip through the engine bridge.
 */
#include "ai/level3.h"

#include "engine/engine_bridge.h"

namespace zolv {

Card chooseCardLevel3(const MatchView& view) {
  return Card::fromJson(Json::parse(engineChooseCardLevel3Json(view.toJson().dump())));
}

}  // namespace zolv
