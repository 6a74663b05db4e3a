#pragma once

// The client's one link to the game server: a WebSocket carrying one JSON
// object per text frame. Before every attempt it wakes the server with a plain
// HTTP GET; while connected it pings every few seconds and drops a link whose
// pongs stopped; it reconnects by itself along a fixed back-off table and gives
// up after the last entry until the user retries. It knows nothing of the game
// protocol beyond "ping", "pong" and the "upgrade_required" error.

#include "engine/json_read.h"
#include "multiplayer/protocol/link_policy.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class QWebSocket;

namespace zolv {

// The bound on one incoming message. The largest message the game server
// sends is a six-player snapshot or event: a seat view of about 1.5 KB, six
// seats of ids, names and avatars (a few hundred bytes each), the event and
// the match's log lines; whole matches stay in the tens of kilobytes. A
// mebibyte leaves room for long names and logs many times over, and bounds
// what one message can make the client hold: a larger one closes the link,
// which is then opened again like any dropped link.
inline constexpr std::int64_t kMaxIncomingMessageBytes = 1024 * 1024;

// Everything the socket takes from outside. The timings default to the
// product's values; tests shorten them and step the clock by hand.
struct GameSocketConfig {
  // The game-server address as configured; empty when unset.
  QString url;
  // The same address with the client-kind and version parameters added
  // (empty: use `url`). Used only when `url` has no "client=" yet.
  QString urlWithClient;
  // The HTTP base of the wake-up call; empty: derived from `url`
  // ("ws" → "http", "wss" → "https", same host and port).
  QString httpBase;

  std::vector<int> backoffMs{500, 1000, 2000, 4000, 8000, 10000};
  int maxReconnectAttempts = 6;
  int heartbeatMs = 5000;
  // A tick more than this long after the last pong drops the link.
  std::int64_t pongLimitMs = 15000;
  int wakeTimeoutMs = 45000;
  std::int64_t maxIncomingMessageBytes = kMaxIncomingMessageBytes;
  // Monotonic milliseconds; empty: a steady clock.
  std::function<std::int64_t()> clock;
  // Observes every scheduled reconnect's delay (diagnostics and tests).
  std::function<void(int delayMs)> onReconnectScheduled;
};

class GameSocket : public QObject {
  Q_OBJECT

 public:
  using MessageCallback = std::function<void(const Json& message)>;
  using StatusCallback = std::function<void(SocketConnectionStatus status)>;

  GameSocket(GameSocketConfig config, MessageCallback onMessage, StatusCallback onStatus,
             QObject* parent = nullptr);
  ~GameSocket() override;

  GameSocket(const GameSocket&) = delete;
  GameSocket& operator=(const GameSocket&) = delete;

  void start();
  void stop();
  // The user's "Retry": connects at once with the attempt count reset.
  void retry();
  // One text frame; dropped silently without a channel.
  void send(const Json& message);

  SocketConnectionStatus status() const { return status_; }
  bool isConnected() const;
  bool isRunning() const { return running_; }

  // The address an attempt opens: `url` when it already names a client, else
  // `urlWithClient` when set, else `url`.
  QString chosenAddress() const;
  // The wake-up call's address: the HTTP base followed by "/".
  QString wakeAddress() const;

 private:
  void connectAttempt();
  void openChannel(std::uint64_t connectGen, std::uint64_t channelGen);
  void scheduleReconnect();
  void teardown();
  void teardownAndReconnect();
  void startHeartbeat();
  void stopHeartbeat();
  void heartbeatTick();
  void onText(const QString& text);
  void setStatus(SocketConnectionStatus status);
  bool current(std::uint64_t connectGen, std::uint64_t channelGen) const;
  std::int64_t now() const;

  GameSocketConfig config_;
  MessageCallback onMessage_;
  StatusCallback onStatus_;

  QNetworkAccessManager* http_ = nullptr;
  QPointer<QWebSocket> channel_;
  QPointer<QNetworkReply> wake_;
  QTimer* reconnectTimer_ = nullptr;
  QTimer* heartbeatTimer_ = nullptr;
  std::optional<std::int64_t> lastPong_;

  bool running_ = false;
  int attempts_ = 0;
  std::uint64_t channelGen_ = 0;
  std::uint64_t connectGen_ = 0;
  SocketConnectionStatus status_ = SocketConnectionStatus::disconnected;
};

}  // namespace zolv
