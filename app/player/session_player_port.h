#pragma once

// What the player ports of both tables share: the session they stand on,
// which they do not own, and the online-only parts, which go to an online
// session's match session controller and do nothing at any other table.

#include "player/player_port.h"
#include "session/online_sessions.h"

#include <string>
#include <utility>

namespace zolv {

template <class Session, class OnlineSessionOfGame>
class SessionPlayerPort : public PlayerPort {
 public:
  void ready(std::int64_t turnId) override {
    if (MatchSessionController* online = controller()) online->sendReady(turnId);
  }

  // Online only; elsewhere nothing is installed and the detach does nothing.
  Detach attachReactions(ReactionHandlers handlers) {
    if (controller() == nullptr) return [] {};
    return session_.setReactionHandler(std::move(handlers));
  }
  void sendSticker(const std::string& code) {
    if (MatchSessionController* online = controller()) online->sendSticker(code);
  }
  void sendEmote(const std::string& code) {
    if (MatchSessionController* online = controller()) online->sendEmote(code);
  }

 protected:
  explicit SessionPlayerPort(Session& session) : session_(session) {}

  // The controller of an online session while it exists, else null.
  MatchSessionController* controller() const {
    auto* online = dynamic_cast<OnlineSessionOfGame*>(&session_);
    return online != nullptr ? online->controller() : nullptr;
  }

  Session& session_;
};

}  // namespace zolv
