/*
 * Runs a local game server for tests: a QTcpServer answers a few HTTP paths with canned answers,
 * and a QWebSocketServer carries the game protocol. Both listen on free loopback ports, and
 * close() shuts both when the single-shot lifetime timer fires. Each WebSocket connection gets a
 * link number, and every text frame it sends is recorded. Ping and auth are answered here; every
 * other type goes to LoopbackTables once the link has authenticated. Answers and table messages go
 * reply → deliver → transmit, where the armed faults apply in that order: silence, loss, bogus
 * sequence, swap, duplicate, delay.
 */
#include "game_server/loopback_game_server.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

#include <algorithm>
#include <exception>
#include <limits>

namespace zolv::testing_server {

namespace {

// A request head larger than this is not a request this server serves.
constexpr int kMaxHttpRequestBytes = 64 * 1024;

// Only the statuses the canned answers normally use get their own phrase; any other status goes
// out with the word "Status", e.g. setWakeStatus(500) gives "HTTP/1.1 500 Status".
QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

}  // namespace

LoopbackGameServer::LoopbackGameServer(int lifetimeMs, QObject* parent)
    : QObject(parent),
      http_(new QTcpServer(this)),
      ws_(new QWebSocketServer(QStringLiteral("zolv-loopback"), QWebSocketServer::NonSecureMode, this)),
      lifetime_(new QTimer(this)) {
  // The tables know clients only by link number. The send callback finds the socket for that link
  // and goes through reply(), so table traffic meets the same faults as direct answers. The close
  // callback closes the socket, and its disconnected handler then tells the tables. For a link
  // that has already gone, socketOf finds nothing and the message is dropped.
  tables_ = new LoopbackTables(
      LoopbackTables::Outbox{
          [this](int link, const Json& message) {
            if (QWebSocket* socket = socketOf(link)) {
              reply(socket, message);
            }
          },
          [this](int link) {
            if (QWebSocket* socket = socketOf(link)) {
              socket->close();
            }
          }},
      this);
  // Faults armed during one match are cleared when any table's match ends, so they do not carry
  // into the next match.
  connect(tables_, &LoopbackTables::matchEnded, this, [this](const std::string&) { disarmFaults(); });
  lifetime_->setSingleShot(true);
  lifetime_->setInterval(lifetimeMs);
  connect(lifetime_, &QTimer::timeout, this, [this] { close(); });
  connect(http_, &QTcpServer::newConnection, this, [this] { acceptHttp(); });
  connect(ws_, &QWebSocketServer::newConnection, this, [this] { acceptLink(); });
  connect(ws_, &QWebSocketServer::originAuthenticationRequired, this,
          [this](QWebSocketCorsAuthenticator* authenticator) {
            // Counted before the decision, so refused upgrades are counted too; with
            // refuseUpgrades_ set the handshake fails.
            ++upgradeCount_;
            authenticator->setAllowed(!refuseUpgrades_);
          });
}

LoopbackGameServer::~LoopbackGameServer() { close(); }

bool LoopbackGameServer::listen() {
  // Port 0 lets the system pick a free port. If either server fails, close() shuts the other
  // again, and the lifetime clock starts only once both listen.
  if (!http_->listen(QHostAddress::LocalHost, 0) || !ws_->listen(QHostAddress::LocalHost, 0)) {
    close();
    return false;
  }
  lifetime_->start();
  return true;
}

// Can run more than once; a second call finds nothing open. The tables are cleared before the
// links drop, so dropLinks' linkClosed calls find no seats to update.
void LoopbackGameServer::close() {
  lifetime_->stop();
  tables_->clear();
  http_->close();
  ws_->close();
  dropLinks();
  for (auto& [socket, buffer] : pendingHttp_) {
    // Unhooked before abort, so the socket's disconnected handler cannot erase from pendingHttp_
    // while this loop walks it.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
  }
  pendingHttp_.clear();
}

quint16 LoopbackGameServer::httpPort() const { return http_->serverPort(); }
quint16 LoopbackGameServer::wsPort() const { return ws_->serverPort(); }
QString LoopbackGameServer::httpBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(httpPort()); }
QString LoopbackGameServer::wsUrl() const { return QStringLiteral("ws://127.0.0.1:%1/ws").arg(wsPort()); }

void LoopbackGameServer::addToken(const std::string& token, const std::string& userId) { tokens_[token] = userId; }

std::optional<std::string> LoopbackGameServer::userOfToken(const std::string& token) const {
  // An empty token never yields a user, even if it was added. Tokens added with addToken win over
  // the token source.
  if (token.empty()) {
    return std::nullopt;
  }
  const auto known = tokens_.find(token);
  if (known != tokens_.end()) {
    return known->second;
  }
  return tokenSource_ ? tokenSource_(token) : std::nullopt;
}

QWebSocket* LoopbackGameServer::socketOf(int link) const {
  // links_ is keyed by socket, so finding a socket by link number is a linear scan; a closed link
  // gives null.
  for (const auto& [socket, number] : links_) {
    if (number == link) {
      return socket;
    }
  }
  return nullptr;
}

int LoopbackGameServer::openLinkCount() const { return static_cast<int>(links_.size()); }

// Parses every recorded frame again on each call, so the cost grows with the number of frames.
// Frames that fail to parse or are not objects count for no type.
int LoopbackGameServer::countOfType(const std::string& type) const {
  int count = 0;
  for (const ReceivedFrame& frame : frames_) {
    try {
      const Json json = json_read::parseOutside(frame.text);
      if (json.is_object() && json.value("type", Json()) == type) {
        ++count;
      }
    } catch (const std::exception&) {
      // Malformed frames are recorded but have no type.
    }
  }
  return count;
}

void LoopbackGameServer::dropLinks() {
  // links_ is emptied before any socket is touched, and each socket is unhooked from this object
  // before abort, so its disconnected handler never runs. The users map, the tables and the
  // linkClosed signal are updated here instead, once per link.
  auto links = links_;
  links_.clear();
  for (auto& [socket, link] : links) {
    linkUsers_.erase(link);
    tables_->linkClosed(link);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    Q_EMIT linkClosed();
  }
}

void LoopbackGameServer::sendTextToAll(const QString& text) {
  // Goes through deliver, so a swap, duplicate or delay armed now applies. Silence and losses are
  // checked in reply() and do not apply here.
  for (auto& [socket, link] : links_) {
    deliver(socket, text);
  }
}

void LoopbackGameServer::delayNext(int count, int ms) {
  delayCount_ = count;
  delayMs_ = ms;
}

void LoopbackGameServer::duplicateNext(int count) { duplicateCount_ = count; }

// Clears only the counted and timed faults and the swap; silent_, bogusStream_ and refuseUpgrades_
// stay as set. A held swap message is sent rather than dropped.
void LoopbackGameServer::disarmFaults() {
  delayCount_ = 0;
  duplicateCount_ = 0;
  loseCount_ = 0;
  silentUntilMs_ = 0;
  swapArmed_ = false;
  swapped_.clear();
  releaseHeldForSwap();
}

void LoopbackGameServer::swapNext() {
  // A message still held by the last swap leaves first: dropped here, it
  // would be lost for good (a guest's "joined", and its table never opens).
  releaseHeldForSwap();
  swapArmed_ = true;
  swapped_.clear();
}

void LoopbackGameServer::releaseHeldForSwap() {
  // Moved out first, so heldForSwap_ is already empty while sending. Held messages go straight to
  // the socket, past duplicates and delays, and only to sockets still open.
  std::map<QWebSocket*, QString> held = std::move(heldForSwap_);
  heldForSwap_.clear();
  for (const auto& [socket, text] : held) {
    if (links_.count(socket) != 0) socket->sendTextMessage(text);
  }
}

// The other links are told through deliver, so their faults apply. The kicked client's own message
// is sent directly, then its socket closes. The others are told even when no link has that number.
void LoopbackGameServer::kickLink(int link, int seat, const std::string& reason) {
  QWebSocket* kicked = nullptr;
  for (auto& [socket, number] : links_) {
    if (number == link) {
      kicked = socket;
    } else {
      deliver(socket, QString::fromStdString(Json{{"type", "kicked"}, {"seat", seat}, {"reason", reason}}.dump()));
    }
  }
  if (kicked == nullptr) {
    return;
  }
  kicked->sendTextMessage(QString::fromStdString(Json{{"type", "kick"}, {"reason", reason}}.dump()));
  kicked->close();
}

void LoopbackGameServer::deliver(QWebSocket* socket, const QString& text) {
  // Each client's next two messages swap places once; a client whose pair
  // has gone is not held again while another's first message still waits
  // (that kept every client's messages swapping till the match ended).
  if (swapArmed_ && swapped_.count(socket) == 0) {
    // First message for this socket since the swap was armed: it is held and nothing leaves yet.
    auto held = heldForSwap_.find(socket);
    if (held == heldForSwap_.end()) {
      heldForSwap_[socket] = text;
      return;
    }
    // Second message: it leaves first, then the held one, and the socket is marked so later
    // messages go in order. E.g. with an event of seq 5 held, the event of seq 6 leaves before it.
    const QString first = held->second;
    heldForSwap_.erase(held);
    swapped_.insert(socket);
    transmit(socket, text);
    transmit(socket, first);
    return;
  }
  transmit(socket, text);
}

void LoopbackGameServer::transmit(QWebSocket* socket, const QString& text) {
  // Each copy uses up one delay. With duplicateNext(1) and delayNext(1, 500), the first copy waits
  // 500 ms and the second leaves at once, so the second arrives first.
  const int copies = duplicateCount_ > 0 ? 2 : 1;
  if (duplicateCount_ > 0) {
    --duplicateCount_;
  }
  // The delayed send holds a QPointer, so a socket deleted before the timer fires is skipped. The
  // timer's context is this object, so it does not fire once this object is gone.
  QPointer<QWebSocket> target = socket;
  for (int i = 0; i < copies; ++i) {
    if (delayCount_ > 0) {
      --delayCount_;
      QTimer::singleShot(delayMs_, this, [target, text] {
        if (target != nullptr) {
          target->sendTextMessage(text);
        }
      });
    } else {
      socket->sendTextMessage(text);
    }
  }
}

void LoopbackGameServer::sendToAll(const Json& message) { sendTextToAll(QString::fromStdString(message.dump())); }

void LoopbackGameServer::sendBinaryToAll(const QByteArray& bytes) {
  for (auto& [socket, link] : links_) {
    socket->sendBinaryMessage(bytes);
  }
}

void LoopbackGameServer::acceptLink() {
  while (QWebSocket* socket = ws_->nextPendingConnection()) {
    socket->setParent(this);
    // Link numbers start at 1 and only grow during this object's life, so recorded frames keep
    // naming the right connection after it closes.
    const int link = nextLink_++;
    links_[socket] = link;
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, link, socket](const QString& text) { onText(link, socket, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket, link] {
      // erase returns 0 when dropLinks or close has already handled this socket, so the cleanup
      // and the linkClosed signal happen once.
      if (links_.erase(socket) > 0) {
        swapped_.erase(socket);
        heldForSwap_.erase(socket);
        linkUsers_.erase(link);
        tables_->linkClosed(link);
        socket->deleteLater();
        Q_EMIT linkClosed();
      }
    });
    Q_EMIT linkOpened();
  }
}

void LoopbackGameServer::silenceFor(int ms) {
  // Negative ms count as zero. QDeadlineTimer::current() reads the monotonic clock, so wall-clock
  // changes do not move the end of the silence.
  silentUntilMs_ = QDeadlineTimer::current().deadline() + std::max(0, ms);
}

bool LoopbackGameServer::silencedNow() const { return QDeadlineTimer::current().deadline() < silentUntilMs_; }

void LoopbackGameServer::sendOversizedToAll(int bytes) {
  // Put together as text: the JSON writer would take every byte of the
  // padding through its escaping, seconds for 100 MB under the sanitizers.
  sendTextToAll(QStringLiteral(R"({"type":"noise","padding":")") + QString(std::max(0, bytes), u'x') +
                QStringLiteral(R"("})"));
}

void LoopbackGameServer::reply(QWebSocket* socket, const Json& message) {
  // Silence wins over everything, pongs included. Losses skip pongs, so keep-alives still pass.
  // Only after both checks is a sequence number forged.
  if (silent_ || silencedNow()) {
    return;
  }
  if (loseCount_ > 0 && message.value("type", Json()) != "pong") {
    --loseCount_;
    return;
  }
  const Json type = message.value("type", Json());
  if (bogusStream_ && (type == "snapshot" || type == "event")) {
    constexpr std::int64_t kJump = 100000;
    const auto seq = message.find("seq");
    const std::int64_t real = seq != message.end() && seq->is_number_integer() ? seq->get<std::int64_t>() : 0;
    // The forged seq is 100,000 past the larger of the real seq and the last forged one. E.g. real
    // seqs 3 then 4 leave as 100,003 then 200,003. Near the int64 maximum it falls back to the
    // real seq instead of overflowing.
    const std::int64_t from = std::max(bogusSeq_, real);
    bogusSeq_ = from > std::numeric_limits<std::int64_t>::max() - kJump ? real : from + kJump;
    Json forged = message;
    forged["seq"] = bogusSeq_;
    deliver(socket, QString::fromStdString(forged.dump()));
    return;
  }
  deliver(socket, QString::fromStdString(message.dump()));
}

void LoopbackGameServer::onText(int link, QWebSocket* socket, const QString& text) {
  // Recorded before parsing, so malformed text is kept too.
  frames_.push_back(ReceivedFrame{link, text.toStdString()});
  const ReceivedFrame frame = frames_.back();
  Json message;
  try {
    message = json_read::parseOutside(frame.text);
  } catch (const std::exception&) {
    message = nullptr;
  }
  // beforeAnswer runs after parsing but before any answer, so a fault it arms applies to this
  // frame's own answer.
  if (beforeAnswer) {
    beforeAnswer(frame);
  }
  // Anything that is not an object with a string type gets an error. Ping and auth work before
  // authentication; every other type needs an authed link.
  if (!message.is_object() || !message.contains("type") || !message["type"].is_string()) {
    reply(socket, Json{{"type", "error"}, {"message", "Malformed message"}});
  } else if (message["type"] == "ping") {
    reply(socket, Json{{"type", "pong"}});
  } else if (message["type"] == "auth") {
    const auto token = message.find("accessToken");
    const std::optional<std::string> user =
        token != message.end() && token->is_string() ? userOfToken(token->get<std::string>()) : std::nullopt;
    // A later auth with another known token replaces the link's user. A failed auth leaves an
    // earlier login in place.
    if (user) {
      linkUsers_[link] = *user;
    }
    reply(socket, user ? Json{{"type", "authed"}} : Json{{"type", "error"}, {"message", "Unauthorized"}});
  } else {
    routeToTables(link, socket, message["type"].get<std::string>(), message);
  }
  if (onFrame) {
    onFrame(frame);
  }
  Q_EMIT frameReceived();
}

// An unknown type gets "Unknown message type" only from an authed link. An exception from the
// tables becomes "Server error", so one message cannot stop the server.
void LoopbackGameServer::routeToTables(int link, QWebSocket* socket, const std::string& type, const Json& message) {
  const auto user = linkUsers_.find(link);
  if (user == linkUsers_.end()) {
    reply(socket, Json{{"type", "error"}, {"message", "Not authenticated"}});
    return;
  }
  try {
    if (!tables_->handle(link, user->second, type, message)) {
      reply(socket, Json{{"type", "error"}, {"message", "Unknown message type"}});
    }
  } catch (const std::exception& e) {
    // A message the tables could not take never stops the server.
    qWarning("LoopbackGameServer: %s failed: %s", type.c_str(), e.what());
    reply(socket, Json{{"type", "error"}, {"message", "Server error"}});
  }
}

bool LoopbackGameServer::bearerKnown(const QByteArray& headerValue) const {
  // The scheme must be exactly "Bearer " in that case. The rest is trimmed and checked through
  // userOfToken, so tokens from the token source count as well.
  const QByteArray prefix = "Bearer ";
  if (!headerValue.startsWith(prefix)) {
    return false;
  }
  return userOfToken(headerValue.mid(prefix.size()).trimmed().toStdString()).has_value();
}

void LoopbackGameServer::acceptHttp() {
  while (QTcpSocket* socket = http_->nextPendingConnection()) {
    socket->setParent(this);
    // Creates an empty buffer. An entry marks a socket whose request has not been answered yet.
    pendingHttp_[socket];
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serveHttp(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      pendingHttp_.erase(socket);
      socket->deleteLater();
    });
  }
}

void LoopbackGameServer::serveHttp(QTcpSocket* socket) {
  auto found = pendingHttp_.find(socket);
  if (found == pendingHttp_.end()) {
    return;
  }
  QByteArray& buffer = found->second;
  buffer += socket->readAll();
  // Checked before parsing, so a head that never ends cannot grow the buffer past 64 KiB.
  if (buffer.size() > kMaxHttpRequestBytes) {
    socket->abort();
    return;
  }
  const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
  if (headEnd < 0) {
    return;
  }
  // Lines are split on LF and trimmed, which also drops each CR. The path keeps any query string,
  // so "/?x" is not the wake-up path and answers 404.
  const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  const QByteArray method = requestLine.value(0);
  const QByteArray path = requestLine.value(1);
  QByteArray authorization;
  qsizetype contentLength = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines.at(i).trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon < 0) {
      continue;
    }
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "authorization") {
      authorization = value;
    } else if (name == "content-length") {
      // An unreadable Content-Length reads as 0, as does a missing one.
      contentLength = value.toLongLong();
    }
  }
  if (contentLength < 0 || contentLength > kMaxHttpRequestBytes) {
    socket->abort();
    return;
  }
  // Waits until the head, the four-byte blank line and the whole body are buffered; the body is
  // never looked at.
  if (buffer.size() < headEnd + 4 + contentLength) {
    return;  // the body is still arriving
  }
  HttpAnswer answer{404, "{}"};
  // GET / is the wake-up call and is counted even when the wake status is an error. Any other
  // method or path keeps the 404 with "{}".
  if (method == "GET" && path == "/") {
    ++wakeCount_;
    answer = HttpAnswer{wakeStatus_, QByteArray()};
  } else if (method == "POST" && (path == "/v1/livekit-token" || path == "/v1/account-delete")) {
    if (!bearerKnown(authorization)) {
      answer = HttpAnswer{401, R"({"error":"unauthorized"})"};
    } else {
      answer = path == "/v1/livekit-token" ? livekit_ : accountDelete_;
    }
  }
  QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
  response += "Content-Type: application/json\r\nConnection: close\r\n";
  // A 204 goes out with no Content-Length and no body. Every answer asks the client to close the
  // connection.
  if (answer.status != 204) {
    response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n" + answer.body;
  } else {
    response += "\r\n";
  }
  // Erased before writing, so any later readyRead on this socket finds no entry and the request is
  // answered once.
  pendingHttp_.erase(found);
  socket->write(response);
  socket->disconnectFromHost();
  const QString request = QString::fromLatin1(method + ' ' + path);
  if (onHttp) {
    onHttp(request);
  }
  Q_EMIT httpServed();
}

}  // namespace zolv::testing_server
