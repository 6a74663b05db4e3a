#pragma once

// The six-player table draws from full match state, but a stream payload
// carries only one seat's view. These rebuild a display-only match from that
// view (what the viewer cannot know stays empty) and derive the hand result
// the view does not carry. Offline, tutorial and online payloads share one
// form, so every session goes through here.

#include "engine/yorn/types.h"
#include "multiplayer/protocol/payload.h"

#include <optional>
#include <vector>

namespace zolv {

// The payload's view read as a six-player view, made into a match with the
// roster given. The viewer's own hand is copied in; other hands, the deck and
// the trick history are empty. A view whose own seat is outside 0..5 is an
// ArgumentError "yorn view seat out of range: " + the seat.
yorn::MatchState yornToDisplayMatch(const std::vector<PlayerInfo>& players, const MatchViewPayload& payload);

// The hand's result as far as the view shows it: no bid gives the dealer's
// team one point; a complete hand with a bid gives the bid to the bidder's
// team when it took at least that many tricks, else twice the bid to the
// other team. Any other state has no result yet.
std::optional<yorn::HandOutcome> yornComputeOutcome(const yorn::PlayerView& view);

}  // namespace zolv
