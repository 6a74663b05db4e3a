/*
 * Wraps the engine's six-player match calls. Each call sends the roster or the match as JSON text
 * and parses the reply object. It then passes the returned match through withIdentity, so the
 * players keep the client's identity data.
 */
#include "engine/yorn/match.h"

#include "engine/engine_bridge.h"
#include "engine/reply.h"

namespace zolv::yorn {

MatchState withIdentity(MatchState engineMatch, const std::vector<PlayerInfo>& roster) {
  engineMatch.players = mergeRosterIdentity(engineMatch.players, roster);
  return engineMatch;
}

MatchState createMatch(const std::vector<PlayerInfo>& roster) {
  const Json reply = reply::parseObject(engineYornCreateMatchJson(listToJson(roster).dump()), "a match reply");
  return withIdentity(MatchState::fromJson(json_read::requiredObject(reply, "match")), roster);
}

MatchWithEvents applyHandResult(const MatchState& match) {
  const Json reply = reply::parseObject(engineYornApplyHandResultJson(match.toJson().dump()), "a match reply");
  reply::requireOk(reply);
  MatchState next = MatchState::fromJson(json_read::requiredObject(reply, "match"));
  // Identity is merged from the input match's players, since the reply's own players are the
  // engine's.
  return MatchWithEvents{withIdentity(std::move(next), match.players), reply::eventArray(reply)};
}

}  // namespace zolv::yorn
