/*
 * Reads engine reply text into a JSON object and pulls out its success flag, error text and event
 * list for both rule and match calls.
 */
#include "engine/reply.h"

namespace zolv::reply {

Json parseObject(const std::string& text, std::string_view what) {
  Json reply = Json::parse(text);
  json_read::object(reply, what);
  return reply;
}

bool isOk(const Json& reply) {
  const auto ok = reply.find("ok");
  // Anything but a boolean true counts as failure without throwing, including a missing "ok" or
  // the string "true".
  return ok != reply.end() && ok->is_boolean() && ok->get<bool>();
}

std::string rejection(const Json& reply) {
  const Json* error = json_read::optional(reply, "error");
  return error == nullptr ? "illegal" : json_read::toText(*error, "error");
}

void requireOk(const Json& reply) {
  if (!isOk(reply)) {
    const Json* error = json_read::optional(reply, "error");
    // Unlike rejection, a non-string "error" here does not throw a TypeError; it is replaced by
    // "illegal".
    throw StateError(error != nullptr && error->is_string() ? error->get<std::string>() : "illegal");
  }
}

namespace {

// The "events" array, or nullptr when missing or null.
const Json* events(const Json& reply) {
  const Json* list = json_read::optional(reply, "events");
  if (list != nullptr && !list->is_array()) {
    throw TypeError("expected an array in \"events\"");
  }
  return list;
}

}  // namespace

Json eventArray(const Json& reply) {
  const Json* list = events(reply);
  return list == nullptr ? Json::array() : *list;
}

std::vector<Json> eventList(const Json& reply) {
  std::vector<Json> out;
  if (const Json* list = events(reply)) {
    out.reserve(list->size());
    for (const Json& event : *list) {
      // One non-object element fails the whole list, while eventArray returns the array without
      // checking its elements.
      out.push_back(json_read::object(event, "an event"));
    }
  }
  return out;
}

}  // namespace zolv::reply
