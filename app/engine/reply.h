#pragma once

// Reading the engine's replies to rule and match calls, the same for both
// games: an object with "ok", and either the new state with "events" or an
// "error".

#include "engine/json_read.h"

#include <string>
#include <vector>

namespace zolv::reply {

// The reply text as a JSON object (`what` names it in the error).
Json parseObject(const std::string& text, std::string_view what);

// "ok" is the boolean true.
bool isOk(const Json& reply);

// A rule call's rejection: "error", which must be a text, or "illegal" when
// there is none.
std::string rejection(const Json& reply);

// A match call must succeed: otherwise a StateError with "error" when it is a
// text, else "illegal".
void requireOk(const Json& reply);

// "events" as the array it is; missing or null gives an empty array.
Json eventArray(const Json& reply);

// "events" as a list of event objects; missing or null gives none.
std::vector<Json> eventList(const Json& reply);

}  // namespace zolv::reply
