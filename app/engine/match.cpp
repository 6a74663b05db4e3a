#include "engine/match.h"

#include "engine/engine_bridge.h"

namespace zolv {

namespace {

std::vector<Json> eventsOf(const Json& reply) {
  std::vector<Json> events;
  const Json* list = json_read::optional(reply, "events");
  if (list == nullptr) {
    return events;
  }
  if (!list->is_array()) {
    throw TypeError("expected an array in \"events\"");
  }
  for (const Json& event : *list) {
    json_read::object(event, "an event");
    events.push_back(event);
  }
  return events;
}

}  // namespace

MatchState withIdentity(MatchState engineMatch, const std::vector<PlayerInfo>& roster) {
  engineMatch.players = mergeRosterIdentity(engineMatch.players, roster);
  return engineMatch;
}

MatchWithEvents createMatch(const std::vector<PlayerInfo>& roster) {
  const Json reply = Json::parse(engineCreateMatchJson(playersToJson(roster).dump()));
  json_read::object(reply, "a match reply");
  MatchState match = MatchState::fromJson(json_read::requiredObject(reply, "match"));
  return MatchWithEvents{withIdentity(std::move(match), roster), eventsOf(reply)};
}

MatchWithEvents applyRoundResult(const MatchState& match) {
  const Json reply = Json::parse(engineApplyRoundResultJson(match.toJson().dump()));
  json_read::object(reply, "a match reply");
  const auto ok = reply.find("ok");
  if (ok == reply.end() || !ok->is_boolean() || !ok->get<bool>()) {
    const Json* error = json_read::optional(reply, "error");
    throw StateError(error != nullptr && error->is_string() ? error->get<std::string>() : "illegal");
  }
  MatchState next = MatchState::fromJson(json_read::requiredObject(reply, "match"));
  return MatchWithEvents{withIdentity(std::move(next), match.players), eventsOf(reply)};
}

}  // namespace zolv
