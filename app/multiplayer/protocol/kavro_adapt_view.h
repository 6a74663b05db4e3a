#pragma once

// The four-player match as the table's score pieces draw it, rebuilt from
// what one seat may see: the viewer's own hand, empty hands for the others,
// and the round's result derived from the tricks once the round is complete.
// Every session (offline, tutorial, online) gives payloads of this form.

#include <vector>

#include "engine/types.h"
#include "multiplayer/protocol/payload.h"

namespace zolv {

// A view that cannot be read throws the reader's error; one whose own seat is
// outside 0..3 is an ArgumentError "kavro view seat out of range: " + the
// seat, so nothing is ever indexed out of range.
MatchState kavroToDisplayMatch(const std::vector<PlayerInfo>& players, const MatchViewPayload& payload);

}  // namespace zolv
