#pragma once

// The four-player match as the table's score pieces draw it, rebuilt from
// what one seat may see: the viewer's own hand, empty hands for the others,
// and the round's result derived from the tricks once the round is complete.
// Every session (offline, tutorial, online) gives payloads of this form.

#include <vector>

#include "engine/types.h"
#include "multiplayer/protocol/payload.h"

namespace zolv {

// Throws StateError when the payload's view cannot be read or names a seat
// outside 0..3, so nothing is ever indexed out of range.
MatchState kavroToDisplayMatch(const std::vector<PlayerInfo>& players, const MatchViewPayload& payload);

}  // namespace zolv
