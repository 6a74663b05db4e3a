#pragma once

// What the player ports of both tables share: the session they stand on,
// which they do not own, and everything but the game's actions. The
// online-only parts go to the session's match session controller and do
// nothing at a table that has none.

#include "session/match_session_controller.h"
#include "player/player_port.h"
#include "session/game_session.h"

#include <string>
#include <utility>
#include <vector>

namespace zolv {

// What a table's screen asks of its port besides the stream: the roster and
// the reactions, which only an online table carries.
class TablePlayerPort : public PlayerPort {
 public:
  virtual std::vector<PlayerInfo> players() const = 0;
  // Online only; elsewhere nothing is installed and the detach does nothing.
  virtual Detach attachReactions(ReactionHandlers handlers) = 0;
  virtual void sendSticker(const std::string& code) = 0;
  virtual void sendEmote(const std::string& code) = 0;
};

template <class Session>
class SessionPlayerPort : public TablePlayerPort {
 public:
  int mySeat() const override { return session_.mySeat(); }
  // The session takes its game's action whole; the other game's actions have
  // no place at this table and are dropped.
  void send(const PlayerAction& action) override {
    if (const auto* mine = std::get_if<typename Session::Action>(&action)) session_.act(*mine);
  }
  // Each session kind installs the handler its own way: the tutorial and an
  // offline match send a snapshot at once, an online session re-registers
  // with its controller, which flushes what it buffered.
  Detach attach(StreamHandler handler) override { return session_.setStreamHandler(std::move(handler)); }
  void ready(std::int64_t turnId) override {
    if (MatchSessionController* online = session_.controller()) online->sendReady(turnId);
  }
  bool awaitingAnswer() const override {
    const MatchSessionController* online = session_.controller();
    return online != nullptr && online->actionUnanswered();
  }
  // The tutorial shows the coach step it held back for the presentation.
  void onPresentationIdle() override { session_.onPresentationIdle(); }

  std::vector<PlayerInfo> players() const override { return session_.players(); }

  Detach attachReactions(ReactionHandlers handlers) override {
    if (session_.controller() == nullptr) return [] {};
    return session_.setReactionHandler(std::move(handlers));
  }
  void sendSticker(const std::string& code) override {
    if (MatchSessionController* online = session_.controller()) online->sendSticker(code);
  }
  void sendEmote(const std::string& code) override {
    if (MatchSessionController* online = session_.controller()) online->sendEmote(code);
  }

 protected:
  explicit SessionPlayerPort(Session& session) : session_(session) {}

  Session& session_;
};

}  // namespace zolv
