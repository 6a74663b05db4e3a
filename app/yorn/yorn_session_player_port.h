#pragma once

// The player port of the six-player table over an online or an offline
// six-player session. Like the four-player port it holds only the session,
// which it does not own.

#include "player/session_player_port.h"
#include "session/game_session.h"

namespace zolv {

class YornSessionPlayerPort final : public SessionPlayerPort<YornGameSession> {
 public:
  explicit YornSessionPlayerPort(YornGameSession& session) : SessionPlayerPort(session) {}
};

}  // namespace zolv
