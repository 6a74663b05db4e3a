/*
 * Each view is made by writing the match as JSON text, letting the engine build that seat's view
 * as JSON, and reading it back.
 */
#include "engine/yorn/view.h"

#include "engine/engine_bridge.h"

namespace zolv::yorn {

PlayerView getPlayerView(const MatchState& match, int seat) {
  return PlayerView::fromJson(Json::parse(engineYornGetPlayerViewJson(match.toJson().dump(), seat)));
}

MatchView getMatchView(const MatchState& match, int seat) {
  return MatchView::fromJson(Json::parse(engineYornGetMatchViewJson(match.toJson().dump(), seat)));
}

}  // namespace zolv::yorn
