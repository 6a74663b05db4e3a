#pragma once

// The player port of the six-player table over an online or an offline
// six-player session. Like the four-player port it holds only the session,
// which it does not own.

#include "player/session_player_port.h"
#include "session/game_session.h"

#include <string>
#include <vector>

namespace zolv {

class YornSessionPlayerPort final : public SessionPlayerPort<YornGameSession, OnlineYornSession> {
 public:
  explicit YornSessionPlayerPort(YornGameSession& session) : SessionPlayerPort(session) {}

  int mySeat() const override { return session_.mySeat(); }
  Detach attach(StreamHandler handler) override { return session_.setStreamHandler(std::move(handler)); }
  void send(const PlayerAction& action) override;

  std::vector<PlayerInfo> players() const { return session_.players(); }
};

}  // namespace zolv
