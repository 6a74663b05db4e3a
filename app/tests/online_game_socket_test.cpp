// The game socket against the loopback game server: wake-up, back-off,
// heartbeat and pong limit on a hand-stepped clock, the upgrade error, late
// reports of replaced channels, and the bound on one incoming message.

#include "game_server/loopback_game_server.h"
#include "online_test_support.h"
#include "multiplayer/game_socket.h"
#include "multiplayer/protocol/messages.h"
#include "test_paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zolv::online_game_socket_test {
namespace {

using testing_server::LoopbackGameServer;

// Six short delays in ms keep the tests fast; a first attempt plus one retry per delay gives the
// seven attempts the failure tests count.
const std::vector<int> kShortBackoff{5, 10, 15, 20, 25, 30};

// Each test gets its own loopback server and a clock that only the test moves.
class GameSocketTest : public testing::Test {
 protected:
  // Without a listening server no test can run, so a failure stops the test here.
  void SetUp() override { ASSERT_TRUE(server_.listen()); }

  // The heartbeat is 10 ms of real time so pings come quickly, while the pong limit is judged on
  // clock_, which only the tests set; every scheduled reconnect delay is recorded.
  GameSocketConfig config() {
    GameSocketConfig config;
    config.url = server_.wsUrl();
    config.httpBase = server_.httpBase();
    config.backoffMs = kShortBackoff;
    config.heartbeatMs = 10;
    config.clock = [this] { return clock_; };
    config.onReconnectScheduled = [this](int delay) { delays_.push_back(delay); };
    return config;
  }

  // Every message passed on and every status change is recorded in order for the assertions.
  void build(GameSocketConfig c) {
    socket_ = std::make_unique<GameSocket>(
        std::move(c), [this](const Json& message) { messages_.push_back(message); },
        [this](SocketConnectionStatus status) { statuses_.push_back(status); });
  }

  void build() { build(config()); }

  SocketConnectionStatus status() const { return socket_->status(); }

  LoopbackGameServer server_{60000};
  // Stays at 0 until a test sets it, so until then every pong and connection happens at time 0.
  std::int64_t clock_ = 0;
  std::vector<int> delays_;
  std::vector<Json> messages_;
  std::vector<SocketConnectionStatus> statuses_;
  std::unique_ptr<GameSocket> socket_;
};

using S = SocketConnectionStatus;

// The first ping goes out as soon as the link opens, after exactly one wake-up request.
TEST_F(GameSocketTest, ConnectsAndPingsAtOnce) {
  build();
  socket_->start();
  ASSERT_TRUE(waitFor([&] { return server_.countOfType("ping") >= 1; }));
  EXPECT_EQ(status(), S::connected);
  EXPECT_TRUE(socket_->isConnected());
  EXPECT_EQ(server_.wakeCount(), 1);
  EXPECT_EQ(statuses_, (std::vector<S>{S::connecting, S::connected}));
  // The ping is sent as compact JSON text.
  EXPECT_EQ(server_.frames().front().text, R"({"type":"ping"})");
}

// The server's pong is consumed by the socket, while its ping and other messages are passed on to
// the callback.
TEST_F(GameSocketTest, PongIsKeptAndServerPingIsPassedOn) {
  build();
  socket_->start();
  ASSERT_TRUE(waitFor([&] { return server_.countOfType("ping") >= 1 && server_.openLinkCount() == 1; }));
  // Lets the first ping's pong arrive before the test's own frames are sent.
  settle(50);  // the pong of the first ping comes back
  server_.sendToAll(Json{{"type", "ping"}});
  server_.sendToAll(Json{{"type", "pong"}});
  server_.sendToAll(Json{{"type", "authed"}});
  ASSERT_TRUE(waitFor([&] { return messages_.size() >= 2; }));
  // Only the ping and "authed" arrive; the pong between them is never delivered.
  EXPECT_EQ(messages_, (std::vector<Json>{Json{{"type", "ping"}}, Json{{"type", "authed"}}}));
}

// An array, broken JSON and a binary frame are each dropped without closing the link; only a JSON
// object passes.
TEST_F(GameSocketTest, NonObjectAndNonTextFramesAreDropped) {
  build();
  socket_->start();
  ASSERT_TRUE(waitFor([&] { return server_.openLinkCount() == 1 && status() == S::connected; }));
  server_.sendTextToAll(QStringLiteral("[1,2]"));
  server_.sendTextToAll(QStringLiteral("{broken"));
  server_.sendBinaryToAll(R"({"type":"binary"})");
  server_.sendToAll(Json{{"type", "last"}});
  ASSERT_TRUE(waitFor([&] { return !messages_.empty(); }));
  // Gives any wrongly accepted frame time to show up after the first message has arrived.
  settle(30);
  EXPECT_EQ(messages_, (std::vector<Json>{Json{{"type", "last"}}}));
  EXPECT_EQ(status(), S::connected);
}

class GameSocketWakeFailure : public GameSocketTest, public testing::WithParamInterface<int> {};

// A failed wake-up never reaches the upgrade; the socket retries along the table, then stays
// failed until retry().
TEST_P(GameSocketWakeFailure, SevenAttemptsAlongTheTableThenFailedUntilRetry) {
  server_.setWakeStatus(GetParam());
  build();
  socket_->start();
  ASSERT_TRUE(waitFor([&] { return status() == S::failed; }));
  // The six delays are scheduled exactly as in the table; after the last attempt fails, no seventh
  // delay is scheduled.
  EXPECT_EQ(delays_, kShortBackoff);
  EXPECT_EQ(server_.wakeCount(), 7);
  EXPECT_EQ(server_.upgradeCount(), 0);
  // Reconnecting is reported once, not once per attempt.
  EXPECT_EQ(statuses_, (std::vector<S>{S::connecting, S::reconnecting, S::failed}));
  settle(150);
  // Once failed, no further wake-up is sent.
  EXPECT_EQ(server_.wakeCount(), 7);

  server_.setWakeStatus(200);
  socket_->retry();
  // retry() reports connecting at once, before any network reply.
  EXPECT_EQ(status(), S::connecting);
  ASSERT_TRUE(waitFor([&] { return status() == S::connected; }));
  // One more wake-up on top of the seven.
  EXPECT_EQ(server_.wakeCount(), 8);
}

// A 204 and a 503 from the wake-up both count as a failed wake-up.
INSTANTIATE_TEST_SUITE_P(Statuses, GameSocketWakeFailure, testing::Values(204, 503));

// The wake-up succeeds each time but the upgrade is refused, so each of the seven attempts makes
// one wake-up and one upgrade.
TEST_F(GameSocketTest, RefusedUpgradesCountOnceEachAndEndInFailed) {
  server_.setRefuseUpgrades(true);
  build();
  socket_->start();
  ASSERT_TRUE(waitFor([&] { return status() == S::failed; }));
  settle(150);
  EXPECT_EQ(server_.upgradeCount(), 7);
  EXPECT_EQ(server_.wakeCount(), 7);
  EXPECT_EQ(delays_, kShortBackoff);
}

// Two failed wake-ups schedule 5 and 10; after a successful connection, the drop that follows
// schedules 5 again, so a completed handshake restarts the table.
TEST_F(GameSocketTest, AHandshakeResetsTheBackoff) {
  server_.setWakeStatus(503);
  build();
  socket_->start();
  ASSERT_TRUE(waitFor([&] { return delays_.size() == 2; }));
  server_.setWakeStatus(200);
  ASSERT_TRUE(waitFor([&] { return status() == S::connected; }));
  // The server closes the links from its side.
  server_.dropLinks();
  ASSERT_TRUE(waitFor([&] { return delays_.size() == 3; }));
  EXPECT_EQ(delays_, (std::vector<int>{5, 10, 5}));
  ASSERT_TRUE(waitFor([&] { return status() == S::connected; }));
}

// Every renewal happened at clock 0; at 15000 the elapsed time equals the limit and pinging goes
// on, while at 15001 it is past the limit and the next tick drops the link.
TEST_F(GameSocketTest, WithoutPongsTheLinkDropsOnTheFirstTickPastTheLimit) {
  build();
  socket_->start();
  ASSERT_TRUE(waitFor([&] { return status() == S::connected && server_.openLinkCount() == 1; }));
  server_.setSilent(true);
  settle(30);
  clock_ = 15000;  // exactly the limit: still pinging
  const int pings = server_.countOfType("ping");
  // Waiting for two new pings makes sure at least one whole tick ran with the clock at 15000.
  ASSERT_TRUE(waitFor([&] { return server_.countOfType("ping") > pings + 1; }));
  EXPECT_EQ(status(), S::connected);
  clock_ = 15001;
  ASSERT_TRUE(waitFor([&] { return status() == S::reconnecting; }));
  // The drop schedules the first back-off delay.
  EXPECT_EQ(delays_, (std::vector<int>{5}));
}

TEST_F(GameSocketTest, AnsweredPingsKeepTheLinkUp) {
  build();
  socket_->start();
  ASSERT_TRUE(waitFor([&] { return status() == S::connected; }));
  for (int step = 1; step <= 8; ++step) {
    // Each pong that arrives after the clock moved renews the link's time.
    clock_ = step * 5000;
    const int pings = server_.countOfType("ping");
    // Two new pings mean the check has run since the clock moved, and settle lets their pongs
    // land, so the clock reaches 40000 without a drop.
    ASSERT_TRUE(waitFor([&] { return server_.countOfType("ping") >= pings + 2; }));
    settle(20);
  }
  EXPECT_EQ(status(), S::connected);
  EXPECT_TRUE(delays_.empty());
}

// The upgrade error is passed to the callback first; then the socket stops for good, sending no
// wake-up and scheduling no delay, until retry().
TEST_F(GameSocketTest, UpgradeRequiredReachesTheCallbackThenFailsForGood) {
  build();
  socket_->start();
  ASSERT_TRUE(waitFor([&] { return status() == S::connected && server_.openLinkCount() == 1; }));
  const Json upgrade{{"type", "error"}, {"code", "upgrade_required"}};
  server_.sendToAll(upgrade);
  ASSERT_TRUE(waitFor([&] { return status() == S::failed; }));
  EXPECT_EQ(messages_.back(), upgrade);
  EXPECT_FALSE(socket_->isRunning());
  settle(100);
  EXPECT_EQ(server_.wakeCount(), 1);
  EXPECT_TRUE(delays_.empty());
  socket_->retry();
  ASSERT_TRUE(waitFor([&] { return status() == S::connected; }));
}

TEST_F(GameSocketTest, StopDuringTheWakeUpOpensNothing) {
  // The wake-up connection is accepted but never answered, so the socket stays in its wake-up
  // phase.
  QTcpServer mute;  // accepts the wake-up and never answers
  ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
  GameSocketConfig c = config();
  // Only the wake-up base is redirected; the url still points at the loopback server, so an
  // upgrade after stop() would show in upgradeCount.
  c.httpBase = QStringLiteral("http://127.0.0.1:%1").arg(mute.serverPort());
  build(c);
  socket_->start();
  ASSERT_TRUE(waitFor([&] { return mute.hasPendingConnections(); }));
  socket_->stop();
  settle(100);
  EXPECT_EQ(status(), S::disconnected);
  EXPECT_EQ(server_.upgradeCount(), 0);
  // stop() goes straight from connecting to disconnected.
  EXPECT_EQ(statuses_, (std::vector<S>{S::connecting, S::disconnected}));
}

// An empty url fails at once without reporting connecting; the second start() reports nothing
// more.
TEST_F(GameSocketTest, EmptyAddressFailsOnce) {
  GameSocketConfig c = config();
  c.url.clear();
  build(c);
  socket_->start();
  socket_->start();
  EXPECT_EQ(statuses_, (std::vector<S>{S::failed}));
  EXPECT_FALSE(socket_->isRunning());
}

// A message handler is a plain function, so it reaches the test's list through this pointer, which
// is set only while the handler is installed.
QStringList* capturedLog = nullptr;

void captureLog(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (capturedLog != nullptr) {
    capturedLog->push_back(text);
  }
}

TEST_F(GameSocketTest, UnencryptedRemoteAddressIsNeverOpened) {
  GameSocketConfig c = config();
  c.url = QStringLiteral("ws://example.org/");
  build(c);
  QStringList log;
  capturedLog = &log;
  // The handler is installed only around start(), so the list holds what start() logs.
  const QtMessageHandler previous = qInstallMessageHandler(captureLog);
  socket_->start();
  qInstallMessageHandler(previous);
  capturedLog = nullptr;
  EXPECT_EQ(statuses_, (std::vector<S>{S::failed}));
  EXPECT_FALSE(socket_->isRunning());
  EXPECT_TRUE(log.contains(QStringLiteral("GameSocket: refusing an unencrypted link to a non-loopback host")));
  settle(50);
  EXPECT_EQ(server_.wakeCount(), 0);
}

// retry() while connected replaces the live channel; the old channel's late close must neither
// change the status nor schedule a reconnect.
TEST_F(GameSocketTest, AReplacedChannelChangesNothing) {
  build();
  socket_->start();
  ASSERT_TRUE(waitFor([&] { return status() == S::connected && server_.openLinkCount() == 1; }));
  socket_->retry();  // replaces the live channel
  ASSERT_TRUE(waitFor([&] { return status() == S::connected && server_.wakeCount() == 2; }));
  settle(100);  // the old channel's close arrives late
  EXPECT_EQ(status(), S::connected);
  EXPECT_TRUE(delays_.empty());
  // Only the new channel stays open on the server.
  EXPECT_EQ(server_.openLinkCount(), 1);
}

// A message over the bound is refused as it arrives: the link closes and is
// opened again along the back-off; messages under it pass as before.
TEST_F(GameSocketTest, AMessageOverTheBoundClosesTheLinkWhichComesBack) {
  GameSocketConfig c = config();
  // The bound is 4096 bytes: 3000 bytes pass and 5000 bytes do not.
  c.maxIncomingMessageBytes = 4096;
  build(std::move(c));
  socket_->start();
  ASSERT_TRUE(waitFor([&] { return status() == S::connected && server_.openLinkCount() == 1; }));
  server_.sendOversizedToAll(3000);
  ASSERT_TRUE(waitFor([&] { return !messages_.empty(); }));
  EXPECT_EQ(messages_.back().value("type", ""), "noise");
  server_.sendOversizedToAll(5000);
  ASSERT_TRUE(waitFor([&] { return !delays_.empty() && status() == S::connected && server_.wakeCount() == 2; }));
  // The refusal schedules one reconnect, using the first delay in the table.
  EXPECT_EQ(delays_, std::vector<int>{kShortBackoff.front()});
  // The oversized message is never passed on.
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(statuses_, (std::vector<S>{S::connecting, S::connected, S::reconnecting, S::connected}));
}

// The peak resident memory of this process in kB ("VmHWM"), or its present
// size ("VmRSS"); none when the system does not tell.
std::optional<long long> memoryKb(const char* key) {
  // Uses /proc/self/status, which Linux provides; when it cannot be opened, the result is none.
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(key)) {
      // Takes the first space-separated field after the key, so "VmHWM:   1234 kB" gives 1234.
      return line.mid(static_cast<qsizetype>(std::strlen(key))).trimmed().split(' ').front().toLongLong();
    }
  }
  return std::nullopt;
}

// Starts the peak afresh at what the process holds now, so that the peak
// after a step is what that step added, whatever earlier tests of this
// process held.
bool resetPeakMemory() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  // On Linux, writing "5" to clear_refs resets the peak resident size; the result is true only
  // when the file opens and the single byte is written.
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The loopback server runs in a process of its own, so that the 100 MB it
// builds and sends does not count: only what the client takes in does.
TEST(GameSocketBound, AHundredMegabyteMessageIsRefusedTheLinkComesBackAndMemoryStaysBounded) {
  QProcess server;
  server.setProgram(QString::fromUtf8(test_paths::gameServerFixtureBin()));
  server.setArguments({QStringLiteral("--seconds"), QStringLiteral("300")});
  // The server's stderr goes to the test output, while its stdout is read for the addresses.
  server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  server.start();
  ASSERT_TRUE(server.waitForStarted(20000));
  QString http;
  QString ws;
  // The server prints lines "http <base>" and "ws <url>"; the mid() calls drop the prefix and its
  // space.
  ASSERT_TRUE(waitFor([&] {
    while (server.canReadLine()) {
      const QString line = QString::fromUtf8(server.readLine()).trimmed();
      if (line.startsWith(QStringLiteral("http "))) http = line.mid(5);
      if (line.startsWith(QStringLiteral("ws "))) ws = line.mid(3);
    }
    return !http.isEmpty() && !ws.isEmpty();
  }));

  GameSocketConfig c;
  c.url = ws;
  c.httpBase = http;
  c.backoffMs = kShortBackoff;
  // While the server builds and sends its 100 MB it answers no ping; the
  // link must end only by the refusal.
  c.heartbeatMs = 600000;
  c.pongLimitMs = 600000;
  std::vector<int> delays;
  c.onReconnectScheduled = [&](int delay) { delays.push_back(delay); };
  std::vector<std::string> types;
  // No status callback is given; the status is read with status().
  GameSocket socket(std::move(c), [&](const Json& message) { types.push_back(message.value("type", "")); }, {});
  socket.start();
  ASSERT_TRUE(waitFor([&] { return socket.status() == S::connected; }));
  settle(50);

  // When the reset fails, the growth is measured from whatever peak the process already had.
  if (!resetPeakMemory()) std::fprintf(stderr, "the peak memory could not be reset; measuring from the old peak\n");
  const std::optional<long long> before = memoryKb("VmHWM:");
  ASSERT_TRUE(before.has_value());
  // The command written to the server's stdin asks for a 100,000,000-byte message.
  server.write("oversized 100000000\n");
  const auto noise = [&] { return std::find(types.begin(), types.end(), "noise") != types.end(); };
  // Waits up to 120 s for either outcome: the message delivered, or a delay scheduled and the link
  // connected again.
  ASSERT_TRUE(waitFor([&] { return noise() || (!delays.empty() && socket.status() == S::connected); }, 120000));
  const std::optional<long long> after = memoryKb("VmHWM:");
  EXPECT_FALSE(noise()) << "the message was taken in whole";
  EXPECT_EQ(delays.size(), 1u);
  EXPECT_EQ(socket.status(), S::connected);
  ASSERT_TRUE(after.has_value());
  // The growth must stay under 100 * 1024 = 102,400 kB.
  const long long grownKb = *after - *before;
  std::printf("peak memory grew by %lld kB while 100 MB were refused\n", grownKb);
  EXPECT_LT(grownKb, 100 * 1024);

  socket.stop();
  // Closing stdin comes first, then terminate(), and kill() only when the process has not ended
  // within 10 s.
  server.closeWriteChannel();
  server.terminate();
  if (!server.waitForFinished(10000)) {
    server.kill();
    server.waitForFinished(10000);
  }
}

// A url that already carries a client query is used as it is; otherwise urlWithClient is used when
// it is set. The wake-up address is the https root of the same host.
TEST(GameSocketAddress, ChoosesTheClientAddress) {
  GameSocketConfig c;
  c.url = QStringLiteral("wss://g.example.org/ws?client=desktop");
  c.urlWithClient = QStringLiteral("wss://g.example.org/ws?client=desktop&client=x");
  EXPECT_EQ(GameSocket(c, {}, {}).chosenAddress(), c.url);
  c.url = QStringLiteral("wss://g.example.org/ws");
  c.urlWithClient = QStringLiteral("wss://g.example.org/ws?client=desktop&clientVersion=1.0");
  EXPECT_EQ(GameSocket(c, {}, {}).chosenAddress(), c.urlWithClient);
  EXPECT_EQ(GameSocket(c, {}, {}).wakeAddress(), QStringLiteral("https://g.example.org/"));
  c.urlWithClient.clear();
  EXPECT_EQ(GameSocket(c, {}, {}).chosenAddress(), c.url);
}

}  // namespace
}  // namespace zolv::online_game_socket_test
