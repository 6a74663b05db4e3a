#pragma once

// The player port of the six-player table over an online or an offline
// six-player session. Like the four-player port it holds only the session,
// which it does not own.

#include "player/player_port.h"
#include "session/game_session.h"

#include <string>
#include <vector>

namespace zolv {

class YornSessionPlayerPort final : public PlayerPort {
 public:
  explicit YornSessionPlayerPort(YornGameSession& session) : session_(session) {}

  int mySeat() const override { return session_.mySeat(); }
  Detach attach(StreamHandler handler) override { return session_.setStreamHandler(std::move(handler)); }
  void ready(std::int64_t turnId) override;
  void send(const PlayerAction& action) override;

  std::vector<PlayerInfo> players() const { return session_.players(); }
  // Online only; elsewhere nothing is installed and the detach does nothing.
  Detach attachReactions(ReactionHandlers handlers);
  void sendSticker(const std::string& code);
  void sendEmote(const std::string& code);

 private:
  YornGameSession& session_;
};

}  // namespace zolv
