/*
 * Copies a payload with its turn cleared, everything else unchanged.
 */
#include "player/game_play.h"

namespace zolv {

MatchViewPayload closeTurn(const MatchViewPayload& payload) {
  MatchViewPayload closed = payload;
  closed.turn.reset();
  return closed;
}

}  // namespace zolv
