/*
 * Runs the two match calls. The roster or match goes to the engine as JSON text, and the reply's
 * "match" and event objects are read back, with the players merged with the local identity through
 * withIdentity.
 */
#include "engine/match.h"

#include "engine/engine_bridge.h"
#include "engine/reply.h"

namespace zolv {

MatchState withIdentity(MatchState engineMatch, const std::vector<PlayerInfo>& roster) {
  engineMatch.players = mergeRosterIdentity(engineMatch.players, roster);
  return engineMatch;
}

MatchWithEvents createMatch(const std::vector<PlayerInfo>& roster) {
  const Json reply = reply::parseObject(engineCreateMatchJson(listToJson(roster).dump()), "a match reply");
  MatchState match = MatchState::fromJson(json_read::requiredObject(reply, "match"));
  return MatchWithEvents{withIdentity(std::move(match), roster), reply::eventList(reply)};
}

MatchWithEvents applyRoundResult(const MatchState& match) {
  const Json reply = reply::parseObject(engineApplyRoundResultJson(match.toJson().dump()), "a match reply");
  // This check comes before "match" is read, so a refused round surfaces as a StateError with the
  // engine's message rather than a missing-field TypeError. createMatch does no such check.
  reply::requireOk(reply);
  MatchState next = MatchState::fromJson(json_read::requiredObject(reply, "match"));
  return MatchWithEvents{withIdentity(std::move(next), match.players), reply::eventList(reply)};
}

}  // namespace zolv
