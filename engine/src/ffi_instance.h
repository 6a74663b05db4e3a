// The envelopes of the handle exports, written once for both games' registry
// results. Keys are sorted at every depth.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "ffi.h"
#include "instance.h"

namespace zolv::ffi {

// {"events":[..],"match":{..},"ok":true}, {"error":message,"ok":false} or
// {"error":"unknown match handle","ok":false}.
template <class Match, class Event>
char* instance_result_json(const instance::Result<Match, Event>& result) {
  if (const auto* applied = std::get_if<instance::Applied<Match, Event>>(&result)) {
    return generic_to_c_string(match_envelope(applied->match, applied->events));
  }
  if (const auto* refused = std::get_if<instance::RuleError>(&result)) {
    return generic_to_c_string(error_envelope(refused->message));
  }
  return generic_to_c_string(error_envelope(instance::kUnknownHandle));
}

// {"events":[..],"match":{..},"stepped":..} or
// {"error":"unknown match handle","stepped":false}.
template <class Match, class Event>
char* step_json(const std::optional<instance::Step<Match, Event>>& step) {
  json::Generic envelope = json::Generic::object();
  if (!step.has_value()) {
    envelope["error"] = std::string(instance::kUnknownHandle);
    envelope["stepped"] = false;
  } else {
    envelope["events"] = json::to_generic(step->events);
    envelope["match"] = json::to_generic(step->match);
    envelope["stepped"] = step->stepped;
  }
  return generic_to_c_string(envelope);
}

// {"events":[..],"handle":..,"match":{..}}
template <class Match, class Event>
char* created_json(const instance::Created<Match, Event>& created) {
  json::Generic envelope = json::Generic::object();
  envelope["events"] = json::to_generic(created.events);
  envelope["handle"] = created.handle;
  envelope["match"] = json::to_generic(created.match);
  return generic_to_c_string(envelope);
}

// The view in declaration order, or {"error":"unknown match handle"}.
template <class View>
char* player_view_json(const std::optional<View>& view) {
  if (!view.has_value()) {
    json::Generic envelope = json::Generic::object();
    envelope["error"] = std::string(instance::kUnknownHandle);
    return generic_to_c_string(envelope);
  }
  return write_json_result(*view);
}

}  // namespace zolv::ffi
