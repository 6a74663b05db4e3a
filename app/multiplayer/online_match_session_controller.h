#pragma once

// The client side of the game-server protocol for one online table, from the
// lobby to the end of the game. It owns the game socket, authenticates with
// the signed-in user's token, runs the lobby requests one at a time with a
// time-out, sends game actions with request ids and the last state version,
// checks the sequence of incoming events and asks for a snapshot after a gap,
// buffers the stream until the online game session attaches, rejoins the
// table by itself after each reconnection, and records kicks, errors and
// refused actions.
//
// Everything that comes from the server is checked before it is kept: seats
// must lie on the table (0-3 for the four-player game, else 0-5) and a
// payload's view must be one the game's engine accepts; a message that fails
// is dropped with a log line, since seats index arrays and the engine ends
// the process on a view it could not have made.
//
// After `disposeSession()` nothing acts any more: waiting callers fail at
// once with "Session disposed", every timer stops and nothing notifies.

#include "multiplayer/game_socket.h"
#include "multiplayer/match_session_controller.h"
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
  // An authentication the server leaves unanswered while the link stays up
  // is sent again after this back-off, doubling up to the cap.
  int authRetryMs = 1000;
  int authRetryMaxMs = 10000;
  // When a silent stream asks for the state again or reconnects.
  StreamWatchConfig watch;
};

class OnlineMatchSessionController final : public MatchSessionController {
  Q_OBJECT

 public:
  explicit OnlineMatchSessionController(OnlineMatchSessionConfig config, QObject* parent = nullptr);
  ~OnlineMatchSessionController() override;

  void start() override;
  void retry() override;
  void clearError() override;
  void disposeSession() override;
  bool isDisposed() const { return disposed_; }

  QFuture<Json> create(GameType gameType, const std::optional<std::string>& avatarId,
                       const std::optional<std::string>& displayName) override;
  QFuture<Json> join(const std::string& inviteCode, const std::optional<std::string>& avatarId,
                     const std::optional<std::string>& displayName) override;
  QFuture<void> startMatch() override;
  QFuture<Json> switchSeat(int seat) override;
  QFuture<void> quit() override;

  Detach setStreamHandlers(MatchStreamHandlers handlers) override;

  std::string sendPlayCard(const Card& card) override;
  std::string sendCutDeck(int cutIndex) override;
  std::string sendDeclareTrump(Suit suit) override;
  std::string sendDeferTrump(int position) override;
  std::string sendPlaceBid(int amount) override;
  std::string sendPassBid() override;
  std::string sendDeclareKavro(Suit suit) override;

  void sendReady(std::int64_t turnId) override;
  void sendEmote(const std::string& code) override;
  void sendSticker(const std::string& code) override;
  void sendVoiceMute(bool muted) override;

  // For tests and diagnostics.
  std::int64_t baseVersion() const { return baseVersion_; }
  std::optional<std::int64_t> lastSeq() const { return lastSeq_; }
  bool awaitingSnapshot() const { return awaitingSnapshot_; }
  bool rejoinPending() const { return rejoinPending_; }
  bool authed() const { return authed_; }
  const GameSocket& socket() const { return *socket_; }
  const StreamWatch& streamWatch() const { return *watch_; }

 private:
  using Failure = std::optional<std::string>;
  using AuthDone = std::function<void(const Failure& failure)>;
  struct AuthAttempt;
  struct Pending;

  void notify();
  void updateWatch();
  void askForState(StreamWatch::Ask ask);
  void authenticateLink(int attempt);
  bool canRejoinMatch() const;
  int maxSeat(std::optional<GameType> game) const;

  // Calls `done` once: connected and authenticated, or the failure's text.
  void ensureAuthed(AuthDone done);
  void waitForConnection(AuthDone done);
  void authenticate(AuthDone done);
  void fetchToken(std::function<void(const QString& token, const Failure& error)> done);
  void settleAuth(const std::shared_ptr<AuthAttempt>& attempt, const Failure& failure);

  // `before` runs once the answer (or failure) is in, before the caller
  // hears of it.
  QFuture<Json> request(Json message, std::vector<std::string> expected,
                        std::function<void(const Json* reply, const Failure& failure)> before = {});
  void settlePending(const Json* reply, const Failure& failure);
  AuthDone registerWait(AuthDone done);
  QTimer* makeTimer(int ms, bool repeat, std::function<void()> fire);

  template <typename Write>
  std::string sendActionWith(Write write);

  void onStatus(SocketConnectionStatus status);
  void onMessage(const Json& message);
  void handle(const Json& raw, const ServerMessage& message);
  // Seat and view checks; false (with a log line) drops the message.
  bool acceptable(const Json& raw, const ServerMessage& message) const;
  bool viewAcceptable(const MatchViewPayload& payload, std::optional<GameType> game) const;
  void applyLobby(const LobbyEnvelope& lobby);
  void resetLobby();
  void deliver(const StreamMessage& message);

  OnlineMatchSessionConfig config_;
  std::unique_ptr<GameSocket> socket_;

  std::optional<std::string> avatarId_;
  std::optional<std::string> displayName_;
  bool authed_ = false;
  bool rejoinPending_ = false;
  bool disposed_ = false;
  std::shared_ptr<AuthAttempt> auth_;
  std::int64_t baseVersion_ = 0;
  std::optional<std::int64_t> lastSeq_;
  bool awaitingSnapshot_ = false;
  // The awaited snapshot answers a check of a quiet stream: dropped when it
  // shows nothing new.
  bool checking_ = false;
  StreamWatch* watch_ = nullptr;
  int requestCounter_ = 0;
  std::vector<std::function<void()>> authWaiters_;
  std::shared_ptr<Pending> pending_;

  MatchStreamHandlers handlers_;
  std::uint64_t handlersToken_ = 0;
  std::uint64_t nextHandlersToken_ = 0;
  std::optional<StreamSnapshot> bufferedSnapshot_;
  std::vector<StreamEvent> bufferedEvents_;

  // Everything still waiting (connection polls, authentications, requests):
  // disposal fails them at once.
  std::vector<std::shared_ptr<AuthDone>> waiting_;
  std::vector<QPointer<QTimer>> timers_;
};

}  // namespace zolv
