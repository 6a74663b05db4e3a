/*
 * Serializes the match to JSON text, passes it with the seat to the engine, and parses the
 * engine's reply as the seat's view.
 */
#include "engine/view.h"

#include "engine/engine_bridge.h"

namespace zolv {

PlayerView getPlayerView(const MatchState& match, int seat) {
  return PlayerView::fromJson(Json::parse(engineGetPlayerViewJson(match.toJson().dump(), seat)));
}

MatchView getMatchView(const MatchState& match, int seat) {
  return MatchView::fromJson(Json::parse(engineGetMatchViewJson(match.toJson().dump(), seat)));
}

}  // namespace zolv
