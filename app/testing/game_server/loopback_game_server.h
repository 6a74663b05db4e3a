#pragma once

// A game server on the loopback interface for tests and the
// game_server_fixture tool: HTTP (wake-up, voice token, account deletion) on
// one port and the game WebSocket on another, both bound to 127.0.0.1 on free
// ports. It records every frame it receives and misbehaves on command. It
// closes itself after its lifetime, so a forgotten instance never lingers.

#include "engine/json_read.h"
#include "game_server/loopback_tables.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QWebSocket;
class QWebSocketServer;

namespace zolv::testing_server {

// One frame a client sent, with the link it came on (1, 2, ... in order of
// connection).
struct ReceivedFrame {
  int link = 0;
  std::string text;
};

// The canned answer of an HTTP endpoint.
struct HttpAnswer {
  int status = 200;
  QByteArray body = "{}";
};

class LoopbackGameServer : public QObject {
  Q_OBJECT

 public:
  explicit LoopbackGameServer(int lifetimeMs = 120000, QObject* parent = nullptr);
  ~LoopbackGameServer() override;

  // Listens on 127.0.0.1 (free ports); false when either port cannot open.
  bool listen();
  void close();

  quint16 httpPort() const;
  quint16 wsPort() const;
  QString httpBase() const;  // "http://127.0.0.1:<port>"
  QString wsUrl() const;     // "ws://127.0.0.1:<port>/ws"

  // Tokens that "auth" and the bearer-checked endpoints accept, with the
  // user each stands for.
  void addToken(const std::string& token, const std::string& userId);
  // A second source of tokens: the user of a token some other service
  // issued (the accounts fake backend's live access tokens), or none.
  using TokenSource = std::function<std::optional<std::string>(const std::string& token)>;
  void setTokenSource(TokenSource source) { tokenSource_ = std::move(source); }
  // The one rule for every token this server sees: one added above, else
  // one the token source knows.
  std::optional<std::string> userOfToken(const std::string& token) const;

  // The private tables (create, join, seats, matches, turn clocks).
  LoopbackTables& tables() { return *tables_; }

  // ---- Faults and canned answers ----
  void setWakeStatus(int status) { wakeStatus_ = status; }
  void setLivekitAnswer(HttpAnswer answer) { livekit_ = std::move(answer); }
  void setAccountDeleteAnswer(HttpAnswer answer) { accountDelete_ = std::move(answer); }
  // Refused upgrades fail the WebSocket handshake.
  void setRefuseUpgrades(bool refuse) { refuseUpgrades_ = refuse; }
  // A silent server reads and records but answers nothing (no pongs).
  void setSilent(bool silent) { silent_ = silent; }
  // Closes every open link at once, without a closing handshake.
  void dropLinks();
  // Sends any JSON (or any text) to every open link.
  void sendToAll(const Json& message);
  void sendTextToAll(const QString& text);
  void sendBinaryToAll(const QByteArray& bytes);
  // The next `count` messages to clients each wait `ms` before they leave.
  void delayNext(int count, int ms);
  // The next `count` messages to clients leave twice.
  void duplicateNext(int count);
  // The next two messages to one client leave in the opposite order. A
  // message still held by an earlier swap leaves at once.
  void swapNext();
  // The next `count` answers and table messages to clients are lost (never
  // sent) while the links stay up; pongs are not counted.
  void loseNext(int count) { loseCount_ = count; }
  // For the next `ms` nothing at all leaves for the clients (pongs neither),
  // as a server that stalls; the links stay open.
  void silenceFor(int ms);
  // Drops every armed fault above (delays, duplicates, a swap, losses, a
  // timed silence; a held swap message leaves now). Runs by itself when a
  // match ends, so that one match's faults never reach the next.
  void disarmFaults();
  // While on, every snapshot and event leaves with a sequence number 100,000
  // past the one the previous such message left with, as a server that
  // counts wildly: a client can take the first one after it connects, and
  // none after it.
  void setBogusStream(bool on) { bogusStream_ = on; }
  // A text frame of about `bytes` bytes: one JSON object no client knows.
  void sendOversizedToAll(int bytes);
  // Tells the client on `link` it was removed ("kick" with the reason), tells
  // every other link ("kicked" with the seat), then closes that link.
  void kickLink(int link, int seat, const std::string& reason);
  // Removes a table's seat; see LoopbackTables::kickSeat.
  bool kickSeat(const std::string& inviteCode, int seat, const std::string& reason) {
    return tables_->kickSeat(inviteCode, seat, reason);
  }

  // ---- What it saw ----
  int wakeCount() const { return wakeCount_; }
  int upgradeCount() const { return upgradeCount_; }
  int openLinkCount() const;
  const std::vector<ReceivedFrame>& frames() const { return frames_; }
  // Received frames of this "type".
  int countOfType(const std::string& type) const;

  // Called with every frame before it is answered (a test arms a fault for
  // the answer to one kind of message).
  std::function<void(const ReceivedFrame&)> beforeAnswer;
  // Called after every recorded frame (tests wait on it).
  std::function<void(const ReceivedFrame&)> onFrame;
  // Called after every HTTP request ("GET /", "POST /v1/livekit-token").
  std::function<void(const QString& request)> onHttp;

 Q_SIGNALS:
  void frameReceived();
  void linkOpened();
  void linkClosed();
  void httpServed();

 private:
  void acceptHttp();
  void serveHttp(QTcpSocket* socket);
  void acceptLink();
  void onText(int link, QWebSocket* socket, const QString& text);
  void reply(QWebSocket* socket, const Json& message);
  // Every message to a client leaves here, where the faults apply.
  void deliver(QWebSocket* socket, const QString& text);
  // Past the swap: duplicates and delays.
  void transmit(QWebSocket* socket, const QString& text);
  // Sends the messages that wait for their swap partner, as they are.
  void releaseHeldForSwap();
  bool bearerKnown(const QByteArray& headerValue) const;
  QWebSocket* socketOf(int link) const;
  void routeToTables(int link, QWebSocket* socket, const std::string& type, const Json& message);

  QTcpServer* http_ = nullptr;
  QWebSocketServer* ws_ = nullptr;
  QTimer* lifetime_ = nullptr;
  std::map<std::string, std::string> tokens_;  // token → user id
  TokenSource tokenSource_;
  LoopbackTables* tables_ = nullptr;
  std::map<QWebSocket*, int> links_;
  std::map<int, std::string> linkUsers_;  // authenticated links
  std::map<QTcpSocket*, QByteArray> pendingHttp_;
  int nextLink_ = 1;
  int wakeStatus_ = 200;
  HttpAnswer livekit_{200, R"({"url":"wss://voice.invalid","token":"voice-token"})"};
  HttpAnswer accountDelete_{200, "{}"};
  bool refuseUpgrades_ = false;
  bool silent_ = false;
  int delayCount_ = 0;
  int delayMs_ = 0;
  int duplicateCount_ = 0;
  bool swapArmed_ = false;
  int loseCount_ = 0;
  qint64 silentUntilMs_ = 0;  // on the monotonic clock below
  bool silencedNow() const;
  bool bogusStream_ = false;
  std::int64_t bogusSeq_ = 0;
  std::map<QWebSocket*, QString> heldForSwap_;
  // The clients whose two messages have swapped places since the swap was
  // armed: their later messages go in order.
  std::set<QWebSocket*> swapped_;
  int wakeCount_ = 0;
  int upgradeCount_ = 0;
  std::vector<ReceivedFrame> frames_;
};

}  // namespace zolv::testing_server
