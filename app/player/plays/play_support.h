#pragma once

// Small readers and writers shared by both games' playbooks. Event maps come
// from a session or a server, so the lenient readers here turn a missing or
// mistyped key into "none" instead of failing: such a key only leaves a field
// of a play empty.

#include "engine/json_read.h"
#include "engine/types.h"
#include "multiplayer/protocol/payload.h"
#include "player/beat_scheduler.h"

#include <optional>
#include <string>
#include <string_view>

namespace zolv::plays {

// The event's "type"; missing or not a text: the empty text.
std::string eventType(const Json& event);
// An integer value, else none.
std::optional<int> intOrNone(const Json& event, std::string_view key);
// A boolean value, else false.
bool flagOrFalse(const Json& event, std::string_view key);
// A card when the value is a map, else none (a malformed map fails).
std::optional<Card> cardOrNone(const Json& event, std::string_view key);
// A suit when the value is a suit letter, else none.
std::optional<Suit> suitOrNone(const Json& event, std::string_view key);

// Log text of an optional value: the value, or "null".
std::string textOf(const std::optional<int>& value);

// Copies `key` of `from` into `into`; a key missing in `from` is removed.
void copyKey(Json& into, const Json& from, std::string_view key);

// The presented status and winner on `base` (winner none when the presented
// one is none).
MatchViewPayload withPresentedStatus(MatchViewPayload base, const MatchViewPayload& presented);

inline BeatDuration msToBeat(int ms) { return std::chrono::milliseconds(ms); }

}  // namespace zolv::plays
