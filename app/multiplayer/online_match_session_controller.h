#pragma once

// The client side of the game-server protocol for one online table, from the
// lobby to the end of the game. It owns the game socket, authenticates with
// the signed-in user's token, runs the lobby requests (MatchLobbyRequests),
// sends game actions with request ids and the last state version, passes the
// game stream through its sequencer (MatchStreamSequencer), rejoins the table
// by itself after each reconnection, and records kicks, errors and refused
// actions. Each server message, once read and checked, is dispatched by its
// kind.
//
// Everything that comes from the server is checked before it is kept: seats
// must lie on the table (0-3 for the four-player game, else 0-5) and a
// payload's view must be one the game's engine accepts; a message that fails
// is dropped with a log line, since seats index arrays and the engine ends
// the process on a view it could not have made.
//
// After `disposeSession` nothing acts any more: waiting callers fail at
// once with "Session disposed", every timer stops and nothing notifies.

#include "multiplayer/game_socket.h"
#include "multiplayer/match_lobby_requests.h"
#include "multiplayer/match_stream_sequencer.h"
#include "session/match_session_controller.h"
#include "multiplayer/protocol/messages.h"
#include "multiplayer/stream_watch.h"

#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace zolv {

class AccessTokenProvider;

struct OnlineMatchSessionConfig {
  GameSocketConfig socket;
  // The signed-in user's token; not owned. None: "Supabase is not
  // configured".
  const AccessTokenProvider* tokens = nullptr;
  // Hands the token over later instead (tests hold it back): `done` gets the
  // token, or an error text with an empty token.
  std::function<void(std::function<void(const QString& token, const std::optional<std::string>& error)> done)>
      fetchToken;

  int connectWaitMs = 10000;
  int connectPollMs = 50;
  int authTimeoutMs = 10000;
  int requestTimeoutMs = 15000;
  // An "auth" the server leaves unanswered while the link stays up is sent
  // again after this pause, doubling up to the cap, until `authTimeoutMs`.
  int authRetryMs = 1000;
  int authRetryMaxMs = 10000;
  // When a silent stream asks for the state again or reconnects.
  StreamWatchConfig watch;
  // A table whose state is in doubt (a lobby request went unanswered, or the
  // lobby's link was given up) asks where it stands this often, at most
  // `resyncTries` times.
  int resyncMs = 5000;
  int resyncTries = 12;
};

class OnlineMatchSessionController final : public MatchSessionController {
  Q_OBJECT

 public:
  explicit OnlineMatchSessionController(OnlineMatchSessionConfig config, QObject* parent = nullptr);
  ~OnlineMatchSessionController() override;

  void start() override;
  void retry() override;
  void clearError() override;
  void disposeSession(SeatOnDisposal seat) override;
  bool isDisposed() const { return disposed_; }

  QFuture<Json> create(GameType gameType, const std::optional<std::string>& avatarId,
                       const std::optional<std::string>& displayName) override;
  QFuture<Json> join(const std::string& inviteCode, const std::optional<std::string>& avatarId,
                     const std::optional<std::string>& displayName) override;
  QFuture<void> startMatch() override;
  QFuture<Json> switchSeat(int seat) override;
  QFuture<void> quit() override;

  Detach setStreamHandlers(MatchStreamHandlers handlers) override;

  std::string send(const PlayerAction& action) override;
  // Also while a snapshot is awaited after a gap: the table shows a state
  // known to be behind, and an action sent against it is refused as stale.
  bool actionUnanswered() const override { return unanswered_.has_value() || stream_.awaitingSnapshot(); }

  void sendReady(std::int64_t turnId) override;
  void sendEmote(const std::string& code) override;
  void sendSticker(const std::string& code) override;
  void sendVoiceMute(bool muted) override;

  // For tests and diagnostics.
  std::int64_t baseVersion() const { return stream_.baseVersion(); }
  std::optional<std::int64_t> lastSeq() const { return stream_.lastSeq(); }
  bool awaitingSnapshot() const { return stream_.awaitingSnapshot(); }
  bool rejoinPending() const { return rejoinPending_; }
  bool inDoubt() const { return doubt_; }
  bool authed() const { return authed_; }
  const GameSocket& socket() const { return *socket_; }
  const StreamWatch& streamWatch() const { return *watch_; }

 private:
  using Failure = std::optional<std::string>;
  using AuthDone = std::function<void(const Failure& failure)>;
  struct AuthAttempt;

  void notify();
  void updateWatch();
  void askForState(StreamWatch::Ask ask);
  void authenticateLink();
  bool canRejoinMatch() const;
  int maxSeat(std::optional<GameType> game) const;

  // Calls `done` once: connected and authenticated, or the failure's text.
  void ensureAuthed(AuthDone done);
  void waitForConnection(AuthDone done);
  void authenticate(AuthDone done);
  void fetchToken(std::function<void(const QString& token, const Failure& error)> done);
  void settleAuth(const std::shared_ptr<AuthAttempt>& attempt, const Failure& failure);
  void resendAuth(const std::shared_ptr<AuthAttempt>& attempt, const QString& token, int pauseMs);

  // What a request left unanswered (timed out) means: the server may have
  // acted on it, and the table is in doubt (see doubtTable), or the table is
  // left whatever the server did.
  enum class Unanswered { doubt, leave };
  // `before` runs once the answer (or failure) is in, before the caller
  // hears of it.
  QFuture<Json> request(Json message, std::vector<std::string> expected,
                        std::function<void(const Json* reply, const Failure& failure)> before = {},
                        Unanswered unanswered = Unanswered::doubt);
  AuthDone registerWait(AuthDone done);
  QTimer* makeTimer(int ms, bool repeat, std::function<void()> fire);

  void onStatus(SocketConnectionStatus status);
  void onMessage(const Json& message);
  // The server removed this client: kept for good, no rejoin, the link stops.
  void markKicked(std::optional<std::string> reason);
  // Seat and view checks; false (with a log line) drops the message.
  bool acceptable(const std::string& type, const ServerMessage& message) const;
  bool viewAcceptable(const MatchViewPayload& payload, std::optional<GameType> game) const;

  // One per kind of server message that changes the table.
  void take(const AuthedMessage& message);
  void take(const KickMessage& message);
  void take(const SeatKickedMessage& message);
  void take(const LobbyMessage& message);
  void take(const StartedMessage& message);
  void take(const RosterMessage& message);
  void take(const QuitAnswerMessage& message);
  void take(const SnapshotMessage& message);
  void take(const EventMessage& message);
  void take(const RejectedMessage& message);
  void take(const ReactionMessage& message);
  void take(const ErrorMessage& message);
  // Pings and pongs (the socket answers them) and kinds this client does not
  // know.
  void take(const PongMessage&) {}
  void take(const ServerPingMessage&) {}
  void take(const UnknownMessage&) {}

  // The answer to the action in flight. An event answers it when it moves
  // the state past the version the action was sent against; a snapshot
  // does too, and so does the answer to a state request sent after the
  // action once the snapshots owed to earlier requests are in (a late copy
  // of an earlier one shows the state before the action). True when it
  // cleared.
  bool settleByEvent(std::int64_t stateVersion);
  // `late`: the snapshot is older than the stream shown; it never answers.
  bool settleBySnapshot(std::int64_t stateVersion, bool late);

  // Whether a message fits where the table stands; one that does not is
  // logged and ignored, so that a late, repeated or unasked message never
  // re-types the match or replaces its seats. `answersRequest`: it answers
  // the lobby request that was open when it came.
  bool fitsTable(const std::string& type, const ServerMessage& message, bool answersRequest) const;
  // The match of this table has started (or is known to be under way):
  // its game and roster are kept from then on.
  bool matchUnderWay() const;

  void applyLobby(const LobbyEnvelope& lobby);
  // A lobby message that came while the match is under way: only what the
  // table does not know yet is taken from it.
  void fillInLobby(const LobbyEnvelope& lobby);
  void resetLobby();
  // The link changed: what was asked on the old one is answered nowhere,
  // and during a match the table's state is behind until the rejoin's
  // snapshot.
  void linkLost();

  // A lobby request went unanswered, or the lobby's link was given up: the
  // server may have seated the player, moved the seat or started the match
  // meanwhile. Until an answer tells (a "joined", "created",
  // "switched_seat", "started", a snapshot taken as the table's state, or
  // a refusal), the table is asked
  // again by a rejoin every `resyncMs` (a link given up is opened again
  // first), and leaving it sends "quit" even without a match id.
  // `askNow`: ask at once (an answer lost), else after the first pause (a
  // link given up is not opened again at once).
  void doubtTable(bool askNow);
  void resyncTick();
  void settleDoubt(const ServerMessage& message);
  void endDoubt();

  OnlineMatchSessionConfig config_;
  std::unique_ptr<GameSocket> socket_;

  std::optional<std::string> avatarId_;
  std::optional<std::string> displayName_;
  bool authed_ = false;
  bool rejoinPending_ = false;
  bool disposed_ = false;
  std::shared_ptr<AuthAttempt> auth_;
  StreamWatch* watch_ = nullptr;
  // Unsigned: it never overflows, however long a table lives.
  std::uint64_t requestCounter_ = 0;
  // The start of this table's match was taken ("started", or a "joined"
  // naming it in progress).
  bool matchStarted_ = false;
  // The seats came from a roster, which tells the bots apart; a lobby seat
  // list (people only) no longer replaces them.
  bool rosterHeld_ = false;
  // State requests (and the rejoin) on this link whose snapshot has not
  // come yet, as far as the client can tell; bounded, since a lost
  // snapshot is never answered.
  int snapshotsOwed_ = 0;
  static constexpr int kMaxSnapshotsOwed = 3;
  // The game action sent and not yet answered.
  struct UnansweredAction {
    std::string requestId;
    std::int64_t baseVersion = 0;
    // A state request left after it: its snapshot answers the action too.
    bool stateAskedAfter = false;
    // Snapshots owed to requests sent before the action: the first ones to
    // come may show the state before it.
    int earlierSnapshots = 0;
  };
  std::optional<UnansweredAction> unanswered_;
  std::vector<std::function<void()>> authWaiters_;
  bool doubt_ = false;
  int resyncTriesLeft_ = 0;
  QPointer<QTimer> resync_;

  MatchLobbyRequests requests_;
  MatchStreamSequencer stream_;

  // Everything still waiting (connection polls, authentications, requests):
  // disposal fails them at once.
  std::vector<std::shared_ptr<AuthDone>> waiting_;
  std::vector<QPointer<QTimer>> timers_;
};

}  // namespace zolv
