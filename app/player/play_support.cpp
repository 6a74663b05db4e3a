/*
 * Lenient readers over event maps, built on one lookup that yields null when the event is not an
 * object or lacks the key. Each reader then checks the JSON type and returns none, false or empty
 * text instead of throwing. copyKey mirrors one key from one map into another. isOwnCardEcho
 * matches a stream event against a local card field by field. cutDeckPlan builds the fixed plan
 * for the local cut.
 */
#include "player/play_support.h"

namespace zolv::plays {

namespace {
// Null both for a non-object (array, scalar, null) and for a missing key, so every reader tests a
// single pointer.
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
  // Outside the int range the value is none, not a truncated number.
  try {
    return json_read::toInt(*value, key);
  } catch (const TypeError&) {
    return std::nullopt;
  }
}

bool flagOrFalse(const Json& event, std::string_view key) {
  const Json* value = member(event, key);
  return value && value->is_boolean() && value->get<bool>();
}

std::optional<bool> boolOrNone(const Json& event, std::string_view key) {
  const Json* value = member(event, key);
  if (!value || !value->is_boolean()) {
    return std::nullopt;
  }
  return value->get<bool>();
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
  // Compares the text with each suit's wire form in turn; text that matches no suit gives none
  // rather than an error.
  for (Suit suit : kAllSuits) {
    if (suitToJson(suit) == text) {
      return suit;
    }
  }
  return std::nullopt;
}

std::string textOf(const std::optional<int>& value) { return value ? std::to_string(*value) : "null"; }

void copyKey(Json& into, const Json& from, std::string_view key) {
  const std::string name(key);
  const Json* value = member(from, key);
  // A key missing in `from` is erased from `into`. The erase only applies when `into` is an
  // object; any other `into` is left as it is.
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

bool isOwnCardEcho(const StreamEvent& event, int mySeat, const Card& card) {
  // Both checks go through the lenient readers, so an event without a type or seat simply fails to
  // match. An optional seat that is none never equals mySeat.
  if (eventType(event.event) != "card_played" || intOrNone(event.event, "seat") != mySeat) {
    return false;
  }
  const Json* shown = member(event.event, "card");
  if (!shown || !shown->is_object()) {
    return false;
  }
  const Json* suit = member(*shown, "suit");
  const Json* rank = member(*shown, "rank");
  // Suit and rank are compared directly on the JSON, by wire text and integer, without building a
  // Card. A malformed card map therefore gives false here, where cardOrNone would fail.
  return suit && suit->is_string() && suit->get<std::string>() == suitToJson(card.suit) && rank &&
         rank->is_number_integer() && rank->get<int>() == card.rank;
}

ActPlan cutDeckPlan(const CutDeckAction& cut, const MatchViewPayload& presented) {
  // The cut is a silent play labelled with its index, e.g. "act · cut_deck @ 17". The view comes
  // from closeTurn of the presented payload, and no echo predicate is set.
  return ActPlan{std::make_shared<SilentPlay>("act · cut_deck @ " + std::to_string(cut.cutIndex)),
                 closeTurn(presented), {}};
}

}  // namespace zolv::plays
