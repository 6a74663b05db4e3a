/*
 * Reads fields out of stream-event maps without throwing on a bad shape: every reader goes through
 * `member`, which gives null for a non-map event or a missing key. A wrong type then turns into
 * none, false or the empty text. `cardOrNone` is the one reader that hands a map on to
 * `Card::fromJson`.
 */
#include "player/plays/play_support.h"

namespace zolv::plays {

namespace {
// The pointer points into `object` and stays valid only while that map is unchanged; a non-map
// `object` gives null, so an array or scalar event reads as empty.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) {
    return nullptr;
  }
  auto it = object.find(std::string(key));
  return it == object.end() ? nullptr : &*it;
}
}  // namespace

std::string eventType(const Json& event) {
  const Json* value = member(event, "type");
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

std::optional<int> intOrNone(const Json& event, std::string_view key) {
  const Json* value = member(event, key);
  if (!value || !value->is_number_integer()) {
    return std::nullopt;
  }
  return value->get<int>();
}

bool flagOrFalse(const Json& event, std::string_view key) {
  const Json* value = member(event, key);
  return value && value->is_boolean() && value->get<bool>();
}

std::optional<Card> cardOrNone(const Json& event, std::string_view key) {
  const Json* value = member(event, key);
  if (!value || !value->is_object()) {
    return std::nullopt;
  }
  return Card::fromJson(*value);
}

std::optional<Suit> suitOrNone(const Json& event, std::string_view key) {
  const Json* value = member(event, key);
  if (!value || !value->is_string()) {
    return std::nullopt;
  }
  const std::string text = value->get<std::string>();
  // Compares the value with each suit's JSON text in turn; text that matches no suit gives none.
  for (Suit suit : kAllSuits) {
    if (suitToJson(suit) == text) {
      return suit;
    }
  }
  return std::nullopt;
}

std::string textOf(const std::optional<int>& value) { return value ? std::to_string(*value) : "null"; }

// `into` is only erased from when it is a map, so a non-map `into` stays as it is when the key is
// absent.
void copyKey(Json& into, const Json& from, std::string_view key) {
  const std::string name(key);
  const Json* value = member(from, key);
  if (value) {
    into[name] = *value;
  } else if (into.is_object()) {
    into.erase(name);
  }
}

MatchViewPayload withPresentedStatus(MatchViewPayload base, const MatchViewPayload& presented) {
  base.status = presented.status;
  base.winner = presented.winner;
  return base;
}

}  // namespace zolv::plays
