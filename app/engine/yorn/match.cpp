#include "engine/yorn/match.h"

#include "engine/engine_bridge.h"

namespace zolv::yorn {

MatchState withIdentity(MatchState engineMatch, const std::vector<PlayerInfo>& roster) {
  engineMatch.players = mergeRosterIdentity(engineMatch.players, roster);
  return engineMatch;
}

MatchState createMatch(const std::vector<PlayerInfo>& roster) {
  const Json reply = Json::parse(engineYornCreateMatchJson(playersToJson(roster).dump()));
  json_read::object(reply, "a match reply");
  return withIdentity(MatchState::fromJson(json_read::requiredObject(reply, "match")), roster);
}

MatchWithEvents applyHandResult(const MatchState& match) {
  const Json reply = Json::parse(engineYornApplyHandResultJson(match.toJson().dump()));
  json_read::object(reply, "a match reply");
  const auto ok = reply.find("ok");
  if (ok == reply.end() || !ok->is_boolean() || !ok->get<bool>()) {
    const Json* error = json_read::optional(reply, "error");
    throw StateError(error != nullptr && error->is_string() ? error->get<std::string>() : "illegal");
  }
  MatchState next = MatchState::fromJson(json_read::requiredObject(reply, "match"));
  const Json* events = json_read::optional(reply, "events");
  if (events != nullptr && !events->is_array()) {
    throw TypeError("expected an array in \"events\"");
  }
  return MatchWithEvents{withIdentity(std::move(next), match.players), events == nullptr ? Json::array() : *events};
}

}  // namespace zolv::yorn
