/*
 * Keeps one WebSocket link to the game server alive. start and retry lead to connectAttempt, which
 * tears down the old link and sends a wake-up GET; on a 200, openChannel opens the socket, and a
 * successful open sets connected and starts the heartbeat. Every failure goes through
 * scheduleReconnect, which arms a single-shot timer that leads back into connectAttempt. Two
 * counters shield against late callbacks: connectGen_ moves on with each attempt or stop,
 * channelGen_ with each teardown, and each asynchronous handler compares the values it captured
 * before acting. The owner hears of a status through onStatus_ only when the status actually
 * changes.
 */
#include "multiplayer/game_socket.h"

#include "multiplayer/protocol/messages.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>
#include <exception>

namespace zolv {

namespace {

// The returned lambda shares ownership of the timer, so the timer lives as long as any copy of the
// clock. It counts milliseconds from the moment the socket was built.
std::function<std::int64_t()> steadyClock() {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  return [timer] { return static_cast<std::int64_t>(timer->elapsed()); };
}

QString derivedHttpBase(const QString& url) {
  QUrl parsed(url);
  if (!parsed.isValid()) {
    return {};
  }
  const QString scheme = parsed.scheme().toLower();
  if (scheme == QStringLiteral("ws")) {
    parsed.setScheme(QStringLiteral("http"));
  } else if (scheme == QStringLiteral("wss")) {
    parsed.setScheme(QStringLiteral("https"));
  }
  parsed.setPath(QString());
  parsed.setQuery(QString());
  parsed.setFragment(QString());
  return parsed.toString(QUrl::StripTrailingSlash);
}

}  // namespace

GameSocket::GameSocket(GameSocketConfig config, MessageCallback onMessage, StatusCallback onStatus, QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      onMessage_(std::move(onMessage)),
      onStatus_(std::move(onStatus)),
      http_(new QNetworkAccessManager(this)),
      reconnectTimer_(new QTimer(this)),
      heartbeatTimer_(new QTimer(this)) {
  // The default clock is filled in here so that now() can always call the clock without checking
  // it.
  if (!config_.clock) {
    config_.clock = steadyClock();
  }
  // scheduleReconnect clamps its index to the table's last entry. An empty table would make that
  // bound -1, so a single 500 ms entry keeps the lookup in range.
  if (config_.backoffMs.empty()) {
    config_.backoffMs = {500};
  }
  // The timer is single-shot: each reconnect is armed once by scheduleReconnect and never repeats
  // by itself.
  reconnectTimer_->setSingleShot(true);
  connect(reconnectTimer_, &QTimer::timeout, this, [this] { connectAttempt(); });
  connect(heartbeatTimer_, &QTimer::timeout, this, [this] { heartbeatTick(); });
}

GameSocket::~GameSocket() {
  // running_ is cleared and connectGen_ moved on first, so any handler reached during teardown
  // finds itself stale.
  running_ = false;
  ++connectGen_;
  reconnectTimer_->stop();
  teardown();
}

bool GameSocket::isConnected() const { return channel_ != nullptr && status_ == SocketConnectionStatus::connected; }

QString GameSocket::chosenAddress() const {
  // A url that already names a client is used as is, so the parameters are never added twice.
  if (config_.url.contains(QStringLiteral("client="))) {
    return config_.url;
  }
  return config_.urlWithClient.isEmpty() ? config_.url : config_.urlWithClient;
}

QString GameSocket::wakeAddress() const {
  const QString base = config_.httpBase.isEmpty() ? derivedHttpBase(config_.url) : config_.httpBase;
  if (base.isEmpty()) {
    return {};
  }
  return base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
}

void GameSocket::start() {
  if (running_) {
    return;
  }
  if (config_.url.isEmpty()) {
    setStatus(SocketConnectionStatus::failed);
    return;
  }
  // The check comes before running_ is set, so a refused address leaves the socket stopped and a
  // later start can try again.
  if (!mayCarryToken(chosenAddress())) {
    // Every open is followed by "auth": an address the token may not travel
    // to is never opened.
    qWarning("GameSocket: refusing an unencrypted link to a non-loopback host");
    setStatus(SocketConnectionStatus::failed);
    return;
  }
  running_ = true;
  // With zero attempts, connectAttempt reports connecting rather than reconnecting.
  attempts_ = 0;
  connectAttempt();
}

void GameSocket::stop() {
  // The last frame sent (a "quit") leaves before the link is cut.
  if (channel_ != nullptr) channel_->flush();
  running_ = false;
  reconnectTimer_->stop();
  // From here on, any reply or channel handler captured under the old generation fails current().
  ++connectGen_;
  teardown();
  setStatus(SocketConnectionStatus::disconnected);
}

void GameSocket::retry() {
  if (!running_) {
    start();
    return;
  }
  // Cancelling a pending back-off makes the attempt made now the only one.
  reconnectTimer_->stop();
  attempts_ = 0;
  connectAttempt();
}

void GameSocket::send(const Json& message) {
  if (channel_ == nullptr) {
    return;
  }
  try {
    channel_->sendTextMessage(QString::fromStdString(frameText(message)));
  } catch (const std::exception&) {
    // A send that fails is lost like one sent without a link.
  }
}

// True only while running, and only if no newer attempt, stop or teardown has happened since the
// handler captured the pair.
bool GameSocket::current(std::uint64_t connectGen, std::uint64_t channelGen) const {
  return running_ && connectGen_ == connectGen && channelGen_ == channelGen;
}

std::int64_t GameSocket::now() const { return config_.clock(); }

void GameSocket::setStatus(SocketConnectionStatus status) {
  if (status == status_) {
    return;
  }
  status_ = status;
  if (onStatus_) {
    onStatus_(status);
  }
}

void GameSocket::connectAttempt() {
  if (!running_) {
    return;
  }
  const std::uint64_t connectGen = ++connectGen_;
  setStatus(attempts_ > 0 ? SocketConnectionStatus::reconnecting : SocketConnectionStatus::connecting);
  teardown();
  // setStatus calls onStatus_, which may stop or restart the socket. This second check drops an
  // attempt that such a call has already superseded.
  if (!running_ || connectGen_ != connectGen) {
    return;
  }
  // Captured after teardown, which has just moved channelGen_ on. This attempt's handlers
  // therefore stay current only until the next teardown.
  const std::uint64_t channelGen = channelGen_;

  const QString wake = wakeAddress();
  if (wake.isEmpty()) {
    scheduleReconnect();
    return;
  }
  QNetworkRequest request{QUrl(wake)};
  request.setTransferTimeout(config_.wakeTimeoutMs);
  // Redirects are not followed. Since only a 200 leads on, a 3xx answer counts as a failed
  // wake-up.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  QNetworkReply* reply = http_->get(request);
  wake_ = reply;
  connect(reply, &QNetworkReply::finished, this, [this, reply, connectGen, channelGen] {
    // The reply is freed, and wake_ cleared, before the staleness check, so a stale reply is
    // released too.
    reply->deleteLater();
    if (wake_ == reply) {
      wake_ = nullptr;
    }
    if (!current(connectGen, channelGen)) {
      return;
    }
    const int statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Any network error, or any status other than 200, counts as a failed attempt and goes to the
    // back-off.
    if (reply->error() != QNetworkReply::NoError || statusCode != 200) {
      qInfo("GameSocket: wake GET / returned %d", statusCode);
      scheduleReconnect();
      return;
    }
    openChannel(connectGen, channelGen);
  });
}

void GameSocket::openChannel(std::uint64_t connectGen, std::uint64_t channelGen) {
  const QString address = chosenAddress();
  if (!mayCarryToken(address)) {
    qWarning("GameSocket: refusing an unencrypted link to a non-loopback host");
    scheduleReconnect();
    return;
  }
  auto* channel = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  // Qt's own bounds are about 2 GB; a frame or message past ours is refused
  // as it arrives (Qt closes the link with "too much data") instead of
  // being gathered in memory.
  const auto bound = static_cast<quint64>(std::max<std::int64_t>(1, config_.maxIncomingMessageBytes));
  channel->setMaxAllowedIncomingFrameSize(bound);
  channel->setMaxAllowedIncomingMessageSize(bound);
  channel_ = channel;
  // Any failure of this channel (error, close, failed handshake) is handled
  // once: the first report tears it down, which moves the channel generation
  // on, so the reports Qt sends after it find a stale generation.
  auto fail = [this, connectGen, channelGen] {
    if (!current(connectGen, channelGen)) {
      return;
    }
    teardown();
    scheduleReconnect();
  };
  connect(channel, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, fail);
  // teardown disconnects a channel from this object before aborting it. So this handler sees only
  // closes the socket did not cause itself, and each of them leads to a reconnect.
  connect(channel, &QWebSocket::disconnected, this, [this, channel, channelGen] {
    if (!running_ || channelGen_ != channelGen) {
      return;
    }
    if (channel->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData) {
      qWarning("GameSocket: the server sent a message over %lld bytes; the link is closed and opened again",
               static_cast<long long>(config_.maxIncomingMessageBytes));
    }
    teardownAndReconnect();
  });
  connect(channel, &QWebSocket::connected, this, [this, channel, channelGen] {
    if (!running_ || channel_ != channel || channelGen_ != channelGen) {
      return;
    }
    // A success resets the back-off, so the next drop waits the first delay again.
    attempts_ = 0;
    setStatus(SocketConnectionStatus::connected);
    startHeartbeat();
  });
  // Text frames only; binary frames are not read.
  connect(channel, &QWebSocket::textMessageReceived, this, [this, channel](const QString& text) {
    if (channel_ == channel) {
      onText(text);
    }
  });
  channel->open(QUrl(address));
}

// Frames that do not decode are dropped without a word. Exceptions thrown by the owner's handler
// are caught here so they do not escape into Qt's event loop.
void GameSocket::onText(const QString& text) {
  try {
    const QByteArray utf8 = text.toUtf8();
    const std::optional<Json> message = decodeFrame(std::string_view(utf8.constData(), utf8.size()));
    if (!message) {
      return;
    }
    const auto type = message->find("type");
    // Pongs end here: they only refresh lastPong_, and the owner never sees them.
    if (type != message->end() && *type == "pong") {
      lastPong_ = now();
      return;
    }
    // The owner hears the error first. The socket then stops for good: its status is failed and
    // running_ is false, so nothing reconnects until retry or start.
    if (isUpgradeRequired(*message)) {
      if (onMessage_) {
        onMessage_(*message);
      }
      running_ = false;
      reconnectTimer_->stop();
      teardown();
      setStatus(SocketConnectionStatus::failed);
      return;
    }
    if (onMessage_) {
      onMessage_(*message);
    }
  } catch (const std::exception& error) {
    qWarning("GameSocket: a message handler failed: %s", error.what());
  }
}

void GameSocket::scheduleReconnect() {
  if (!running_) {
    return;
  }
  // For example, with six attempts allowed, the seventh consecutive failure lands here and sets
  // failed instead of arming the timer.
  if (attempts_ >= config_.maxReconnectAttempts) {
    setStatus(SocketConnectionStatus::failed);
    return;
  }
  const int last = static_cast<int>(config_.backoffMs.size()) - 1;
  // The attempt count picks the delay, clamped to the table's last entry. With the default table,
  // attempts 0 to 5 wait 500, 1000, 2000, 4000, 8000 and 10000 ms; a larger maxReconnectAttempts
  // would keep waiting 10000.
  const int delay = config_.backoffMs.at(static_cast<std::size_t>(std::clamp(attempts_, 0, last)));
  ++attempts_;
  setStatus(SocketConnectionStatus::reconnecting);
  if (config_.onReconnectScheduled) {
    config_.onReconnectScheduled(delay);
  }
  reconnectTimer_->start(delay);
}

void GameSocket::teardown() {
  // channelGen_ moves first, so every handler captured for the old channel or wake reply is stale
  // before anything is aborted.
  ++channelGen_;
  stopHeartbeat();
  // Local guarded copies are taken and the members cleared before aborting, so any signal that
  // abort emits finds no current channel or reply.
  QPointer<QNetworkReply> wake = wake_;
  QPointer<QWebSocket> channel = channel_;
  wake_ = nullptr;
  channel_ = nullptr;
  if (wake != nullptr) {
    wake->abort();
  }
  if (channel != nullptr) {
    // Cutting the channel's connections to this object first keeps the abort's own error and
    // disconnected signals away from the handlers.
    channel->disconnect(this);
    channel->abort();
    channel->deleteLater();
  }
}

void GameSocket::teardownAndReconnect() {
  teardown();
  if (running_) {
    scheduleReconnect();
  }
}

void GameSocket::startHeartbeat() {
  stopHeartbeat();
  // Starting lastPong_ at the current time gives a new link the full pong limit before its first
  // pong is due.
  lastPong_ = now();
  heartbeatTimer_->start(config_.heartbeatMs);
  // The first ping is sent at once rather than one whole interval later.
  heartbeatTick();
}

void GameSocket::stopHeartbeat() {
  heartbeatTimer_->stop();
  lastPong_.reset();
}

void GameSocket::heartbeatTick() {
  if (!running_ || status_ != SocketConnectionStatus::connected || channel_ == nullptr) {
    return;
  }
  // With the defaults, a tick drops the link once more than 15 s have passed since the last pong,
  // that is, after about three 5 s rounds without an answer.
  if (lastPong_ && now() - *lastPong_ > config_.pongLimitMs) {
    teardownAndReconnect();
    return;
  }
  // send drops the ping silently if there is no channel.
  send(pingMessage());
}

}  // namespace zolv
