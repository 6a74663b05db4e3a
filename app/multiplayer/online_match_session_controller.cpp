#include "multiplayer/online_match_session_controller.h"

#include "engine/validation.h"
#include "engine/yorn/validation.h"
#include "platform/access_token_provider.h"
#include "session/emotes.h"
#include "session/stickers.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>

namespace zolv {

namespace {

const char* const kDisposed = "Session disposed";

void fireOnce(const std::shared_ptr<std::function<void(const std::optional<std::string>&)>>& cell,
              const std::optional<std::string>& failure) {
  if (!*cell) return;
  auto call = std::move(*cell);
  *cell = nullptr;
  call(failure);
}

bool listHas(const Json& raw, const char* key) {
  const auto found = raw.find(key);
  return found != raw.end() && found->is_array();
}

}  // namespace

struct OnlineMatchSessionController::AuthAttempt {
  std::vector<AuthDone> callers;
  QPointer<QTimer> timer;
  bool settled = false;
};

struct OnlineMatchSessionController::Pending {
  std::vector<std::string> expected;
  std::function<void(const Json* reply, const Failure& failure)> settle;
  QPointer<QTimer> timer;
};

OnlineMatchSessionController::OnlineMatchSessionController(OnlineMatchSessionConfig config, QObject* parent)
    : MatchSessionController(parent), config_(std::move(config)) {
  socket_ = std::make_unique<GameSocket>(
      config_.socket, [this](const Json& message) { onMessage(message); },
      [this](SocketConnectionStatus status) { onStatus(status); });
  watch_ = new StreamWatch(
      config_.watch, [this](StreamWatch::Ask ask) { askForState(ask); },
      [this] {
        // The link is up but nothing comes back: drop it and rejoin, with
        // the connection banner showing meanwhile.
        table_.socketStatus = SocketConnectionStatus::reconnecting;
        notify();
        socket_->retry();
      },
      this);
}

OnlineMatchSessionController::~OnlineMatchSessionController() {
  disposeSession();
  socket_.reset();
}

void OnlineMatchSessionController::notify() {
  updateWatch();
  if (!disposed_) Q_EMIT changed();
}

void OnlineMatchSessionController::updateWatch() {
  if (watch_ == nullptr) return;
  watch_->setActive(!disposed_ && authed_ && !table_.kicked && table_.phase == MatchPhase::playing &&
                    table_.matchId.has_value());
}

void OnlineMatchSessionController::askForState(StreamWatch::Ask ask) {
  if (disposed_) return;
  checking_ = ask == StreamWatch::Ask::check;
  awaitingSnapshot_ = true;
  bufferedEvents_.clear();
  socket_->send(requestStateMessage());
  watch_->stateRequested();
}

bool OnlineMatchSessionController::canRejoinMatch() const {
  const MatchPhase phase = table_.phase;
  return !table_.kicked && table_.inviteCode.has_value() &&
         (phase == MatchPhase::lobby || phase == MatchPhase::playing || phase == MatchPhase::failed);
}

int OnlineMatchSessionController::maxSeat(std::optional<GameType> game) const {
  return game == GameType::kavro ? 3 : 5;
}

QTimer* OnlineMatchSessionController::makeTimer(int ms, bool repeat, std::function<void()> fire) {
  std::erase_if(timers_, [](const QPointer<QTimer>& timer) { return timer.isNull(); });
  auto* timer = new QTimer(this);
  timer->setSingleShot(!repeat);
  connect(timer, &QTimer::timeout, this, [this, timer, repeat, fire = std::move(fire)] {
    if (!repeat) timer->deleteLater();
    if (!disposed_) fire();
  });
  timer->start(ms);
  timers_.push_back(timer);
  return timer;
}

OnlineMatchSessionController::AuthDone OnlineMatchSessionController::registerWait(AuthDone done) {
  std::erase_if(waiting_, [](const std::shared_ptr<AuthDone>& cell) { return !*cell; });
  auto cell = std::make_shared<AuthDone>(std::move(done));
  waiting_.push_back(cell);
  return [cell](const Failure& failure) { fireOnce(cell, failure); };
}

// ---- Lifecycle --------------------------------------------------------------

void OnlineMatchSessionController::start() {
  if (disposed_) return;
  if (table_.phase == MatchPhase::idle) {
    table_.phase = MatchPhase::connecting;
    notify();
  }
  socket_->start();
}

void OnlineMatchSessionController::retry() {
  if (!disposed_) socket_->retry();
}

void OnlineMatchSessionController::clearError() {
  table_.error.reset();
  notify();
}

void OnlineMatchSessionController::disposeSession() {
  if (disposed_) return;
  if (!table_.kicked && table_.matchId) socket_->send(quitMessage());
  // Marked first: the socket's last status report and every failure below
  // reach nobody.
  disposed_ = true;
  watch_->setActive(false);
  socket_->stop();
  for (const QPointer<QTimer>& timer : timers_) {
    if (timer) {
      timer->stop();
      timer->deleteLater();
    }
  }
  timers_.clear();
  settlePending(nullptr, std::string(kDisposed));
  const std::vector<std::shared_ptr<AuthDone>> waiting = std::move(waiting_);
  waiting_.clear();
  for (const auto& cell : waiting) fireOnce(cell, std::string(kDisposed));
  authWaiters_.clear();
  auth_.reset();
  handlers_ = MatchStreamHandlers{};
}

// ---- Authentication ---------------------------------------------------------

void OnlineMatchSessionController::ensureAuthed(AuthDone done) {
  AuthDone once = registerWait(std::move(done));
  if (disposed_) {
    once(std::string(kDisposed));
    return;
  }
  if (!socket_->isConnected()) {
    waitForConnection(std::move(once));
    return;
  }
  authenticate(std::move(once));
}

void OnlineMatchSessionController::waitForConnection(AuthDone done) {
  socket_->start();
  auto polls = std::make_shared<int>(0);
  auto timer = std::make_shared<QPointer<QTimer>>();
  *timer = makeTimer(config_.connectPollMs, true, [this, polls, timer, done] {
    auto stopPolling = [timer] {
      if (*timer) {
        (*timer)->stop();
        (*timer)->deleteLater();
      }
    };
    if (socket_->isConnected()) {
      stopPolling();
      authenticate(done);
      return;
    }
    ++*polls;
    if (static_cast<long long>(*polls) * config_.connectPollMs > config_.connectWaitMs) {
      stopPolling();
      done(std::string("Could not connect to the game server"));
    }
  });
}

void OnlineMatchSessionController::authenticate(AuthDone done) {
  if (authed_) {
    done(std::nullopt);
    return;
  }
  if (auth_ && !auth_->settled) {
    auth_->callers.push_back(std::move(done));
    return;
  }
  auto attempt = std::make_shared<AuthAttempt>();
  attempt->callers.push_back(std::move(done));
  auth_ = attempt;
  std::weak_ptr<AuthAttempt> weak = attempt;
  attempt->timer = makeTimer(config_.authTimeoutMs, false, [this, weak] {
    if (auto open = weak.lock()) settleAuth(open, std::string("Timed out authenticating"));
  });
  // Released by the next "authed", also one after a reconnection.
  authWaiters_.push_back([this, weak] {
    if (auto open = weak.lock()) settleAuth(open, std::nullopt);
  });
  fetchToken([this, attempt](const QString& token, const Failure& error) {
    if (disposed_ || attempt->settled) return;
    if (error) {
      settleAuth(attempt, error);
      return;
    }
    if (authed_) {
      settleAuth(attempt, std::nullopt);
      return;
    }
    socket_->send(authMessage(token.toStdString()));
  });
}

void OnlineMatchSessionController::fetchToken(std::function<void(const QString& token, const Failure& error)> done) {
  if (config_.fetchToken) {
    QPointer<OnlineMatchSessionController> self(this);
    config_.fetchToken([self, done](const QString& token, const std::optional<std::string>& error) {
      if (self) done(token, error);
    });
    return;
  }
  const AccessTokenProvider* tokens = config_.tokens;
  if (tokens == nullptr || !tokens->isBackendReady()) {
    done(QString(), std::string("Supabase is not configured"));
    return;
  }
  const QString token = tokens->accessToken();
  if (token.isEmpty()) {
    done(QString(), std::string("Not signed in"));
    return;
  }
  done(token, std::nullopt);
}

void OnlineMatchSessionController::settleAuth(const std::shared_ptr<AuthAttempt>& attempt, const Failure& failure) {
  if (attempt->settled) return;
  attempt->settled = true;
  if (attempt->timer) {
    attempt->timer->stop();
    attempt->timer->deleteLater();
  }
  if (auth_ == attempt) auth_.reset();
  const std::vector<AuthDone> callers = std::move(attempt->callers);
  attempt->callers.clear();
  for (const AuthDone& caller : callers) caller(failure);
}

// ---- Requests ---------------------------------------------------------------

QFuture<Json> OnlineMatchSessionController::request(
    Json message, std::vector<std::string> expected,
    std::function<void(const Json* reply, const Failure& failure)> before) {
  auto promise = std::make_shared<QPromise<Json>>();
  promise->start();
  QFuture<Json> future = promise->future();
  QPointer<OnlineMatchSessionController> self(this);

  // The end of the request: through the event loop, so that the message
  // that answered it is applied first; at once when the controller is
  // disposed.
  auto finish = [self, promise, before](const Json* reply, const Failure& failure) {
    std::optional<Json> answer = reply != nullptr ? std::optional<Json>(*reply) : std::nullopt;
    auto run = [self, promise, before, answer, failure] {
      if (self) {
        OnlineMatchSessionController& controller = *self;
        if (failure) {
          controller.table_.error = *failure;
          controller.notify();
        }
        controller.table_.busy = false;
        if (before) before(answer ? &*answer : nullptr, failure);
        controller.notify();
      }
      if (failure || !answer) {
        promise->setException(std::make_exception_ptr(MatchRequestError(failure.value_or(kDisposed))));
      } else {
        promise->addResult(*answer);
      }
      promise->finish();
    };
    if (!self || self->disposed_) {
      run();
    } else {
      QMetaObject::invokeMethod(self.data(), run, Qt::QueuedConnection);
    }
  };

  if (disposed_) {
    finish(nullptr, std::string(kDisposed));
    return future;
  }
  table_.error.reset();
  table_.busy = true;
  notify();
  ensureAuthed([this, message = std::move(message), expected = std::move(expected), finish](const Failure& failure) {
    if (failure) {
      finish(nullptr, failure);
      return;
    }
    if (pending_) settlePending(nullptr, std::string("Replaced by a newer request"));
    auto pending = std::make_shared<Pending>();
    pending->expected = expected;
    auto cell = std::make_shared<std::function<void(const Json*, const Failure&)>>(finish);
    pending->settle = [cell](const Json* reply, const Failure& result) {
      if (!*cell) return;
      auto call = std::move(*cell);
      *cell = nullptr;
      call(reply, result);
    };
    std::weak_ptr<Pending> weak = pending;
    pending->timer = makeTimer(config_.requestTimeoutMs, false, [this, weak] {
      const auto open = weak.lock();
      if (open && pending_ == open) settlePending(nullptr, std::string("Timed out waiting for the game server"));
    });
    pending_ = pending;
    socket_->send(message);
  });
  return future;
}

void OnlineMatchSessionController::settlePending(const Json* reply, const Failure& failure) {
  if (!pending_) return;
  const std::shared_ptr<Pending> pending = std::move(pending_);
  pending_.reset();
  if (pending->timer) {
    pending->timer->stop();
    pending->timer->deleteLater();
  }
  pending->settle(reply, failure);
}

QFuture<Json> OnlineMatchSessionController::create(GameType gameType, const std::optional<std::string>& avatarId,
                                                   const std::optional<std::string>& displayName) {
  avatarId_ = avatarId;
  if (displayName) displayName_ = displayName;
  return request(createMessage(gameType, avatarId, displayName), {"created"},
                 [this](const Json* reply, const Failure&) {
                   // Whatever the answer's status: the creator starts in the lobby.
                   if (reply != nullptr) table_.phase = MatchPhase::lobby;
                 });
}

QFuture<Json> OnlineMatchSessionController::join(const std::string& inviteCode,
                                                 const std::optional<std::string>& avatarId,
                                                 const std::optional<std::string>& displayName) {
  avatarId_ = avatarId;
  if (displayName) displayName_ = displayName;
  table_.inviteCode = normalizedInviteCode(inviteCode);
  return request(joinMessage(inviteCode, avatarId, displayName), {"joined"});
}

QFuture<void> OnlineMatchSessionController::startMatch() {
  return request(startMessage(), {"started"},
                 [this](const Json* reply, const Failure&) {
                   if (reply != nullptr) table_.phase = MatchPhase::playing;
                 })
      .then([](const Json&) {});
}

QFuture<Json> OnlineMatchSessionController::switchSeat(int seat) {
  return request(switchSeatMessage(seat), {"switched_seat"});
}

QFuture<void> OnlineMatchSessionController::quit() {
  if (disposed_ || (!table_.matchId && table_.phase == MatchPhase::idle)) return QtFuture::makeReadyFuture();
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> future = promise->future();
  // Whatever the answer, the table is left.
  request(quitMessage(), {"quit"}, [this, promise](const Json*, const Failure&) {
    resetLobby();
    promise->finish();
  });
  return future;
}

// ---- Stream -----------------------------------------------------------------

MatchSessionController::Detach OnlineMatchSessionController::setStreamHandlers(MatchStreamHandlers handlers) {
  if (disposed_) return [] {};
  handlers_ = std::move(handlers);
  const std::uint64_t token = handlersToken_ = ++nextHandlersToken_;
  if (handlers_.onStream) {
    // The versions were already taken from the newest message when it came:
    // the buffer is only handed over.
    const StreamHandler onStream = handlers_.onStream;
    if (bufferedSnapshot_) {
      const StreamSnapshot snapshot = std::move(*bufferedSnapshot_);
      bufferedSnapshot_.reset();
      onStream(snapshot);
    }
    const std::vector<StreamEvent> events = std::move(bufferedEvents_);
    bufferedEvents_.clear();
    for (const StreamEvent& event : events) onStream(event);
  }
  QPointer<OnlineMatchSessionController> self(this);
  return [self, token] {
    if (self && self->handlersToken_ == token) {
      self->handlers_ = MatchStreamHandlers{};
      self->handlersToken_ = 0;
    }
  };
}

void OnlineMatchSessionController::deliver(const StreamMessage& message) {
  if (handlers_.onStream) {
    const StreamHandler onStream = handlers_.onStream;
    onStream(message);
    return;
  }
  if (const auto* snapshot = std::get_if<StreamSnapshot>(&message)) {
    bufferedSnapshot_ = *snapshot;
    bufferedEvents_.clear();
  } else {
    bufferedEvents_.push_back(std::get<StreamEvent>(message));
  }
}

// ---- Actions ----------------------------------------------------------------

template <typename Write>
std::string OnlineMatchSessionController::sendActionWith(Write write) {
  ++requestCounter_;
  const std::string requestId = std::to_string(requestCounter_);
  socket_->send(write(requestId, baseVersion_));
  watch_->actionSent();
  return requestId;
}

std::string OnlineMatchSessionController::sendPlayCard(const Card& card) {
  return sendActionWith([&](const std::string& id, std::int64_t base) { return playCardMessage(card, id, base); });
}
std::string OnlineMatchSessionController::sendCutDeck(int cutIndex) {
  return sendActionWith([&](const std::string& id, std::int64_t base) { return cutDeckMessage(cutIndex, id, base); });
}
std::string OnlineMatchSessionController::sendDeclareTrump(Suit suit) {
  return sendActionWith([&](const std::string& id, std::int64_t base) { return declareTrumpMessage(suit, id, base); });
}
std::string OnlineMatchSessionController::sendDeferTrump(int position) {
  return sendActionWith(
      [&](const std::string& id, std::int64_t base) { return deferTrumpMessage(position, id, base); });
}
std::string OnlineMatchSessionController::sendPlaceBid(int amount) {
  return sendActionWith([&](const std::string& id, std::int64_t base) { return placeBidMessage(amount, id, base); });
}
std::string OnlineMatchSessionController::sendPassBid() {
  return sendActionWith([&](const std::string& id, std::int64_t base) { return passBidMessage(id, base); });
}
std::string OnlineMatchSessionController::sendDeclareKavro(Suit suit) {
  return sendActionWith([&](const std::string& id, std::int64_t base) { return declareKavroMessage(suit, id, base); });
}

void OnlineMatchSessionController::sendReady(std::int64_t turnId) { socket_->send(readyForInputMessage(turnId)); }

void OnlineMatchSessionController::sendEmote(const std::string& code) {
  if (isEmoteCode(QString::fromStdString(code))) socket_->send(emoteMessage(code));
}

void OnlineMatchSessionController::sendSticker(const std::string& code) {
  if (isStickerCode(QString::fromStdString(code))) socket_->send(stickerMessage(code));
}

void OnlineMatchSessionController::sendVoiceMute(bool muted) { socket_->send(voiceMuteMessage(muted)); }

// ---- Socket status ----------------------------------------------------------

void OnlineMatchSessionController::onStatus(SocketConnectionStatus status) {
  if (disposed_) return;
  table_.socketStatus = status;
  switch (status) {
    case SocketConnectionStatus::connecting:
    case SocketConnectionStatus::reconnecting:
    case SocketConnectionStatus::disconnected:
      authed_ = false;
      // Dropped, not failed: its waiter still answers the next "authed".
      auth_.reset();
      if (canRejoinMatch()) rejoinPending_ = true;
      break;
    case SocketConnectionStatus::connected:
      authed_ = false;
      authenticateLink(0);
      break;
    case SocketConnectionStatus::failed:
      if (!table_.inviteCode) {
        table_.phase = MatchPhase::failed;
      } else {
        rejoinPending_ = true;
      }
      break;
  }
  notify();
}

// A new link authenticates in the background. A server that answers pings
// but not the "auth" (it was stalled, or the answer was lost) is asked again
// with a growing pause for as long as the link stays up; the socket's own
// heartbeat drops a link that answers nothing. Other failures (no token) end
// in "failed", which offers the player Retry.
void OnlineMatchSessionController::authenticateLink(int attempt) {
  QPointer<OnlineMatchSessionController> self(this);
  ensureAuthed([self, attempt](const Failure& failure) {
    if (!self || self->disposed_ || !failure) return;
    OnlineMatchSessionController& controller = *self;
    if (*failure == "Timed out authenticating" && controller.socket_->isConnected()) {
      const long long grown = static_cast<long long>(controller.config_.authRetryMs) << std::min(attempt, 16);
      const int pause = static_cast<int>(std::min<long long>(grown, controller.config_.authRetryMaxMs));
      qWarning("MatchSession: the game server did not answer \"auth\"; asking again in %d ms", pause);
      controller.table_.socketStatus = SocketConnectionStatus::reconnecting;
      controller.notify();
      controller.makeTimer(pause, false, [self, attempt] {
        if (self && !self->authed_ && self->socket_->isConnected()) self->authenticateLink(attempt + 1);
      });
      return;
    }
    controller.table_.error = *failure;
    controller.table_.socketStatus = SocketConnectionStatus::failed;
    controller.notify();
  });
}

// ---- Messages ---------------------------------------------------------------

void OnlineMatchSessionController::onMessage(const Json& raw) {
  if (disposed_ || !raw.is_object()) return;
  const auto type = raw.find("type");
  if (type == raw.end() || !type->is_string()) return;
  const std::string kind = type->get<std::string>();
  if (kind == "ping" || kind == "pong") return;
  const std::optional<ServerMessage> message = readServerMessage(raw);
  if (!message || !acceptable(raw, *message)) return;

  if (pending_ && kind == "error") {
    settlePending(nullptr, std::get<ErrorMessage>(*message).message);
    return;
  }
  if (pending_ && std::find(pending_->expected.begin(), pending_->expected.end(), kind) != pending_->expected.end()) {
    settlePending(&raw, std::nullopt);
  }
  handle(raw, *message);
}

bool OnlineMatchSessionController::acceptable(const Json& raw, const ServerMessage& message) const {
  const std::string type = raw.value("type", std::string());
  auto seatOk = [&](int seat, std::optional<GameType> game) {
    if (seat >= 0 && seat <= maxSeat(game)) return true;
    qWarning("MatchSession: dropped a \"%s\": seat %d is not at the table", type.c_str(), seat);
    return false;
  };
  auto seatsOk = [&](const std::vector<LobbySeat>& seats, std::optional<GameType> game) {
    return std::all_of(seats.begin(), seats.end(), [&](const LobbySeat& seat) { return seatOk(seat.seat, game); });
  };
  if (const auto* lobby = std::get_if<LobbyMessage>(&message)) {
    const std::optional<GameType> game =
        lobby->lobby.gameType ? std::optional(gameTypeFromJson(*lobby->lobby.gameType)) : table_.gameType;
    if (lobby->lobby.seat && !seatOk(*lobby->lobby.seat, game)) return false;
    return !lobby->lobby.seats || seatsOk(*lobby->lobby.seats, game);
  }
  if (const auto* started = std::get_if<StartedMessage>(&message)) {
    const std::optional<GameType> game = raw.contains("gameType") ? std::optional(started->gameType) : table_.gameType;
    if (raw.contains("seat") && raw["seat"].is_number_integer() && !seatOk(started->seat, game)) return false;
    return seatsOk(started->roster, game);
  }
  if (const auto* roster = std::get_if<RosterMessage>(&message)) return seatsOk(roster->seats, table_.gameType);
  if (const auto* kicked = std::get_if<SeatKickedMessage>(&message)) return seatOk(kicked->seat, table_.gameType);
  if (const auto* reaction = std::get_if<ReactionMessage>(&message)) return seatOk(reaction->seat, table_.gameType);
  if (const auto* snapshot = std::get_if<SnapshotMessage>(&message)) {
    return viewAcceptable(snapshot->snapshot.payload, table_.gameType);
  }
  if (const auto* event = std::get_if<EventMessage>(&message)) {
    return viewAcceptable(event->event.payload, table_.gameType);
  }
  if (const auto* rejected = std::get_if<RejectedMessage>(&message)) {
    return viewAcceptable(rejected->snapshot.payload, table_.gameType);
  }
  return true;
}

bool OnlineMatchSessionController::viewAcceptable(const MatchViewPayload& payload, std::optional<GameType> game) const {
  try {
    if (game == GameType::yorn) {
      (void)yorn::readCheckedPlayerView(payload.view);
    } else {
      (void)readCheckedPlayerView(payload.view);
    }
    return true;
  } catch (const std::exception& error) {
    qWarning("MatchSession: dropped a payload whose view the game refuses: %s", error.what());
    return false;
  }
}

void OnlineMatchSessionController::applyLobby(const LobbyEnvelope& lobby) {
  if (lobby.matchId) table_.matchId = lobby.matchId;
  if (lobby.inviteCode) table_.inviteCode = lobby.inviteCode;
  if (lobby.gameType) table_.gameType = gameTypeFromJson(*lobby.gameType);
  if (lobby.seat) table_.seat = lobby.seat;
  if (lobby.seats) table_.seats = *lobby.seats;
}

void OnlineMatchSessionController::resetLobby() {
  table_.phase = MatchPhase::idle;
  table_.matchId.reset();
  table_.inviteCode.reset();
  table_.seat.reset();
  table_.gameType.reset();
  table_.seats.clear();
  lastSeq_.reset();
  awaitingSnapshot_ = false;
  rejoinPending_ = false;
  bufferedSnapshot_.reset();
  bufferedEvents_.clear();
  notify();
}

void OnlineMatchSessionController::handle(const Json& raw, const ServerMessage& message) {
  if (std::holds_alternative<AuthedMessage>(message)) {
    authed_ = true;
    table_.socketStatus = SocketConnectionStatus::connected;
    if (table_.phase == MatchPhase::connecting) table_.phase = MatchPhase::idle;
    const std::vector<std::function<void()>> waiters = std::move(authWaiters_);
    authWaiters_.clear();
    for (const auto& waiter : waiters) waiter();
    if (rejoinPending_ && canRejoinMatch()) {
      rejoinPending_ = false;
      if (table_.phase == MatchPhase::failed) table_.phase = MatchPhase::playing;
      socket_->send(rejoinMessage(*table_.inviteCode, avatarId_, displayName_));
      // The rejoin's snapshot is due like any asked-for state.
      updateWatch();
      watch_->stateRequested();
    }
    notify();
    return;
  }
  if (const auto* kick = std::get_if<KickMessage>(&message)) {
    table_.kicked = true;
    table_.kickReason = kick->reason;
    rejoinPending_ = false;
    table_.inviteCode.reset();
    socket_->stop();
    notify();
    return;
  }
  if (const auto* kicked = std::get_if<SeatKickedMessage>(&message)) {
    if (handlers_.onSeatKicked) {
      const auto onSeatKicked = handlers_.onSeatKicked;
      onSeatKicked(kicked->seat, kicked->reason);
    }
    return;
  }
  if (const auto* lobby = std::get_if<LobbyMessage>(&message)) {
    applyLobby(lobby->lobby);
    if (lobby->type == "created" || lobby->type == "joined") {
      if (lobby->status == "lobby") table_.phase = MatchPhase::lobby;
      if (lobby->status == "in_progress") table_.phase = MatchPhase::playing;
    } else if (lobby->type == "switched_seat") {
      table_.phase = MatchPhase::lobby;
    }
    notify();
    return;
  }
  if (const auto* started = std::get_if<StartedMessage>(&message)) {
    if (raw.contains("matchId")) table_.matchId = started->matchId;
    if (raw.contains("gameType")) table_.gameType = started->gameType;
    if (raw.contains("seat") && raw["seat"].is_number_integer()) table_.seat = started->seat;
    if (listHas(raw, "roster")) table_.seats = started->roster;
    table_.phase = MatchPhase::playing;
    notify();
    return;
  }
  if (const auto* roster = std::get_if<RosterMessage>(&message)) {
    if (listHas(raw, "seats")) table_.seats = roster->seats;
    notify();
    return;
  }
  if (std::holds_alternative<QuitAnswerMessage>(message)) {
    resetLobby();
    return;
  }
  if (const auto* snapshot = std::get_if<SnapshotMessage>(&message)) {
    watch_->streamHeard();
    const bool wasCheck = std::exchange(checking_, false);
    if (wasCheck && awaitingSnapshot_ && snapshot->seq && snapshot->seq == lastSeq_ &&
        snapshot->snapshot.payload.stateVersion == baseVersion_) {
      // A quiet stream that missed nothing: the table stays as it is shown.
      awaitingSnapshot_ = false;
      return;
    }
    table_.socketStatus = SocketConnectionStatus::connected;
    lastSeq_ = snapshot->seq;
    awaitingSnapshot_ = false;
    bufferedEvents_.clear();
    baseVersion_ = snapshot->snapshot.payload.stateVersion;
    table_.phase = MatchPhase::playing;
    deliver(snapshot->snapshot);
    notify();
    return;
  }
  if (const auto* event = std::get_if<EventMessage>(&message)) {
    if (awaitingSnapshot_) return;
    if (!event->replay) {
      if (!event->seq || !lastSeq_ || *event->seq != *lastSeq_ + 1) {
        awaitingSnapshot_ = true;
        checking_ = false;
        bufferedEvents_.clear();
        socket_->send(requestStateMessage());
        watch_->stateRequested();
        return;
      }
      lastSeq_ = event->seq;
    }
    watch_->streamHeard();
    baseVersion_ = event->event.payload.stateVersion;
    deliver(event->event);
    notify();
    return;
  }
  if (const auto* rejected = std::get_if<RejectedMessage>(&message)) {
    watch_->streamHeard();
    baseVersion_ = rejected->snapshot.payload.stateVersion;
    if (handlers_.onStream) {
      const StreamHandler onStream = handlers_.onStream;
      onStream(rejected->snapshot);
    }
    table_.lastRejection = rejected->rejection;
    notify();
    return;
  }
  if (const auto* reaction = std::get_if<ReactionMessage>(&message)) {
    const auto& handler = reaction->sticker ? handlers_.onSticker : handlers_.onEmote;
    if (handler) {
      const auto call = handler;
      call(reaction->seat, reaction->code);
    }
    return;
  }
  if (const auto* error = std::get_if<ErrorMessage>(&message)) {
    table_.error = error->message;
    if (error->code == "upgrade_required") {
      // The socket stops itself for good right after this message.
      table_.phase = MatchPhase::failed;
      table_.socketStatus = SocketConnectionStatus::failed;
    }
    notify();
  }
}

}  // namespace zolv
