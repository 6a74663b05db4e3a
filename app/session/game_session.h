#pragma once

// The one object through which the game table drives a match, whatever runs
// it: an offline match against the engine's bots, the tutorial or an online
// table. The table's player port calls the operations below and receives
// everything that happens as one stream of messages.
//
// Sessions are observable: `changed()` tells the player host to look again
// (a new rejection, a restart, the online controller's connection or kick
// state); an offline session's `advanced()` tells that its match moved on.

#include "engine/types.h"
#include "multiplayer/protocol/wire.h"
#include "session/player_action.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zolv {

class MatchSessionController;

// Callbacks for reactions at the table; each may be empty.
struct ReactionHandlers {
  std::function<void(int seat, const std::string& code)> onEmote;
  std::function<void(int seat, const std::string& reason)> onSeatKicked;
  std::function<void(int seat, const std::string& code)> onSticker;
};

// What the two games' sessions have in common.
class GameSession : public QObject {
  Q_OBJECT

 public:
  using Detach = std::function<void()>;

  ~GameSession() override = default;

  // One entry per seat, in seat order.
  virtual std::vector<PlayerInfo> players() const = 0;
  virtual int mySeat() const = 0;

  // Installs the receiver of the stream (replacing any other) and returns the
  // function that removes it again, but only while it is still installed.
  // Messages may arrive synchronously, before this returns.
  virtual Detach setStreamHandler(StreamHandler handler) = 0;
  // Online only; elsewhere nothing is stored and the detach does nothing.
  virtual Detach setReactionHandler(ReactionHandlers handlers);

  // Starts a new match with the same players (offline only).
  virtual void restart() {}
  // Reconnects at once (online only).
  virtual void retryConnection() {}
  // Leaves the table (online only); completes at once elsewhere.
  virtual QFuture<void> leaveMatch();

  // Seat maps of the people at an online table; empty elsewhere.
  virtual std::map<int, std::string> seatUserIds() const { return {}; }
  virtual std::map<int, std::string> seatUsernames() const { return {}; }
  virtual std::map<int, bool> seatMuted() const { return {}; }

  // The table has presented everything the session emitted so far (only the
  // tutorial acts on it: it holds its next coach step back until then).
  virtual void onPresentationIdle() {}
  // The online table's match session controller while it exists; null at
  // every other table, which has none.
  virtual MatchSessionController* controller() const { return nullptr; }

  // Stops the session for good: nothing is delivered or notified afterwards.
  virtual void dispose() { listenersDisposed_ = true; }

 Q_SIGNALS:
  void changed();
  // Offline sessions: the match moved on (an accepted action and the bot
  // moves after it, the bots' moves when a handler was installed, a
  // restart); the match is at rest again when this is emitted.
  void advanced();

 protected:
  explicit GameSession(QObject* parent = nullptr) : QObject(parent) {}

  // Emits `changed()` unless the session was disposed.
  void notifyListeners();
  // Emits `advanced()` unless the session was disposed.
  void notifyAdvanced();

 private:
  bool listenersDisposed_ = false;
};

// The four-player session. Its one entry for the local player's decisions
// takes the action whole; callers may drop the request id it returns.
class KavroGameSession : public GameSession {
  Q_OBJECT

 public:
  using Action = KavroAction;

  // The local player's action; an online session returns the request id
  // the controller gave it, every other session nothing.
  virtual std::optional<std::string> act(const KavroAction& action) = 0;

  // What a scripted lesson narrows the table to; none everywhere else.
  // The hint for the current lesson step.
  virtual std::optional<std::string> tutorialDirective() const { return std::nullopt; }
  // While a lesson turn is open: the only cards the lesson accepts.
  virtual std::optional<std::vector<Card>> constrainedLegalCards() const { return std::nullopt; }
  // While the lesson asks for the trump: the suits it accepts.
  virtual std::optional<std::vector<Suit>> allowedTrumpSuits() const { return std::nullopt; }

 protected:
  explicit KavroGameSession(QObject* parent = nullptr) : GameSession(parent) {}
};

// The six-player session.
class YornGameSession : public GameSession {
  Q_OBJECT

 public:
  using Action = YornAction;

  // As at the four-player table.
  virtual std::optional<std::string> act(const YornAction& action) = 0;

 protected:
  explicit YornGameSession(QObject* parent = nullptr) : GameSession(parent) {}
};

}  // namespace zolv
