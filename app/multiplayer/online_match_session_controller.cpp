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
// A code that cannot be an invite code names no table.
const char* const kNoSuchTable = "No match with that invite code";

void fireOnce(const std::shared_ptr<std::function<void(const std::optional<std::string>&)>>& cell,
              const std::optional<std::string>& failure) {
  if (!*cell) return;
  auto call = std::move(*cell);
  *cell = nullptr;
  call(failure);
}

}  // namespace

struct OnlineMatchSessionController::AuthAttempt {
  std::vector<AuthDone> callers;
  QPointer<QTimer> timer;
  bool settled = false;
};

OnlineMatchSessionController::OnlineMatchSessionController(OnlineMatchSessionConfig config, QObject* parent)
    : MatchSessionController(parent),
      config_(std::move(config)),
      requests_(MatchLobbyRequests::Link{
                    [this](AuthDone done) { ensureAuthed(std::move(done)); },
                    [this](const Json& message) { socket_->send(message); },
                    [this](int ms, std::function<void()> fire) { return makeTimer(ms, false, std::move(fire)); },
                },
                config_.requestTimeoutMs),
      stream_([this] {
        socket_->send(requestStateMessage());
        snapshotsOwed_ = std::min(snapshotsOwed_ + 1, kMaxSnapshotsOwed);
        if (unanswered_) unanswered_->stateAskedAfter = true;
        if (watch_ != nullptr) watch_->stateRequested();
      }) {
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
      [this] {
        // Reconnecting brought back nothing the table can take: the link
        // is given up, as a server that never answers "auth" is, so that
        // no endless reconnecting hides the loss. The table shows it lost;
        // its Retry connects again and rejoins.
        socket_->stop();
        if (canRejoinMatch()) rejoinPending_ = true;
        table_.socketStatus = SocketConnectionStatus::failed;
        notify();
      },
      this);
}

OnlineMatchSessionController::~OnlineMatchSessionController() {
  disposeSession(SeatOnDisposal::keep);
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
  if (!disposed_) stream_.requestState(ask == StreamWatch::Ask::check);
}

bool OnlineMatchSessionController::canRejoinMatch() const {
  const MatchPhase phase = table_.phase;
  return !table_.kicked && table_.inviteCode.has_value() &&
         (doubt_ || phase == MatchPhase::lobby || phase == MatchPhase::playing || phase == MatchPhase::failed);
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

void OnlineMatchSessionController::disposeSession(SeatOnDisposal seat) {
  if (disposed_) return;
  // A seat the server may have given (a join left unanswered) is left too.
  if (seat == SeatOnDisposal::leave && !table_.kicked && (table_.matchId || doubt_)) socket_->send(quitMessage());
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
  requests_.fail(kDisposed);
  const std::vector<std::shared_ptr<AuthDone>> waiting = std::move(waiting_);
  waiting_.clear();
  for (const auto& cell : waiting) fireOnce(cell, std::string(kDisposed));
  authWaiters_.clear();
  auth_.reset();
  stream_.clearHandlers();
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
    resendAuth(attempt, token, config_.authRetryMs);
  });
}

// An answer to "auth" lost on a link that stays up is made good by sending
// it again, after a growing pause, until the attempt's own time-out ends it.
void OnlineMatchSessionController::resendAuth(const std::shared_ptr<AuthAttempt>& attempt, const QString& token,
                                              int pauseMs) {
  std::weak_ptr<AuthAttempt> weak = attempt;
  makeTimer(pauseMs, false, [this, weak, token, pauseMs] {
    const auto open = weak.lock();
    // An attempt dropped by a reconnection leaves the new link to its own.
    if (!open || open->settled || open != auth_ || authed_ || !socket_->isConnected()) return;
    socket_->send(authMessage(token.toStdString()));
    resendAuth(open, token, std::min(pauseMs * 2, config_.authRetryMaxMs));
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
    std::function<void(const Json* reply, const Failure& failure)> before, Unanswered unanswered) {
  auto promise = std::make_shared<QPromise<Json>>();
  promise->start();
  QFuture<Json> future = promise->future();
  QPointer<OnlineMatchSessionController> self(this);

  // The end of the request: through the event loop, so that the message
  // that answered it is applied first; at once when the controller is
  // disposed.
  auto finish = [self, promise, before, unanswered](const Json* reply, const Failure& failure) {
    std::optional<Json> answer = reply != nullptr ? std::optional<Json>(*reply) : std::nullopt;
    auto run = [self, promise, before, unanswered, answer, failure] {
      if (self) {
        OnlineMatchSessionController& controller = *self;
        if (failure) {
          controller.table_.error = *failure;
          controller.notify();
        }
        controller.table_.busy = false;
        if (before) before(answer ? &*answer : nullptr, failure);
        // Unanswered is not refused: the server may have acted on it.
        if (unanswered == Unanswered::doubt && failure == MatchLobbyRequests::kTimedOut) controller.doubtTable(true);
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
  requests_.open(std::move(message), std::move(expected), finish);
  return future;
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
  if (!isInviteCodeForm(inviteCode)) {
    // Refused here, as the server would refuse it, without sending it.
    qWarning("MatchSession: not joining a code that is not an invite code (%zu bytes)", inviteCode.size());
    table_.error = kNoSuchTable;
    notify();
    // Through the event loop, as every request ends.
    auto promise = std::make_shared<QPromise<Json>>();
    promise->start();
    QFuture<Json> future = promise->future();
    QMetaObject::invokeMethod(
        this,
        [promise] {
          promise->setException(std::make_exception_ptr(MatchRequestError(kNoSuchTable)));
          promise->finish();
        },
        Qt::QueuedConnection);
    return future;
  }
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
  if (disposed_ || (!table_.matchId && !doubt_ && table_.phase == MatchPhase::idle)) return QtFuture::makeReadyFuture();
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> future = promise->future();
  // Whatever the answer, the table is left.
  request(
      quitMessage(), {"quit"},
      [this, promise](const Json*, const Failure&) {
        resetLobby();
        promise->finish();
      },
      Unanswered::leave);
  return future;
}

// ---- Stream -----------------------------------------------------------------

MatchSessionController::Detach OnlineMatchSessionController::setStreamHandlers(MatchStreamHandlers handlers) {
  if (disposed_) return [] {};
  const std::uint64_t token = stream_.install(std::move(handlers));
  QPointer<OnlineMatchSessionController> self(this);
  return [self, token] {
    if (self) self->stream_.detach(token);
  };
}

// ---- Actions ----------------------------------------------------------------

std::string OnlineMatchSessionController::send(const PlayerAction& action) {
  ++requestCounter_;
  const std::string requestId = std::to_string(requestCounter_);
  socket_->send(actionMessage(action, requestId, stream_.baseVersion()));
  // Only an action the server can receive is waited for: without an
  // authenticated link it is lost, and the rejoin's snapshot will tell.
  if (authed_ && socket_->isConnected()) {
    unanswered_ = UnansweredAction{requestId, stream_.baseVersion(), false, snapshotsOwed_};
  }
  watch_->actionSent();
  return requestId;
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
      linkLost();
      // Dropped, not failed: its waiter still answers the next "authed".
      auth_.reset();
      if (canRejoinMatch()) rejoinPending_ = true;
      break;
    case SocketConnectionStatus::connected:
      authed_ = false;
      linkLost();
      authenticateLink();
      break;
    case SocketConnectionStatus::failed:
      linkLost();
      if (!table_.inviteCode) {
        table_.phase = MatchPhase::failed;
      } else {
        rejoinPending_ = true;
      }
      break;
  }
  notify();
}

// A new link authenticates in the background (its "auth" sent again while
// unanswered, see resendAuth). A link on which no "authed" comes within the
// time-out (a stalled server, which may still accept connections) is given
// up: the socket stops, so that no reconnect hides the loss, and the table
// shows "failed" with its Retry, which connects again and rejoins. Without
// a token to offer the table shows "failed" too.
void OnlineMatchSessionController::authenticateLink() {
  QPointer<OnlineMatchSessionController> self(this);
  ensureAuthed([self](const Failure& failure) {
    if (!self || self->disposed_ || !failure) return;
    OnlineMatchSessionController& controller = *self;
    qWarning("MatchSession: the link is lost (%s)", failure->c_str());
    // Only a server that never answers is given up on: without a token the
    // link stays, so that a request waiting for it fails with the reason.
    if (*failure == "Timed out authenticating") {
      controller.socket_->stop();
      if (controller.canRejoinMatch()) controller.rejoinPending_ = true;
      // The lobby offers no Retry for its link, and the server may start the
      // match meanwhile: the link opens again a little later by itself.
      if (controller.table_.phase == MatchPhase::lobby) controller.doubtTable(false);
    }
    controller.table_.error = *failure;
    controller.table_.socketStatus = SocketConnectionStatus::failed;
    controller.notify();
  });
}

// ---- Messages ---------------------------------------------------------------

namespace {

// The "code" of an "error" that refuses a user the server removed from the
// table (a join or rejoin after the kick); the client takes it as the kick.
constexpr std::string_view kRemovedFromTableCode = "kicked";

}  // namespace

void OnlineMatchSessionController::onMessage(const Json& raw) {
  if (disposed_ || !raw.is_object()) return;
  const auto type = raw.find("type");
  if (type == raw.end() || !type->is_string()) return;
  const std::optional<ServerMessage> message = readServerMessage(raw);
  const std::string typeName = type->get<std::string>();
  if (!message || !acceptable(typeName, *message)) return;
  if (const auto* error = std::get_if<ErrorMessage>(&*message); error != nullptr && error->code == kRemovedFromTableCode) {
    // However the server words it, a refusal because this user was removed
    // from the table is the kick itself (say, a rejoin after a kick that
    // happened while the app was closed). The open request fails first.
    requests_.fail(error->message);
    const auto reason = raw.find("reason");
    markKicked(reason != raw.end() && reason->is_string() ? std::optional(reason->get<std::string>()) : std::nullopt);
    return;
  }
  if (const auto* error = std::get_if<ErrorMessage>(&*message);
      error != nullptr && error->code == "upgrade_required") {
    // Kept apart from `error`, which the lobby clears: the lost link shows
    // these words for as long as the version stays refused. The socket stops
    // for good right after this message.
    table_.upgradeMessage = error->message;
  }
  const bool answersRequest = requests_.expects(typeName);
  if (requests_.take(typeName, raw, *message)) return;
  settleDoubt(*message);
  if (!fitsTable(typeName, *message, answersRequest)) return;
  std::visit([this](const auto& kind) { take(kind); }, *message);
}

bool OnlineMatchSessionController::matchUnderWay() const {
  return matchStarted_ || (table_.phase == MatchPhase::playing && table_.matchId.has_value());
}

bool OnlineMatchSessionController::fitsTable(const std::string& type, const ServerMessage& message,
                                             bool answersRequest) const {
  auto misfit = [&](const char* why) {
    qWarning("MatchSession: ignored a \"%s\": %s", type.c_str(), why);
    return false;
  };
  // Within one match the game never changes: a message naming the other one
  // belongs to no table this client sits at.
  auto otherGame = [&](std::optional<GameType> named) {
    return matchUnderWay() && named && table_.gameType && *named != *table_.gameType;
  };
  return std::visit(
      Overloaded{
          // Leaving is this client's choice: only the answer to its own
          // "quit" clears the table.
          [&](const QuitAnswerMessage&) { return answersRequest || misfit("this client did not ask to quit"); },
          [&](const StartedMessage& started) {
            if (matchStarted_) return misfit("the match has already started");
            if (otherGame(started.gameType)) return misfit("it names another game than the match's");
            return true;
          },
          [&](const LobbyMessage& lobby) {
            const std::optional<GameType> named =
                lobby.lobby.gameType ? std::optional(gameTypeFromJson(*lobby.lobby.gameType)) : std::nullopt;
            if (otherGame(named)) return misfit("it names another game than the match's");
            return true;
          },
          [](const auto&) { return true; },
      },
      message);
}

bool OnlineMatchSessionController::acceptable(const std::string& type, const ServerMessage& message) const {
  auto seatOk = [&](int seat, std::optional<GameType> game) {
    if (seat >= 0 && seat <= maxSeat(game)) return true;
    qWarning("MatchSession: dropped a \"%s\": seat %d is not at the table", type.c_str(), seat);
    return false;
  };
  auto seatsOk = [&](const std::vector<LobbySeat>& seats, std::optional<GameType> game) {
    return std::all_of(seats.begin(), seats.end(), [&](const LobbySeat& seat) { return seatOk(seat.seat, game); });
  };
  const std::optional<GameType> tableGame = table_.gameType;
  return std::visit(
      Overloaded{
          [&](const LobbyMessage& lobby) {
            const std::optional<GameType> game =
                lobby.lobby.gameType ? std::optional(gameTypeFromJson(*lobby.lobby.gameType)) : tableGame;
            if (lobby.lobby.seat && !seatOk(*lobby.lobby.seat, game)) return false;
            return !lobby.lobby.seats || seatsOk(*lobby.lobby.seats, game);
          },
          [&](const StartedMessage& started) {
            const std::optional<GameType> game = started.gameType ? started.gameType : tableGame;
            if (started.seat && !seatOk(*started.seat, game)) return false;
            return !started.roster || seatsOk(*started.roster, game);
          },
          [&](const RosterMessage& roster) { return !roster.seats || seatsOk(*roster.seats, tableGame); },
          [&](const SeatKickedMessage& kicked) { return seatOk(kicked.seat, tableGame); },
          [&](const ReactionMessage& reaction) { return seatOk(reaction.seat, tableGame); },
          [&](const SnapshotMessage& snapshot) { return viewAcceptable(snapshot.snapshot.payload, tableGame); },
          [&](const EventMessage& event) { return viewAcceptable(event.event.payload, tableGame); },
          [&](const RejectedMessage& rejected) { return viewAcceptable(rejected.snapshot.payload, tableGame); },
          [](const auto&) { return true; },
      },
      message);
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

bool OnlineMatchSessionController::settleByEvent(std::int64_t stateVersion) {
  // A late copy of an older message (duplicated or reordered on the way)
  // answers nothing: only a state past the one the action was sent against.
  if (!unanswered_ || stateVersion <= unanswered_->baseVersion) return false;
  unanswered_.reset();
  return true;
}

bool OnlineMatchSessionController::settleBySnapshot(std::int64_t stateVersion, bool late) {
  snapshotsOwed_ = std::max(0, snapshotsOwed_ - 1);
  if (!unanswered_) return false;
  if (!late && stateVersion > unanswered_->baseVersion) {
    unanswered_.reset();
    return true;
  }
  // At the same state: the answer to a request sent after the action says
  // the server has taken it and nothing moved (its refusal was lost), but
  // the snapshots owed to earlier requests come first, and one of them
  // (delayed, or held back behind a later message) shows the state before
  // the action: acting on it again would send the same move twice.
  if (unanswered_->earlierSnapshots > 0) {
    --unanswered_->earlierSnapshots;
    return false;
  }
  if (late || !unanswered_->stateAskedAfter) return false;
  unanswered_.reset();
  return true;
}

void OnlineMatchSessionController::linkLost() {
  // What was sent on the old link may never have arrived, and what it
  // still owed never comes.
  unanswered_.reset();
  snapshotsOwed_ = 0;
  stream_.forgetOrder();
  // The moves made meanwhile come with the rejoin's snapshot; until then the
  // table shows a state that may be behind, and takes no choice on it.
  if (matchUnderWay() && !table_.kicked) stream_.awaitSnapshot();
}

void OnlineMatchSessionController::fillInLobby(const LobbyEnvelope& lobby) {
  if (!table_.matchId && lobby.matchId) table_.matchId = lobby.matchId;
  if (!table_.inviteCode && lobby.inviteCode) table_.inviteCode = lobby.inviteCode;
  if (!table_.gameType && lobby.gameType) table_.gameType = gameTypeFromJson(*lobby.gameType);
  if (!table_.seat && lobby.seat) table_.seat = lobby.seat;
  if (table_.seats.empty() && lobby.seats) table_.seats = *lobby.seats;
}

void OnlineMatchSessionController::resetLobby() {
  unanswered_.reset();
  table_.phase = MatchPhase::idle;
  table_.matchId.reset();
  table_.inviteCode.reset();
  table_.seat.reset();
  table_.gameType.reset();
  table_.seats.clear();
  matchStarted_ = false;
  rosterHeld_ = false;
  rejoinPending_ = false;
  endDoubt();
  stream_.reset();
  watch_->forgetReconnects();
  notify();
}

void OnlineMatchSessionController::take(const AuthedMessage&) {
  authed_ = true;
  table_.upgradeMessage.reset();
  table_.socketStatus = SocketConnectionStatus::connected;
  if (table_.phase == MatchPhase::connecting) table_.phase = MatchPhase::idle;
  const std::vector<std::function<void()>> waiters = std::move(authWaiters_);
  authWaiters_.clear();
  for (const auto& waiter : waiters) waiter();
  if (rejoinPending_ && canRejoinMatch()) {
    rejoinPending_ = false;
    if (table_.phase == MatchPhase::failed) table_.phase = MatchPhase::playing;
    socket_->send(rejoinMessage(*table_.inviteCode, avatarId_, displayName_));
    snapshotsOwed_ = std::min(snapshotsOwed_ + 1, kMaxSnapshotsOwed);
    // The rejoin's snapshot is due like any asked-for state.
    updateWatch();
    watch_->stateRequested();
  }
  notify();
}

void OnlineMatchSessionController::markKicked(std::optional<std::string> reason) {
  table_.kicked = true;
  table_.kickReason = std::move(reason);
  rejoinPending_ = false;
  table_.inviteCode.reset();
  socket_->stop();
  notify();
}

void OnlineMatchSessionController::take(const KickMessage& kick) { markKicked(kick.reason); }

void OnlineMatchSessionController::take(const SeatKickedMessage& kicked) {
  if (table_.seat && kicked.seat == *table_.seat) {
    // The notice to the table about this player's own seat: whether or not
    // the server also sends "kick", this client has left the table.
    markKicked(kicked.reason.empty() ? std::nullopt : std::optional(kicked.reason));
    return;
  }
  stream_.takeSeatKicked(kicked);
}

void OnlineMatchSessionController::take(const LobbyMessage& lobby) {
  const bool inProgress = lobby.type == "joined" && lobby.status == "in_progress";
  if (matchUnderWay()) {
    if (!inProgress) {
      // Late (overtaken by the start, or from before it): the lobby is over
      // and its seat list, people only, would hide the bots.
      qWarning("MatchSession: ignored a late \"%s\": the match is under way", lobby.type.c_str());
      fillInLobby(lobby.lobby);
      notify();
      return;
    }
    // The rejoin's answer: the game goes on with the seats the roster gave
    // (the roster that follows brings what changed meanwhile).
    const std::optional<int> seat = table_.seat;
    const std::vector<LobbySeat> seats = table_.seats;
    applyLobby(lobby.lobby);
    if (seat && lobby.lobby.seat && *seat != *lobby.lobby.seat) {
      qWarning("MatchSession: kept seat %d of the match under way (the rejoin named %d)", *seat, *lobby.lobby.seat);
      table_.seat = seat;
    }
    if (rosterHeld_) table_.seats = seats;
    matchStarted_ = true;
    table_.phase = MatchPhase::playing;
    notify();
    return;
  }
  applyLobby(lobby.lobby);
  if (inProgress) matchStarted_ = true;
  if (lobby.type == "created" || lobby.type == "joined") {
    if (lobby.status == "lobby") table_.phase = MatchPhase::lobby;
    if (lobby.status == "in_progress") table_.phase = MatchPhase::playing;
  } else if (lobby.type == "switched_seat") {
    table_.phase = MatchPhase::lobby;
  }
  notify();
}

void OnlineMatchSessionController::take(const StartedMessage& started) {
  if (started.matchId) table_.matchId = started.matchId;
  if (started.gameType) table_.gameType = started.gameType;
  if (started.seat) table_.seat = started.seat;
  if (started.roster) {
    table_.seats = *started.roster;
    rosterHeld_ = true;
  }
  matchStarted_ = true;
  table_.phase = MatchPhase::playing;
  notify();
}

void OnlineMatchSessionController::take(const RosterMessage& roster) {
  if (roster.seats) {
    table_.seats = *roster.seats;
    rosterHeld_ = true;
  }
  notify();
}

// Only the answer to this client's own "quit" comes here (see fitsTable);
// the request has reset the table already, whatever the answer.
void OnlineMatchSessionController::take(const QuitAnswerMessage&) { resetLobby(); }

void OnlineMatchSessionController::take(const SnapshotMessage& snapshot) {
  const std::int64_t version = snapshot.snapshot.payload.stateVersion;
  using Taken = MatchStreamSequencer::SnapshotTaken;
  // Settled before the table sees the snapshot, so that it may act on it.
  // A refused one (the sequencer says why) answers nothing, and it is not
  // the stream heard, so that a server sending only such snapshots is asked
  // again, then reconnected, then given up.
  bool settled = false;
  // Events that overtook it go on from it, each settling as it is shown.
  const Taken taken = stream_.takeSnapshot(
      snapshot, [&](bool late) { settled = settleBySnapshot(version, late); },
      [&](const EventMessage& applied) { settled = settleByEvent(applied.event.payload.stateVersion) || settled; });
  // Only a snapshot taken tells where a table in doubt stands: a refused one
  // may be no state of it at all, and a late one is a state it has left.
  if (taken == Taken::shown || taken == Taken::confirmed) endDoubt();
  switch (taken) {
    case Taken::shown:
      watch_->streamHeard();
      break;
    case Taken::confirmed:
      // A quiet stream that missed nothing: the table stays as it is shown.
      watch_->streamContinued();
      if (settled) notify();
      return;
    case Taken::late:
    case Taken::refused:
      if (settled) notify();
      return;
  }
  table_.socketStatus = SocketConnectionStatus::connected;
  table_.phase = MatchPhase::playing;
  notify();
}

void OnlineMatchSessionController::take(const EventMessage& event) {
  // A turn event of the same turn (its ready report, say) leaves the state
  // version alone and answers nothing. One not shown (refused, kept for
  // after the snapshot, dropped) answers nothing either.
  const bool shown = stream_.takeEvent(
      event, [this](const EventMessage& applied) { settleByEvent(applied.event.payload.stateVersion); });
  if (!shown) return;
  // A replay shows the table something again; only the next event in the
  // sequence tells that the stream goes on.
  if (event.replay) {
    watch_->streamHeard();
  } else {
    watch_->streamContinued();
  }
  notify();
}

void OnlineMatchSessionController::take(const RejectedMessage& rejected) {
  // Only the refusal of the action in flight answers it: a late copy of an
  // earlier refusal says nothing of this one. One whose state cannot follow
  // the one shown is not taken at all (the sequencer logs it), and the
  // action stays unanswered until the state asked for tells.
  bool taken = false;
  const bool shown = stream_.takeRejected(rejected, [&](bool) {
    taken = true;
    if (unanswered_ &&
        (rejected.rejection.requestId.empty() || rejected.rejection.requestId == unanswered_->requestId)) {
      unanswered_.reset();
    }
  });
  if (!taken) return;
  if (shown) watch_->streamHeard();
  table_.lastRejection = rejected.rejection;
  notify();
}

void OnlineMatchSessionController::take(const ReactionMessage& reaction) { stream_.takeReaction(reaction); }

void OnlineMatchSessionController::take(const ErrorMessage& error) {
  table_.error = error.message;
  if (error.code == "upgrade_required") {
    // The socket stops itself for good right after this message.
    table_.phase = MatchPhase::failed;
    table_.socketStatus = SocketConnectionStatus::failed;
  }
  notify();
}

// ---- A table in doubt ---------------------------------------------------------

void OnlineMatchSessionController::doubtTable(bool askNow) {
  if (disposed_ || table_.kicked) return;
  if (!doubt_) {
    doubt_ = true;
    resyncTriesLeft_ = config_.resyncTries;
    resync_ = makeTimer(config_.resyncMs, true, [this] { resyncTick(); });
  }
  if (askNow) resyncTick();
}

void OnlineMatchSessionController::resyncTick() {
  // Without a code there is nothing to ask by (a create left unanswered):
  // only leaving it says "quit".
  if (!doubt_ || table_.kicked || !table_.inviteCode || resyncTriesLeft_ <= 0) {
    if (resync_) resync_->stop();
    return;
  }
  --resyncTriesLeft_;
  if (authed_ && socket_->isConnected()) {
    // The answer ("joined" with the table's status, then its seats or its
    // snapshot) tells where the table stands.
    socket_->send(rejoinMessage(*table_.inviteCode, avatarId_, displayName_));
    return;
  }
  // The next "authed" asks; a link that was given up opens again for it.
  rejoinPending_ = true;
  if (!socket_->isRunning() || table_.socketStatus == SocketConnectionStatus::failed) socket_->retry();
}

void OnlineMatchSessionController::settleDoubt(const ServerMessage& message) {
  if (!doubt_) return;
  const bool tells = std::visit(Overloaded{
                                    // Others' seats moving says nothing of this player's.
                                    [](const LobbyMessage& lobby) { return lobby.type != "lobby_update"; },
                                    [](const StartedMessage&) { return true; },
                                    // (A snapshot tells only once it is taken:
                                    // see its `take`.)
                                    // A refusal of the rejoin (no such table, full).
                                    [](const ErrorMessage&) { return true; },
                                    [](const auto&) { return false; },
                                },
                                message);
  if (tells) endDoubt();
}

void OnlineMatchSessionController::endDoubt() {
  doubt_ = false;
  if (resync_) {
    resync_->stop();
    resync_->deleteLater();
  }
  resync_ = nullptr;
}

}  // namespace zolv
