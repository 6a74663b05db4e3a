#pragma once

// The online game sessions: thin adapters over the table's match session
// controller, which already speaks the game-server protocol and produces the
// same stream as the offline sessions. Actions are forwarded unchecked (the
// server says what is legal); the session never ends or disposes the
// controller.

#include "session/match_session_controller.h"
#include "session/game_session.h"
#include "session/online_session_link.h"

#include <QFuture>

#include <optional>
#include <string>

namespace zolv {

// An online session over either game's session interface.
template <typename GameSessionBase>
class OnlineSession : public GameSessionBase {
 public:
  // Null once the controller is gone.
  MatchSessionController* controller() const override { return link_.controller(); }
  const std::string& matchId() const { return link_.matchId(); }
  const std::optional<std::string>& inviteCode() const { return link_.inviteCode(); }

  std::vector<PlayerInfo> players() const override { return link_.players(); }
  int mySeat() const override { return link_.seat(); }
  GameSession::Detach setStreamHandler(StreamHandler handler) override {
    return link_.setStreamHandler(std::move(handler));
  }
  GameSession::Detach setReactionHandler(ReactionHandlers handlers) override {
    return link_.setReactionHandler(std::move(handlers));
  }

  // Sent unchecked (the server says what is legal): the request id, or none
  // once the controller is gone.
  std::optional<std::string> act(const typename GameSessionBase::Action& action) override {
    MatchSessionController* target = controller();
    if (target == nullptr) return std::nullopt;
    return target->send(PlayerAction{action});
  }

  void retryConnection() override {
    if (controller() != nullptr) controller()->retry();
  }
  QFuture<void> leaveMatch() override {
    return controller() == nullptr ? QtFuture::makeReadyFuture() : controller()->quit();
  }

  std::map<int, std::string> seatUserIds() const override { return link_.seatUserIds(); }
  std::map<int, std::string> seatUsernames() const override { return link_.seatUsernames(); }
  std::map<int, bool> seatMuted() const override { return link_.seatMuted(); }

  void dispose() override {
    link_.dispose();
    GameSessionBase::dispose();
  }

 protected:
  // Stores the four values and starts listening to the controller; nothing
  // is sent and no handler is installed yet.
  OnlineSession(MatchSessionController& controller, std::optional<std::string> inviteCode, std::string matchId,
                int seat, QObject* parent)
      : GameSessionBase(parent), link_(controller, std::move(inviteCode), std::move(matchId), seat) {
    link_.listen(this, [this] { this->notifyListeners(); });
  }

 private:
  OnlineSessionLink link_;
};

class OnlineKavroSession : public OnlineSession<KavroGameSession> {
  Q_OBJECT

 public:
  OnlineKavroSession(MatchSessionController& controller, std::optional<std::string> inviteCode, std::string matchId,
                     int seat, QObject* parent = nullptr);
};

class OnlineYornSession : public OnlineSession<YornGameSession> {
  Q_OBJECT

 public:
  OnlineYornSession(MatchSessionController& controller, std::optional<std::string> inviteCode, std::string matchId,
                    int seat, QObject* parent = nullptr);
};

}  // namespace zolv
