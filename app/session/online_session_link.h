#pragma once

// The part that the two online game sessions share: the handlers they keep,
// the record they install in the table's match session controller, and the
// roster and seat maps they read from its lobby seats. The sessions differ
// only in their interface and action set.

#include "engine/types.h"
#include "session/match_session_controller.h"
#include "session/game_session.h"

#include <QMetaObject>
#include <QPointer>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zolv {

class OnlineSessionLink {
 public:
  OnlineSessionLink(MatchSessionController& controller, std::optional<std::string> inviteCode, std::string matchId,
                    int seat);
  ~OnlineSessionLink();
  OnlineSessionLink(const OnlineSessionLink&) = delete;
  OnlineSessionLink& operator=(const OnlineSessionLink&) = delete;

  // Null once the controller is gone.
  MatchSessionController* controller() const { return controller_.data(); }
  const std::string& matchId() const { return matchId_; }
  const std::optional<std::string>& inviteCode() const { return inviteCode_; }
  int seat() const { return seat_; }
  bool disposed() const { return disposed_; }

  // Listens to the controller for as long as the link is not disposed.
  void listen(QObject* context, std::function<void()> onChanged);

  GameSession::Detach setStreamHandler(StreamHandler handler);
  GameSession::Detach setReactionHandler(ReactionHandlers handlers);

  // The roster. A bot's face is the shared draw for the table when first
  // seen, and then stays for as long as the same bot holds the seat; a bot
  // that takes a seat later (a person left) gets a face no other seat shows.
  std::vector<PlayerInfo> players() const;
  std::map<int, std::string> seatUserIds() const;
  std::map<int, std::string> seatUsernames() const;
  std::map<int, bool> seatMuted() const;

  void dispose();

 private:
  // Installs this session's record in the controller in place of the one it
  // installed before; the controller flushes its buffered stream meanwhile.
  void wireHandlers();
  void forwardStream(const StreamMessage& message);
  std::vector<LobbySeat> lobbySeats() const;
  // The detach of a handler: `clear` runs on the link while it is alive, and
  // the controller's record is installed again.
  template <typename Clear>
  GameSession::Detach detachWith(Clear clear) const;

  QPointer<MatchSessionController> controller_;
  std::string matchId_;
  std::optional<std::string> inviteCode_;
  int seat_ = 0;

  StreamHandler streamHandler_;
  std::uint64_t streamToken_ = 0;
  ReactionHandlers reactions_;
  std::uint64_t reactionsToken_ = 0;
  std::uint64_t nextToken_ = 0;

  MatchSessionController::Detach controllerDetach_;
  QMetaObject::Connection changedConnection_;
  bool disposed_ = false;
  // The face each bot seat showed, with the bot that held the seat then.
  struct BotFace {
    std::string name;
    std::optional<std::string> avatarId;
  };
  mutable std::map<int, BotFace> botFaces_;
  // Cleared when the link dies, so that callbacks left in the controller
  // cannot reach it afterwards.
  std::shared_ptr<OnlineSessionLink*> alive_;
};

}  // namespace zolv
