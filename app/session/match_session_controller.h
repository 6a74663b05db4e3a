#pragma once

// What the rest of the client needs of an online table's protocol
// controller: where the table stands (phase, link, match id, code, own seat,
// game, seats, error, refusals, kick), the lobby requests, the stream
// handlers it feeds and the game actions it sends. The controller that speaks
// the game-server protocol implements this; the online game sessions adapt it
// to the session interfaces, the lobby and the player hosts read it. The
// controller is shared with the session and ended and disposed by the table's
// match controller, never by the session.

#include "engine/types.h"
#include "multiplayer/protocol/link_policy.h"
#include "multiplayer/protocol/wire.h"
#include "session/player_action.h"

#include <QFuture>
#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zolv {

// What ending a table does with the player's seat. Closing the app (or its
// window) keeps it: the next start's "Continue your match" sits down in it
// again, and the server's own inactivity rules decide how long it is held.
// Leaving the table on purpose, or for another table, gives it up.
enum class SeatOnDisposal { keep, leave };

// Where the table stands.
enum class MatchPhase { idle, connecting, lobby, playing, failed };

// Diagnostics only: "MatchPhase.lobby".
inline std::string toString(MatchPhase phase) {
  switch (phase) {
    case MatchPhase::idle: return "MatchPhase.idle";
    case MatchPhase::connecting: return "MatchPhase.connecting";
    case MatchPhase::lobby: return "MatchPhase.lobby";
    case MatchPhase::playing: return "MatchPhase.playing";
    case MatchPhase::failed: return "MatchPhase.failed";
  }
  return "MatchPhase.idle";
}

// A lobby request that did not get its answer; `what()` is the text for the
// user ("Timed out waiting for the game server", the server's message, ...).
class MatchRequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The table as the controller last knew it; every change notifies.
struct MatchTableState {
  MatchPhase phase = MatchPhase::idle;
  SocketConnectionStatus socketStatus = SocketConnectionStatus::disconnected;
  std::optional<std::string> matchId;
  std::optional<std::string> inviteCode;  // also the key of the automatic rejoin
  std::optional<int> seat;                // the user's own seat
  std::optional<GameType> gameType;
  std::vector<LobbySeat> seats;
  std::optional<std::string> error;  // the last error text for the user
  // The server's words when it refused this client's version
  // ("upgrade_required"); the lost link then says them instead of blaming
  // the network. Cleared when a later link is accepted.
  std::optional<std::string> upgradeMessage;
  // The last refused action; replaced by the next one, never cleared.
  std::optional<MatchRejection> lastRejection;
  bool busy = false;  // a lobby request is in progress
  // The server removed this client from the table; never cleared.
  bool kicked = false;
  std::optional<std::string> kickReason;
};

// The callbacks a session installs; each may be empty.
struct MatchStreamHandlers {
  std::function<void(int seat, const std::string& code)> onEmote;
  StreamHandler onStream;
  std::function<void(int seat, const std::string& reason)> onSeatKicked;
  std::function<void(int seat, const std::string& code)> onSticker;
};

class MatchSessionController : public QObject {
  Q_OBJECT

 public:
  using Detach = std::function<void()>;

  ~MatchSessionController() override = default;

  const MatchTableState& table() const { return table_; }
  MatchPhase phase() const { return table_.phase; }
  SocketConnectionStatus socketStatus() const { return table_.socketStatus; }
  const std::optional<std::string>& matchId() const { return table_.matchId; }
  const std::optional<std::string>& inviteCode() const { return table_.inviteCode; }
  std::optional<int> seat() const { return table_.seat; }
  std::optional<GameType> gameType() const { return table_.gameType; }
  const std::optional<std::string>& error() const { return table_.error; }
  const std::optional<std::string>& upgradeMessage() const { return table_.upgradeMessage; }
  const std::optional<MatchRejection>& lastRejection() const { return table_.lastRejection; }
  bool busy() const { return table_.busy; }
  bool kicked() const { return table_.kicked; }
  const std::optional<std::string>& kickReason() const { return table_.kickReason; }

  // The table's seats as the server last reported them.
  virtual std::vector<LobbySeat> seats() const { return table_.seats; }

  // Connects and authenticates in the background (`idle` becomes
  // `connecting`).
  virtual void start() = 0;
  // Lobby requests, one at a time: each completes (through the event loop)
  // with the server's answer, or fails with a MatchRequestError whose text is
  // also kept in `error`. A new request fails the one still pending.
  virtual QFuture<Json> create(GameType gameType, const std::optional<std::string>& avatarId,
                               const std::optional<std::string>& displayName) = 0;
  virtual QFuture<Json> join(const std::string& inviteCode, const std::optional<std::string>& avatarId,
                             const std::optional<std::string>& displayName) = 0;
  virtual QFuture<void> startMatch() = 0;
  virtual QFuture<Json> switchSeat(int seat) = 0;
  virtual void clearError() = 0;
  // The user's own voice microphone state, for the other players' presence.
  virtual void sendVoiceMute(bool muted) = 0;
  // With `leave`, tells the server the player quits (when at a match and
  // not kicked); with `keep`, sends nothing, so the seat waits for a rejoin.
  // Then stops the link and fails the pending request with "Session
  // disposed"; nothing notifies afterwards.
  virtual void disposeSession(SeatOnDisposal seat) = 0;

  // Installs the record in place of the previous one. When it has a stream
  // callback, the buffered snapshot (if any) and then the buffered events are
  // delivered to it synchronously, before this returns. The detach installs
  // an empty record again, but only while this record is still installed.
  virtual Detach setStreamHandlers(MatchStreamHandlers handlers) = 0;

  // A game action: sent with a fresh request id ("1", "2", ...) and the last
  // state version received; returns the request id. Nothing is awaited; a
  // refusal comes back as a rejection and a snapshot.
  virtual std::string send(const PlayerAction& action) = 0;
  // True from a game action until the server has answered it (its outcome
  // moved the state on, it was refused, a state asked for after it came
  // back, or the link dropped), and while the table's state is known to be
  // behind. The table takes no choice meanwhile: it would be sent against a
  // state the server has left and refused as stale.
  virtual bool actionUnanswered() const { return false; }

  // Fire and forget: the local player is ready in this turn; a reaction.
  virtual void sendReady(std::int64_t turnId) = 0;
  virtual void sendEmote(const std::string& code) = 0;
  virtual void sendSticker(const std::string& code) = 0;

  // Reconnects at once with the attempt count reset.
  virtual void retry() = 0;
  // Leaves the table; ignores any failure and completes with no value. Does
  // nothing while idle without a match.
  virtual QFuture<void> quit() = 0;

 Q_SIGNALS:
  // Phase, socket status, lobby seats, error text, last rejection or kick
  // state changed.
  void changed();

 protected:
  explicit MatchSessionController(QObject* parent = nullptr) : QObject(parent) {}

  MatchTableState table_;
};

}  // namespace zolv
