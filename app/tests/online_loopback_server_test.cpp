// The loopback game server's own behaviour: its HTTP endpoints, "auth",
// malformed input, and each fault command, seen from a plain client.

#include "game_server/loopback_game_server.h"
#include "online_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zolv::online_loopback_server_test {
namespace {

using testing_server::HttpAnswer;
using testing_server::LoopbackGameServer;

// Each test gets its own server and a single token, "good-token", that belongs to user-1. The
// constructor argument is the server's lifetime, set far above any wait here (compare the short
// one in LoopbackServerLifetime).
class LoopbackServerTest : public testing::Test {
 protected:
  void SetUp() override {
    // listen() must succeed before httpBase() or wsUrl() are used, and a failure ends the test at
    // once.
    ASSERT_TRUE(server_.listen());
    server_.addToken("good-token", "user-1");
  }

  struct Answer {
    int status = 0;
    QByteArray body;
  };

  // Sends one HTTP request to the server and blocks on waitFor until the reply finishes. It
  // returns the status code and body, and schedules the reply for deletion on the event loop.
  Answer request(const QByteArray& method, const QString& path, const QByteArray& bearer = {}) {
    QNetworkRequest request{QUrl(server_.httpBase() + path)};
    // The Authorization header is added only when a bearer is given, so a call with no token
    // really omits the header.
    if (!bearer.isEmpty()) {
      request.setRawHeader("Authorization", "Bearer " + bearer);
    }
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Any method other than "GET" is sent as a POST with a fixed small JSON body.
    QNetworkReply* reply = method == "GET" ? http_.get(request) : http_.post(request, QByteArray(R"({"matchId":"m"})"));
    EXPECT_TRUE(waitFor([&] { return reply->isFinished(); }));
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return answer;
  }

  // A plain client link that keeps what it receives.
  void openClient() {
    // Every text frame is appended as it arrives, so tests compare received_ in arrival order.
    // openClient is meant to be called once per test, since each call adds another handler.
    QObject::connect(&client_, &QWebSocket::textMessageReceived,
                     [this](const QString& text) { received_.push_back(text.toStdString()); });
    client_.open(QUrl(server_.wsUrl()));
    ASSERT_TRUE(waitFor([&] { return client_.state() == QAbstractSocket::ConnectedState; }));
  }

  void say(const char* text) { client_.sendTextMessage(QString::fromUtf8(text)); }

  // Members are destroyed in reverse order, so the client and the HTTP manager go away before the
  // server.
  LoopbackGameServer server_{60000};
  QNetworkAccessManager http_;
  QWebSocket client_;
  std::vector<std::string> received_;
};

// GET / answers with a status the test picks, 200 until it is set. Both calls to it count as wakes
// before the third request, and any other path answers 404.
TEST_F(LoopbackServerTest, WakeStatusIsChosenByTheTest) {
  EXPECT_EQ(request("GET", "/").status, 200);
  server_.setWakeStatus(503);
  EXPECT_EQ(request("GET", "/").status, 503);
  EXPECT_EQ(server_.wakeCount(), 2);
  EXPECT_EQ(request("GET", "/elsewhere").status, 404);
}

// A missing bearer and a wrong one both get 401. The good token gets 200 with a "token" field.
TEST_F(LoopbackServerTest, TokenCallsCheckTheBearer) {
  EXPECT_EQ(request("POST", "/v1/livekit-token").status, 401);
  EXPECT_EQ(request("POST", "/v1/livekit-token", "wrong").status, 401);
  const Answer voice = request("POST", "/v1/livekit-token", "good-token");
  EXPECT_EQ(voice.status, 200);
  EXPECT_TRUE(voice.body.contains("\"token\""));
  // The account-delete answer is scripted: the given status and body come back exactly as set.
  server_.setAccountDeleteAnswer(HttpAnswer{500, R"({"error":"boom"})"});
  const Answer deletion = request("POST", "/v1/account-delete", "good-token");
  EXPECT_EQ(deletion.status, 500);
  EXPECT_EQ(deletion.body, QByteArray(R"({"error":"boom"})"));
}

// Five frames go out on one link and five answers come back in the same order. A failed auth gets
// an "Unauthorized" error but leaves the link usable, since the next auth succeeds. Both non-JSON
// text and a JSON array are "Malformed message".
TEST_F(LoopbackServerTest, AuthPingAndMalformedInput) {
  openClient();
  say(R"({"type":"auth","accessToken":"nope"})");
  say(R"({"type":"auth","accessToken":"good-token"})");
  say("not json");
  say(R"([1,2])");
  say(R"({"type":"ping"})");
  ASSERT_TRUE(waitFor([&] { return received_.size() == 5; }));
  EXPECT_EQ(received_, (std::vector<std::string>{R"({"type":"error","message":"Unauthorized"})", R"({"type":"authed"})",
                                                 R"({"type":"error","message":"Malformed message"})",
                                                 R"({"type":"error","message":"Malformed message"})",
                                                 R"({"type":"pong"})"}));
  // frames() records every incoming frame, the malformed ones included. countOfType counts by the
  // "type" field.
  EXPECT_EQ(server_.frames().size(), 5u);
  EXPECT_EQ(server_.countOfType("ping"), 1);
}

// While silent, the server still records the first ping (countOfType reaches 1) but sends nothing
// back. Only the second ping is answered, so exactly one message arrives.
TEST_F(LoopbackServerTest, SilentServerRecordsButAnswersNothing) {
  openClient();
  server_.setSilent(true);
  say(R"({"type":"ping"})");
  ASSERT_TRUE(waitFor([&] { return server_.countOfType("ping") == 1; }));
  server_.setSilent(false);
  say(R"({"type":"ping"})");
  ASSERT_TRUE(waitFor([&] { return !received_.empty(); }));
  EXPECT_EQ(received_.size(), 1u);
}

// Traced: duplicateNext(1) sends n1 twice. swapNext holds n2 until n3 has gone, giving 3 then 2.
// delayNext(1, 50) holds n4 back, so n5 overtakes it. That makes six messages in all.
TEST_F(LoopbackServerTest, DuplicateSwapAndDelay) {
  openClient();
  ASSERT_TRUE(waitFor([&] { return server_.openLinkCount() == 1; }));
  server_.duplicateNext(1);
  server_.sendToAll(Json{{"n", 1}});
  server_.swapNext();
  server_.sendToAll(Json{{"n", 2}});
  server_.sendToAll(Json{{"n", 3}});
  server_.delayNext(1, 50);
  server_.sendToAll(Json{{"n", 4}});
  server_.sendToAll(Json{{"n", 5}});
  ASSERT_TRUE(waitFor([&] { return received_.size() == 6; }));
  EXPECT_EQ(received_, (std::vector<std::string>{R"({"n":1})", R"({"n":1})", R"({"n":3})", R"({"n":2})",
                                                 R"({"n":5})", R"({"n":4})"}));
}

// A swap turns one pair of each client's messages around, once: a client
// whose pair has gone gets the rest in order even while another client's
// first message still waits for its second.
TEST_F(LoopbackServerTest, ASwapTurnsOnePairOfEachClientAroundOnce) {
  // The second link never reads. After swapNext, client_ has n1 held until its next message, which
  // is the error for the first "not json". Everything after that pair comes in order, even though
  // the other link's n1 is still held.
  openClient();
  QWebSocket other;
  other.open(QUrl(server_.wsUrl()));
  ASSERT_TRUE(waitFor([&] { return server_.openLinkCount() == 2; }));
  server_.swapNext();
  server_.sendToAll(Json{{"n", 1}});
  say("not json");
  say("not json");
  say(R"({"type":"ping"})");
  ASSERT_TRUE(waitFor([&] { return received_.size() == 4; }));
  const std::string malformed = R"({"type":"error","message":"Malformed message"})";
  EXPECT_EQ(received_, (std::vector<std::string>{malformed, R"({"n":1})", malformed, R"({"type":"pong"})"}));
}

// Armed again while it holds a message for its pair, the swap sends that
// message on before it waits for a new pair: nothing is ever lost by a swap.
TEST_F(LoopbackServerTest, ASwapArmedAgainSendsTheMessageItHolds) {
  // Traced: n1 is held, then the second swapNext releases it and arms afresh. n2 is held until n3
  // has gone. The third swapNext arms for n4, and disarmFaults sends the held n4 instead of
  // dropping it. The result is 1, 3, 2, 4.
  openClient();
  ASSERT_TRUE(waitFor([&] { return server_.openLinkCount() == 1; }));
  server_.swapNext();
  server_.sendToAll(Json{{"n", 1}});
  server_.swapNext();
  server_.sendToAll(Json{{"n", 2}});
  server_.sendToAll(Json{{"n", 3}});
  server_.swapNext();
  server_.sendToAll(Json{{"n", 4}});
  server_.disarmFaults();
  ASSERT_TRUE(waitFor([&] { return received_.size() == 4; }));
  EXPECT_EQ(received_, (std::vector<std::string>{R"({"n":1})", R"({"n":3})", R"({"n":2})", R"({"n":4})"}));
}

// kickLink sends a single kick frame carrying the reason and then closes the link, which the
// server then stops counting.
TEST_F(LoopbackServerTest, DropAndKickCloseLinks) {
  openClient();
  ASSERT_TRUE(waitFor([&] { return server_.openLinkCount() == 1; }));
  server_.kickLink(1, 2, "rude");
  ASSERT_TRUE(waitFor([&] { return client_.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_EQ(received_, (std::vector<std::string>{R"({"type":"kick","reason":"rude"})"}));
  ASSERT_TRUE(waitFor([&] { return server_.openLinkCount() == 0; }));

  QWebSocket second;
  second.open(QUrl(server_.wsUrl()));
  ASSERT_TRUE(waitFor([&] { return server_.openLinkCount() == 1; }));
  // dropLinks closes a second, fresh link.
  server_.dropLinks();
  EXPECT_TRUE(waitFor([&] { return second.state() == QAbstractSocket::UnconnectedState; }));
}

// With upgrades refused, the attempt is still counted, but the client ends unconnected and no link
// is ever opened.
TEST_F(LoopbackServerTest, RefusedUpgradeNeverOpens) {
  server_.setRefuseUpgrades(true);
  client_.open(QUrl(server_.wsUrl()));
  ASSERT_TRUE(waitFor([&] { return server_.upgradeCount() == 1; }));
  EXPECT_TRUE(waitFor([&] { return client_.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_EQ(server_.openLinkCount(), 0);
}

// Uses its own short-lived server instead of the fixture's. It closes a connected client without
// any command, and its link count returns to zero.
TEST(LoopbackServerLifetime, StopsByItself) {
  // Long enough for a client to connect on a loaded machine, short enough to wait for.
  LoopbackGameServer server(1000);
  ASSERT_TRUE(server.listen());
  QWebSocket client;
  client.open(QUrl(server.wsUrl()));
  ASSERT_TRUE(waitFor([&] { return server.openLinkCount() == 1; }));
  EXPECT_TRUE(waitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_EQ(server.openLinkCount(), 0);
}

}  // namespace
}  // namespace zolv::online_loopback_server_test
