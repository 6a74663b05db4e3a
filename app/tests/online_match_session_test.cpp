// The online table's match session controller against the loopback game
// server: one authentication for many callers, one request at a time,
// versioned actions, the gap-checked stream and its resynchronisation,
// buffering until the session attaches, the rejoin after a dropped link,
// kicks, disposal, and the seat and view checks on what the server sends.

#include "engine/match.h"
#include "engine/view.h"
#include "loopback_session_test.h"
#include "multiplayer/online_match_session_controller.h"
#include "online_test_support.h"
#include "platform/access_token_provider.h"
#include "platform/ready_future.h"
#include "testing/doubles/platform_fakes.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zolv::online_match_session_test {
namespace {

using S = SocketConnectionStatus;

// The failure text of a finished future, or none when it succeeded. A
// future still unfinished is never waited on here (the event loop that would
// finish it would be blocked): it fails the test and reads as a failure.
template <typename T>
std::optional<std::string> failureOf(QFuture<T> future) {
  if (!future.isFinished()) {
    ADD_FAILURE() << "the request's outcome was read before it had finished";
    return std::string("(unfinished)");
  }
  return futureFailure(std::move(future));
}

// Runs the event loop until the request has finished; false when the bound
// (wide enough for a loaded machine) passed first.
template <typename T>
bool finishes(const QFuture<T>& future, int boundMs = kStateWaitMs) {
  return waitFor([&] { return future.isFinished(); }, boundMs);
}

class MatchSessionTest : public testing_support::LoopbackSessionTest {
 protected:
  void SetUp() override {
    LoopbackSessionTest::SetUp();
    tokens_.token = QStringLiteral("token-a");
  }

  OnlineMatchSessionConfig config(const AccessTokenProvider* tokens = nullptr) {
    OnlineMatchSessionConfig config = sessionConfig(tokens != nullptr ? *tokens : tokens_);
    config.socket.backoffMs = {10, 10, 10};
    config.socket.maxReconnectAttempts = 3;
    config.connectWaitMs = 400;
    config.connectPollMs = 10;
    config.authTimeoutMs = 400;
    config.requestTimeoutMs = 400;
    // These tests play the server message by message: the silence watch only
    // where a test asks for it.
    config.watch = StreamWatchConfig{600000, 600000, 3};
    return config;
  }

  std::unique_ptr<OnlineMatchSessionController> make(OnlineMatchSessionConfig c) {
    auto controller = std::make_unique<OnlineMatchSessionController>(std::move(c));
    QObject::connect(controller.get(), &MatchSessionController::changed, [this] { ++notifications_; });
    return controller;
  }
  std::unique_ptr<OnlineMatchSessionController> make() { return make(config()); }

  // Started and authenticated.
  std::unique_ptr<OnlineMatchSessionController> authed() { return authed(config()); }
  std::unique_ptr<OnlineMatchSessionController> authed(OnlineMatchSessionConfig c) {
    auto controller = make(std::move(c));
    controller->start();
    EXPECT_TRUE(waitFor([&] { return controller->authed(); }));
    EXPECT_EQ(controller->phase(), MatchPhase::idle);
    return controller;
  }

  // A four-player seat view the engine made.
  static Json kavroView() {
    const MatchState match =
        createMatch({{0, "You", false, {}}, {1, "", true, {}}, {2, "", true, {}}, {3, "", true, {}}}).match;
    return getPlayerView(match, 0).toJson();
  }
  static Json payloadJson(std::int64_t version, Json view = kavroView()) {
    return Json{{"status", "in_progress"}, {"view", std::move(view)}, {"log", Json::array()}, {"stateVersion", version}};
  }
  static Json event(std::optional<std::int64_t> seq, std::int64_t version, bool replay = false) {
    Json out{{"type", "event"}, {"event", Json{{"type", "probe"}, {"version", version}}}, {"payload", payloadJson(version)}};
    if (seq) out["seq"] = *seq;
    if (replay) out["replay"] = true;
    return out;
  }
  static Json snapshot(std::optional<std::int64_t> seq, std::int64_t version) {
    Json out{{"type", "snapshot"}, {"payload", payloadJson(version)}};
    if (seq) out["seq"] = *seq;
    return out;
  }

  // Sends crafted messages and waits until the last one was handled and the
  // server has read everything the client sent meanwhile.
  void serve(OnlineMatchSessionController& controller, const std::vector<Json>& messages) {
    for (const Json& message : messages) server_.sendToAll(message);
    server_.sendToAll(Json{{"type", "error"}, {"message", "marker"}});
    ASSERT_TRUE(waitFor([&] { return controller.error() == std::optional<std::string>("marker"); }));
    controller.clearError();
    const int readies = server_.countOfType("ready_for_input");
    controller.sendReady(0);  // frames arrive in order: this one comes last
    ASSERT_TRUE(waitFor([&] { return server_.countOfType("ready_for_input") > readies; }));
  }

  // Versions of the stream items an attached session received.
  struct Received {
    std::vector<std::string> items;  // "snapshot 3", "event 4"
    Json lastView;                   // the seat view of the latest message
    void operator()(const StreamMessage& message) {
      if (const auto* s = std::get_if<StreamSnapshot>(&message)) {
        items.push_back("snapshot " + std::to_string(s->payload.stateVersion));
        lastView = s->payload.view;
      } else {
        items.push_back("event " + std::to_string(std::get<StreamEvent>(message).payload.stateVersion));
        lastView = std::get<StreamEvent>(message).payload.view;
      }
    }
  };

  FakeAccessTokenProvider tokens_;
  int notifications_ = 0;
};

// ---- Authentication and requests -------------------------------------------

TEST_F(MatchSessionTest, TwoRequestsWhileUnauthenticatedShareOneAuth) {
  OnlineMatchSessionConfig c = config();
  std::vector<std::function<void(const QString&, const std::optional<std::string>&)>> held;
  c.fetchToken = [&](auto done) { held.push_back(std::move(done)); };
  auto controller = make(std::move(c));
  QFuture<Json> first = controller->create(GameType::kavro, std::string("a1"), std::nullopt);
  QFuture<Json> second = controller->create(GameType::yorn, std::string("a1"), std::string("Ann"));
  EXPECT_TRUE(controller->busy());
  ASSERT_TRUE(waitFor([&] { return !held.empty(); }));
  settle(30);
  ASSERT_EQ(held.size(), 1u) << "one token fetch for both callers";
  held.front()(QStringLiteral("token-a"), std::nullopt);
  ASSERT_TRUE(finishes(first));
  ASSERT_TRUE(finishes(second));
  EXPECT_TRUE(failureOf(first).has_value()) << "the second request replaced the first";
  EXPECT_EQ(failureOf(second), std::nullopt);
  EXPECT_EQ(server_.countOfType("auth"), 1);
  EXPECT_EQ(controller->gameType(), GameType::yorn);
  EXPECT_FALSE(controller->busy());
}

TEST_F(MatchSessionTest, AuthedBeforeTheTokenSendsNoAuth) {
  OnlineMatchSessionConfig c = config();
  std::function<void(const QString&, const std::optional<std::string>&)> held;
  c.fetchToken = [&](auto done) { held = std::move(done); };
  auto controller = make(std::move(c));
  QFuture<Json> request = controller->create(GameType::kavro, std::nullopt, std::nullopt);
  ASSERT_TRUE(waitFor([&] { return static_cast<bool>(held); }));
  server_.sendToAll(Json{{"type", "authed"}});
  ASSERT_TRUE(waitFor([&] { return controller->authed(); }));
  held(QStringLiteral("token-a"), std::nullopt);
  ASSERT_TRUE(finishes(request));
  EXPECT_EQ(server_.countOfType("auth"), 0);
  EXPECT_EQ(server_.countOfType("create"), 1);
  // The server never saw a token on this link: its refusal is the answer.
  EXPECT_EQ(failureOf(request), "Not authenticated");
  EXPECT_EQ(controller->error(), "Not authenticated");
}

TEST_F(MatchSessionTest, TokenProblemsFailTheRequest) {
  struct Case {
    bool ready;
    const char* token;
    const char* failure;
  };
  for (const Case& c : {Case{false, "token-a", "Supabase is not configured"}, Case{true, "", "Not signed in"}}) {
    SCOPED_TRACE(c.failure);
    FakeAccessTokenProvider tokens;
    tokens.ready = c.ready;
    tokens.token = QString::fromLatin1(c.token);
    auto controller = make(config(&tokens));
    QFuture<Json> request = controller->create(GameType::kavro, std::nullopt, std::nullopt);
    ASSERT_TRUE(finishes(request));
    EXPECT_EQ(failureOf(request), c.failure);
    EXPECT_EQ(controller->error(), c.failure);
    // The failed background authentication offers "Retry".
    EXPECT_TRUE(waitFor([&] { return controller->socketStatus() == S::failed; }));
  }
}

TEST_F(MatchSessionTest, ASecondRequestFailsTheFirstAtOnceAndASilentServerTimesOut) {
  auto controller = authed();
  server_.setSilent(true);
  QFuture<Json> first = controller->switchSeat(1);
  ASSERT_TRUE(waitFor([&] { return server_.countOfType("switch_seat") == 1; }));
  EXPECT_FALSE(first.isFinished());
  QFuture<Json> second = controller->switchSeat(2);
  // At once: long before the second one's time-out.
  ASSERT_TRUE(finishes(first));
  EXPECT_TRUE(failureOf(first).has_value());
  EXPECT_FALSE(second.isFinished());
  ASSERT_TRUE(finishes(second));
  EXPECT_EQ(failureOf(second), "Timed out waiting for the game server");
  EXPECT_EQ(controller->error(), "Timed out waiting for the game server");
  EXPECT_FALSE(controller->busy());
}

TEST_F(MatchSessionTest, ACreatedInProgressStillEndsInTheLobby) {
  auto controller = authed();
  server_.setSilent(true);
  QFuture<Json> created = controller->create(GameType::kavro, std::nullopt, std::nullopt);
  ASSERT_TRUE(waitFor([&] { return server_.countOfType("create") == 1; }));
  server_.sendToAll(Json{{"type", "created"}, {"status", "in_progress"}, {"matchId", "m-1"}, {"inviteCode", "QWE123"},
                         {"seat", 2}, {"gameType", "kavro"}});
  ASSERT_TRUE(finishes(created));
  EXPECT_EQ(failureOf(created), std::nullopt);
  EXPECT_EQ(controller->phase(), MatchPhase::lobby);
  EXPECT_EQ(controller->matchId(), "m-1");
  EXPECT_EQ(controller->seat(), 2);
}

TEST_F(MatchSessionTest, AJoinsCallerSeesTheMatchIdAndSeat) {
  auto owner = authed();
  QFuture<Json> created = owner->create(GameType::yorn, std::string("male_1"), std::string("Ann"));
  ASSERT_TRUE(finishes(created));
  ASSERT_EQ(failureOf(created), std::nullopt);
  ASSERT_TRUE(owner->inviteCode().has_value());

  FakeAccessTokenProvider tokensB;
  tokensB.token = QStringLiteral("token-b");
  auto guest = make(config(&tokensB));
  guest->start();
  QObject context;
  std::optional<std::string> seenMatch;
  std::optional<int> seenSeat;
  const std::string typed = QStringLiteral(" %1 ").arg(QString::fromStdString(*owner->inviteCode()).toLower()).toStdString();
  guest->join(typed, std::nullopt, std::string("Bob")).then(&context, [&](const Json&) {
    seenMatch = guest->matchId();
    seenSeat = guest->seat();
  });
  EXPECT_EQ(guest->inviteCode(), owner->inviteCode()) << "kept trimmed and upper-cased before sending";
  ASSERT_TRUE(waitFor([&] { return seenMatch.has_value(); }));
  EXPECT_EQ(seenMatch, owner->matchId());
  EXPECT_EQ(seenSeat, 1);
  EXPECT_EQ(guest->phase(), MatchPhase::lobby);
  EXPECT_EQ(guest->gameType(), GameType::yorn);
  ASSERT_TRUE(waitFor([&] { return owner->seats().size() == 2; }));
}

TEST_F(MatchSessionTest, QuitWhenIdleSendsNothing) {
  auto controller = authed();
  QFuture<void> quit = controller->quit();
  EXPECT_TRUE(quit.isFinished());
  settle(30);
  EXPECT_EQ(server_.countOfType("quit"), 0);
}

TEST_F(MatchSessionTest, UpgradeRequiredFailsThePendingRequestWithTheServersTextAndStopsTheLink) {
  auto controller = authed();
  server_.setSilent(true);
  QFuture<Json> created = controller->create(GameType::kavro, std::nullopt, std::nullopt);
  ASSERT_TRUE(waitFor([&] { return server_.countOfType("create") == 1; }));
  server_.sendToAll(Json{{"type", "error"}, {"code", "upgrade_required"}, {"message", "Please update Zolv"}});
  ASSERT_TRUE(finishes(created));
  EXPECT_EQ(failureOf(created), "Please update Zolv");
  ASSERT_TRUE(waitFor([&] { return controller->socketStatus() == S::failed; }));
  EXPECT_FALSE(controller->socket().isRunning());
  EXPECT_EQ(controller->phase(), MatchPhase::failed);
  settle(60);
  EXPECT_EQ(server_.upgradeCount(), 1) << "no reconnection";
  // The server's words stay for the lost link after the lobby cleared its
  // error, until a later link is accepted.
  controller->clearError();
  EXPECT_EQ(controller->upgradeMessage(), std::optional<std::string>("Please update Zolv"));
  server_.setSilent(false);
  controller->retry();
  ASSERT_TRUE(waitFor([&] { return controller->authed(); }));
  EXPECT_EQ(controller->upgradeMessage(), std::nullopt);
}

TEST_F(MatchSessionTest, OnASocketThatGaveUpARequestFailsUntilRetry) {
  server_.setRefuseUpgrades(true);
  auto controller = make();
  controller->start();
  ASSERT_TRUE(waitFor([&] { return controller->socketStatus() == S::failed; }));
  EXPECT_EQ(controller->phase(), MatchPhase::failed);
  QFuture<Json> refused = controller->create(GameType::kavro, std::nullopt, std::nullopt);
  ASSERT_TRUE(finishes(refused));
  EXPECT_EQ(failureOf(refused), "Could not connect to the game server");

  server_.setRefuseUpgrades(false);
  controller->retry();
  QFuture<Json> created = controller->create(GameType::kavro, std::nullopt, std::nullopt);
  ASSERT_TRUE(finishes(created));
  EXPECT_EQ(failureOf(created), std::nullopt);
  EXPECT_EQ(controller->phase(), MatchPhase::lobby);
}

TEST_F(MatchSessionTest, DisposingDuringAnUnansweredAuthenticationFailsAtOnceAndThenStaysQuiet) {
  server_.setSilent(true);
  auto controller = make();
  QFuture<Json> request = controller->create(GameType::kavro, std::nullopt, std::nullopt);
  ASSERT_TRUE(waitFor([&] { return server_.countOfType("auth") == 1; }));
  const int before = notifications_;
  controller->disposeSession(SeatOnDisposal::keep);
  EXPECT_TRUE(request.isFinished());
  EXPECT_EQ(failureOf(request), "Session disposed");
  settle(600);  // past the authentication's time-out
  EXPECT_EQ(notifications_, before);
  EXPECT_EQ(server_.countOfType("quit"), 0) << "no match id yet";
  // A disposed controller refuses at once.
  EXPECT_EQ(failureOf(controller->create(GameType::kavro, std::nullopt, std::nullopt)), "Session disposed");
}

// ---- The stream ------------------------------------------------------------

TEST_F(MatchSessionTest, AGapCostsOneRequestStateAndOnlyTheNextSeqAfterASnapshotCounts) {
  auto controller = authed();
  server_.setSilent(true);  // the test plays the server
  Received received;
  controller->setStreamHandlers({{}, std::ref(received), {}, {}});
  serve(*controller, {snapshot(0, 1), event(1, 2), event(2, 3), event(4, 5), event(5, 6), event(6, 7)});
  EXPECT_EQ(server_.countOfType("request_state"), 1);
  EXPECT_TRUE(controller->awaitingSnapshot());
  EXPECT_EQ(received.items, (std::vector<std::string>{"snapshot 1", "event 2", "event 3"}));

  serve(*controller, {snapshot(9, 20), event(11, 21)});
  EXPECT_EQ(server_.countOfType("request_state"), 2) << "after snapshot 9 only 10 is next";
  serve(*controller, {snapshot(9, 20), event(10, 21)});
  EXPECT_EQ(server_.countOfType("request_state"), 2);
  EXPECT_EQ(controller->lastSeq(), 10);

  // A replay is delivered whatever its number and moves nothing.
  serve(*controller, {event(3, 22, true)});
  EXPECT_EQ(controller->lastSeq(), 10);
  EXPECT_EQ(received.items.back(), "event 22");
  // A snapshot without "seq": the next event asks again.
  serve(*controller, {snapshot(std::nullopt, 30), event(1, 31)});
  EXPECT_EQ(server_.countOfType("request_state"), 3);
  EXPECT_EQ(controller->phase(), MatchPhase::playing);
}

TEST_F(MatchSessionTest, TheStreamWaitsForTheSessionAndTheNextActionCarriesTheNewestVersion) {
  auto controller = authed();
  server_.setSilent(true);
  serve(*controller, {event(1, 99), snapshot(3, 4), event(4, 5), event(5, 6), event(6, 7)});
  serve(*controller, {Json{{"type", "rejected"}, {"requestId", "9"}, {"reason", "stale"}, {"payload", payloadJson(8)}}});
  ASSERT_TRUE(controller->lastRejection().has_value());
  EXPECT_EQ(controller->lastRejection()->requestId, "9");
  EXPECT_EQ(controller->lastRejection()->reason, "stale");

  Received received;
  controller->setStreamHandlers({{}, std::ref(received), {}, {}});
  EXPECT_EQ(received.items, (std::vector<std::string>{"snapshot 4", "event 5", "event 6", "event 7"}))
      << "the rejection is not held";
  EXPECT_EQ(controller->lastSeq(), 6);
  EXPECT_EQ(controller->baseVersion(), 8) << "the rejection's version counts";
  EXPECT_EQ(controller->send(KavroAction{PlayCardAction{Card{Suit::h, 10}}}), "1");
  EXPECT_EQ(controller->send(YornAction{PassBidAction{}}), "2");
  ASSERT_TRUE(waitFor([&] { return server_.countOfType("pass_bid") == 1; }));
  for (const auto& frame : server_.frames()) {
    const Json sent = Json::parse(frame.text);
    if (sent["type"] == "play_card") {
      EXPECT_EQ(frame.text, R"({"type":"play_card","card":{"suit":"H","rank":10},"requestId":"1","baseVersion":8})");
    }
  }
}

TEST_F(MatchSessionTest, AStaleDetachLeavesTheNewerHandlersInPlace) {
  auto controller = authed();
  server_.setSilent(true);
  Received first;
  Received second;
  const auto detachFirst = controller->setStreamHandlers({{}, std::ref(first), {}, {}});
  controller->setStreamHandlers({{}, std::ref(second), {}, {}});
  detachFirst();
  serve(*controller, {snapshot(1, 2)});
  EXPECT_TRUE(first.items.empty());
  EXPECT_EQ(second.items, (std::vector<std::string>{"snapshot 2"}));
}

TEST_F(MatchSessionTest, MessagesWithSeatsOffTheTableOrBadViewsAreDropped) {
  auto controller = authed();
  server_.setSilent(true);
  Received received;
  std::vector<int> reactions;
  MatchStreamHandlers handlers;
  handlers.onStream = std::ref(received);
  handlers.onEmote = [&](int seat, const std::string&) { reactions.push_back(seat); };
  handlers.onSeatKicked = [&](int seat, const std::string&) { reactions.push_back(100 + seat); };
  controller->setStreamHandlers(handlers);
  serve(*controller, {Json{{"type", "lobby_update"}, {"gameType", "kavro"}, {"seat", 1}, {"matchId", "m"}}});
  ASSERT_EQ(controller->seat(), 1);

  Json badView = payloadJson(3);
  badView["view"]["seat"] = 9;
  serve(*controller,
        {Json{{"type", "started"}, {"matchId", "other"}, {"gameType", "kavro"}, {"seat", 7}, {"roster", Json::array()}},
         Json{{"type", "lobby_update"}, {"seats", Json::array({Json{{"seat", 4}}})}},
         Json{{"type", "roster"}, {"seats", Json::array({Json{{"seat", -1}}})}},
         Json{{"type", "emote"}, {"seat", 4}, {"code", "laugh"}},
         Json{{"type", "kicked"}, {"seat", 6}},
         Json{{"type", "snapshot"}, {"seq", 1}, {"payload", badView}},
         Json{{"type", "emote"}, {"seat", 3}, {"code", "laugh"}}});
  EXPECT_EQ(controller->matchId(), "m");
  EXPECT_EQ(controller->seat(), 1);
  EXPECT_EQ(controller->phase(), MatchPhase::idle);
  EXPECT_TRUE(controller->seats().empty());
  EXPECT_TRUE(received.items.empty());
  EXPECT_EQ(reactions, std::vector<int>{3});
  // Six-player tables seat 0 to 5.
  serve(*controller, {Json{{"type", "lobby_update"}, {"gameType", "yorn"}, {"seat", 5}},
                      Json{{"type", "kicked"}, {"seat", 4}}});
  EXPECT_EQ(controller->seat(), 5);
  EXPECT_EQ(reactions, (std::vector<int>{3, 104}));
}

// "kicked" tells the table a seat was removed; naming this client's own seat
// it is this client's kick, whether or not a "kick" follows.
TEST_F(MatchSessionTest, AKickedNoticeNamingTheOwnSeatIsTheKick) {
  auto controller = authed();
  std::vector<int> seatsKicked;
  MatchStreamHandlers handlers;
  handlers.onSeatKicked = [&](int seat, const std::string&) { seatsKicked.push_back(seat); };
  controller->setStreamHandlers(handlers);
  serve(*controller, {Json{{"type", "joined"},
                           {"status", "in_progress"},
                           {"gameType", "kavro"},
                           {"matchId", "m"},
                           {"inviteCode", "K7PQ2M"},
                           {"seat", 2}},
                      Json{{"type", "kicked"}, {"seat", 3}, {"reason", "inactivity"}}});
  EXPECT_EQ(seatsKicked, std::vector<int>{3});
  EXPECT_FALSE(controller->kicked());
  server_.sendToAll(Json{{"type", "kicked"}, {"seat", 2}, {"reason", "inactivity"}});
  ASSERT_TRUE(waitFor([&] { return controller->kicked(); }));
  EXPECT_EQ(controller->kickReason(), "inactivity");
  EXPECT_EQ(seatsKicked, std::vector<int>{3});
  EXPECT_EQ(controller->inviteCode(), std::nullopt);
  EXPECT_FALSE(controller->socket().isRunning());
  settle(60);
  EXPECT_EQ(server_.countOfType("join"), 0) << "a kicked client does not rejoin";
  controller->disposeSession(SeatOnDisposal::leave);
  settle(30);
  EXPECT_EQ(server_.countOfType("quit"), 0);
}

// A code that cannot be an invite code fails its join at once, as the
// server would, and never travels.
TEST_F(MatchSessionTest, ACodeWithoutTheFormOfAnInviteCodeIsNotSent) {
  auto controller = authed();
  const auto joinFailure = [&](const std::string& code) {
    QFuture<Json> joined = controller->join(code, std::nullopt, std::nullopt);
    EXPECT_TRUE(finishes(joined));
    return failureOf(joined);
  };
  for (const std::string& code : {std::string(1900, 'A'), std::string(33, '7'), std::string("AB CD"),
                                  std::string("K7PQ\n2M"), std::string("K7\"}Q2M"), std::string("K\xC3\x84PQ2M"),
                                  std::string("   ")}) {
    EXPECT_EQ(joinFailure(code), std::optional<std::string>("No match with that invite code")) << code.substr(0, 40);
    EXPECT_EQ(controller->error(), std::optional<std::string>("No match with that invite code"));
    EXPECT_EQ(controller->inviteCode(), std::nullopt);
    EXPECT_FALSE(controller->busy());
  }
  settle(30);
  EXPECT_EQ(server_.countOfType("join"), 0);
  // The longest form, in lower case with spaces around it, is sent trimmed
  // and upper-cased (and refused by this server, which knows no such table).
  const std::string longest(32, 'k');
  (void)joinFailure("  " + longest + " ");
  ASSERT_TRUE(waitFor([&] { return server_.countOfType("join") == 1; }));
  EXPECT_EQ(controller->inviteCode(), std::string(32, 'K'));
}

// A snapshot overtaken on the way by the events after it (delayed,
// duplicated or swapped) is not shown: the table would go back to a state
// the server has left, and its next action would be refused as stale.
TEST_F(MatchSessionTest, ASnapshotOlderThanTheStreamShownIsNotShownAgain) {
  auto controller = authed();
  server_.setSilent(true);
  Received received;
  controller->setStreamHandlers({{}, std::ref(received), {}, {}});
  serve(*controller, {snapshot(4, 10), event(5, 11), event(6, 12), snapshot(4, 10), snapshot(6, 11)});
  EXPECT_EQ(received.items, (std::vector<std::string>{"snapshot 10", "event 11", "event 12"}));
  EXPECT_EQ(controller->baseVersion(), 12);
  EXPECT_EQ(controller->lastSeq(), 6);
  serve(*controller, {event(7, 13), snapshot(7, 13)});
  EXPECT_EQ(received.items.back(), "snapshot 13") << "the same state again is shown";
  EXPECT_EQ(server_.countOfType("request_state"), 0);
}

// The answer to a state request sent after an action tells that the server
// has it, but the snapshots owed to earlier requests come first: one of
// them, held back on the way, shows the state before the action, and
// taking it for the answer would let the table send the same move again.
TEST_F(MatchSessionTest, ASnapshotOwedToAnEarlierRequestDoesNotAnswerTheAction) {
  OnlineMatchSessionConfig c = config();
  c.watch = StreamWatchConfig{300, 600000, 100};
  auto controller = authed(c);
  server_.setSilent(true);
  Received received;
  controller->setStreamHandlers({{}, std::ref(received), {}, {}});
  serve(*controller, {Json{{"type", "lobby_update"}, {"matchId", "m"}, {"gameType", "kavro"}}, snapshot(1, 5),
                      event(3, 5)});  // a gap: the state is asked for
  ASSERT_TRUE(waitFor([&] { return server_.countOfType("request_state") >= 2; })) << "and asked again";
  serve(*controller, {snapshot(3, 5)});  // answers one of them
  const int asked = server_.countOfType("request_state");
  ASSERT_LE(asked, 3);
  ASSERT_FALSE(controller->actionUnanswered());
  controller->send(KavroAction{CutDeckAction{3}});
  ASSERT_TRUE(waitFor([&] { return server_.countOfType("request_state") > asked; })) << "the move unanswered";
  for (int earlier = 1; earlier < asked; ++earlier) {
    serve(*controller, {snapshot(3, 5)});  // owed to a request before the move
    EXPECT_TRUE(controller->actionUnanswered());
  }
  serve(*controller, {snapshot(3, 5)});  // the answer to the request after the move
  EXPECT_FALSE(controller->actionUnanswered());
}

// A refusal answers only its own action: a late copy of an earlier one
// leaves the action in flight unanswered.
TEST_F(MatchSessionTest, OnlyTheRefusalOfTheActionInFlightAnswersIt) {
  auto controller = authed();
  server_.setSilent(true);
  serve(*controller, {snapshot(1, 5)});
  const std::string first = controller->send(KavroAction{CutDeckAction{3}});
  const auto refusal = [](const std::string& requestId) {
    return Json{{"type", "rejected"}, {"requestId", requestId}, {"reason", "illegal"}, {"payload", payloadJson(5)}};
  };
  serve(*controller, {refusal(first)});
  ASSERT_FALSE(controller->actionUnanswered());
  const std::string second = controller->send(KavroAction{CutDeckAction{4}});
  serve(*controller, {refusal(first)});
  EXPECT_TRUE(controller->actionUnanswered());
  serve(*controller, {refusal(second)});
  EXPECT_FALSE(controller->actionUnanswered());
}

// Sequence numbers at the end of their range: the last one has no
// successor, so whatever follows it is a gap, never a wrapped number.
TEST_F(MatchSessionTest, TheLastSequenceNumberHasNoSuccessor) {
  auto controller = authed();
  server_.setSilent(true);
  constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();
  serve(*controller, {snapshot(kLast - 1, 5), event(kLast, 6), event(std::numeric_limits<std::int64_t>::min(), 7)});
  EXPECT_EQ(controller->lastSeq(), kLast);
  EXPECT_EQ(server_.countOfType("request_state"), 1);
  EXPECT_TRUE(controller->awaitingSnapshot());
}

// An event whose state version falls back to the start of the range, next
// in the sequence or replayed, is not taken: the real stream after it is
// shown, and nothing is asked for.
TEST_F(MatchSessionTest, AnEventWhoseStateFallsFarBackLeavesTheRealStreamShown) {
  constexpr std::int64_t kFirst = std::numeric_limits<std::int64_t>::min();
  for (const bool replay : {false, true}) {
    SCOPED_TRACE(replay ? "replayed" : "next in the sequence");
    server_.setSilent(false);
    auto controller = authed();
    server_.setSilent(true);
    const int asked = server_.countOfType("request_state");
    Received received;
    controller->setStreamHandlers({{}, std::ref(received), {}, {}});
    const std::optional<std::int64_t> seq = replay ? std::nullopt : std::optional<std::int64_t>(2);
    serve(*controller,
          {snapshot(0, 1), event(1, 2), event(seq, kFirst, replay), event(2, 3), event(3, 4), snapshot(3, 4),
           event(4, 5)});
    EXPECT_EQ(received.items, (std::vector<std::string>{"snapshot 1", "event 2", "event 3", "event 4", "snapshot 4",
                                                        "event 5"}));
    EXPECT_EQ(controller->lastSeq(), 4);
    EXPECT_EQ(controller->baseVersion(), 5);
    EXPECT_FALSE(controller->awaitingSnapshot());
    EXPECT_EQ(server_.countOfType("request_state"), asked);
  }
}

// A table in doubt (a join went unanswered) is settled only by a snapshot
// taken as its state: one refused for its numbers, or a late copy, leaves
// it asking where it stands.
TEST_F(MatchSessionTest, OnlyASnapshotTakenSettlesATableInDoubt) {
  constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();
  auto controller = authed();
  server_.setSilent(true);
  Received received;
  int emotes = 0;
  controller->setStreamHandlers({[&](int, const std::string&) { ++emotes; }, std::ref(received), {}, {}});
  serve(*controller, {snapshot(4, 10)});
  QFuture<Json> join = controller->join("K7PQ2M", std::nullopt, std::nullopt);
  ASSERT_TRUE(finishes(join));
  ASSERT_EQ(failureOf(join), std::optional<std::string>("Timed out waiting for the game server"));
  ASSERT_TRUE(controller->inDoubt());
  // Each message is followed by an emote, which tells when it was handled
  // and says nothing of the table.
  auto offer = [&](const Json& message) {
    const int before = emotes;
    server_.sendToAll(message);
    server_.sendToAll(Json{{"type", "emote"}, {"seat", 1}, {"code", "gg"}});
    return waitFor([&] { return emotes > before; });
  };
  struct Case {
    const char* name;
    Json message;
  };
  for (const Case& c : {Case{"a sequence number at the end of the range", snapshot(kLast, 10)},
                        Case{"a state version at the end of the range", snapshot(4, kLast)},
                        Case{"a late copy", snapshot(3, 9)}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(offer(c.message));
    EXPECT_TRUE(controller->inDoubt());
  }
  EXPECT_EQ(received.items, (std::vector<std::string>{"snapshot 10"}));
  ASSERT_TRUE(offer(snapshot(5, 11)));
  EXPECT_FALSE(controller->inDoubt());
  EXPECT_EQ(received.items, (std::vector<std::string>{"snapshot 10", "snapshot 11"}));
}

// ---- Real tables ------------------------------------------------------------

class MatchSessionTableTest : public MatchSessionTest {
 protected:
  // A real table's requests wait as the app's do: creating or starting one
  // runs the engine (the computer players up to the user's first turn),
  // which a slow build on a busy machine may take seconds over. The tight
  // limits of the tests above are about time-outs; here a time-out is a
  // fault, and the waits below are for states. A test that is about a
  // time-out sets its own.
  OnlineMatchSessionConfig config(const AccessTokenProvider* tokens = nullptr) {
    OnlineMatchSessionConfig c = MatchSessionTest::config(tokens);
    const OnlineMatchSessionConfig shipped;
    c.connectWaitMs = shipped.connectWaitMs;
    c.authTimeoutMs = shipped.authTimeoutMs;
    c.requestTimeoutMs = shipped.requestTimeoutMs;
    return c;
  }
  using MatchSessionTest::authed;
  std::unique_ptr<OnlineMatchSessionController> authed() { return MatchSessionTest::authed(config()); }

  // A four-player table with bots, started; the stream attached and quiet at
  // the user's first turn.
  std::unique_ptr<OnlineMatchSessionController> playing() { return playing(config()); }
  std::unique_ptr<OnlineMatchSessionController> playing(OnlineMatchSessionConfig c,
                                                        GameType game = GameType::kavro) {
    auto controller = authed(std::move(c));
    EXPECT_EQ(failureOf(awaited(controller->create(game, std::nullopt, std::string("Ann")))), std::nullopt);
    controller->setStreamHandlers({{}, std::ref(received_), {}, {}});
    EXPECT_EQ(failureOf(awaited(controller->startMatch())), std::nullopt);
    EXPECT_EQ(controller->phase(), MatchPhase::playing);
    code_ = controller->inviteCode().value_or("");
    EXPECT_TRUE(waitFor([&] {
      const auto table = server_.tables().table(code_);
      return table && table->turn && table->turn->seat == controller->seat();
    }));
    // Quiet: the controller has taken every event the table has sent.
    EXPECT_TRUE(waitFor([&] {
      const auto table = server_.tables().table(code_);
      return table && controller->lastSeq() == table->seq;
    }));
    settle(50);
    return controller;
  }
  // The request once the event loop has finished it; one that has not
  // finished within the bound fails the test (and reads as failed).
  template <typename T>
  QFuture<T> awaited(QFuture<T> future) {
    if (!finishes(future)) ADD_FAILURE() << "a request did not finish within the bound";
    return future;
  }
  int snapshots() const {
    return static_cast<int>(std::count_if(received_.items.begin(), received_.items.end(),
                                          [](const std::string& item) { return item.starts_with("snapshot"); }));
  }

  Received received_;
  std::string code_;
};

TEST_F(MatchSessionTableTest, ADroppedLinkRejoinsWithTheKeptCodeAndGetsANewSnapshot) {
  auto controller = playing();
  const int before = snapshots();
  const std::size_t framesBefore = server_.frames().size();
  server_.dropLinks();
  ASSERT_TRUE(waitFor([&] { return snapshots() > before; }));
  std::vector<std::string> after;
  for (std::size_t i = framesBefore; i < server_.frames().size(); ++i) {
    const Json frame = Json::parse(server_.frames()[i].text);
    if (frame["type"] == "ping") continue;
    after.push_back(frame["type"].get<std::string>());
    if (frame["type"] == "join") {
      EXPECT_EQ(frame["inviteCode"], code_);
    }
  }
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after[0], "auth");
  EXPECT_EQ(after[1], "join");
  EXPECT_EQ(controller->phase(), MatchPhase::playing);
  EXPECT_EQ(controller->socketStatus(), S::connected);
}

TEST_F(MatchSessionTableTest, ADuplicatedAndASwappedEventEachCostOneRequestState) {
  auto controller = playing();
  const auto table = server_.tables().table(code_);
  ASSERT_TRUE(table && table->turn);
  server_.duplicateNext(1);
  controller->sendReady(table->turn->turnId);  // one "turn_ready" event, sent twice
  ASSERT_TRUE(waitFor([&] { return server_.countOfType("request_state") == 1; }));
  ASSERT_TRUE(waitFor([&] { return !controller->awaitingSnapshot(); }));
  settle(50);
  EXPECT_EQ(server_.countOfType("request_state"), 1);

  const std::int64_t seq = *controller->lastSeq();
  server_.swapNext();
  server_.sendToAll(event(seq + 1, 50));
  server_.sendToAll(event(seq + 2, 51));
  ASSERT_TRUE(waitFor([&] { return server_.countOfType("request_state") == 2; }));
  ASSERT_TRUE(waitFor([&] { return !controller->awaitingSnapshot(); }));
  settle(50);
  EXPECT_EQ(server_.countOfType("request_state"), 2);
}

// The server loses everything it says while the link stays up: the move
// unanswered asks for the state, the ask unanswered asks again, and the
// third silence in a row drops the link (the banner shows) and rejoins.
TEST_F(MatchSessionTableTest, AnUnansweredMoveAsksForTheStateAndRepeatedSilenceReconnects) {
  OnlineMatchSessionConfig c = config();
  c.watch = StreamWatchConfig{200, 600000, 3};
  // The lost "authed" is asked for again within the authentication's
  // time-out, as in the shipped settings (1 s against 10 s there).
  c.authRetryMs = 50;
  auto controller = playing(c);
  std::vector<S> statuses;
  QObject::connect(controller.get(), &MatchSessionController::changed,
                   [&] { statuses.push_back(controller->socketStatus()); });
  const int before = snapshots();
  const int auths = server_.countOfType("auth");
  server_.loseNext(1000);
  controller->send(KavroAction{CutDeckAction{3}});
  ASSERT_TRUE(waitFor([&] { return server_.countOfType("request_state") == 2; }));
  EXPECT_EQ(server_.countOfType("auth"), auths);
  ASSERT_TRUE(waitFor([&] { return server_.countOfType("auth") > auths; }));
  server_.loseNext(0);
  EXPECT_EQ(server_.countOfType("request_state"), 2);
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), S::reconnecting), statuses.end());
  ASSERT_TRUE(waitFor([&] { return snapshots() > before && controller->socketStatus() == S::connected; }));
  EXPECT_EQ(server_.countOfType("join"), 1);
  EXPECT_EQ(controller->phase(), MatchPhase::playing);
}

// At the own first turn (the dealer is drawn, so it may be the cut or a
// card): a card not in the hand, refused whatever the phase, and a move the
// server takes.
struct FirstTurnMoves {
  KavroAction refused;
  KavroAction taken;
};
std::optional<FirstTurnMoves> firstTurnMoves(const Json& view) {
  if (!view.is_object() || !view.contains("ownHand") || !view.contains("phase")) return std::nullopt;
  // Empty at the cut.
  const std::vector<Card> hand = cardsFromJson(view.at("ownHand"), "ownHand");
  std::optional<Card> outside;
  for (const Suit suit : kAllSuits) {
    for (int rank = 2; rank <= 14 && !outside; ++rank) {
      if (std::find(hand.begin(), hand.end(), Card{suit, rank}) == hand.end()) outside = Card{suit, rank};
    }
  }
  if (!outside) return std::nullopt;
  const std::string phase = view.value("phase", "");
  if (phase == "awaiting_cut") return FirstTurnMoves{PlayCardAction{*outside}, CutDeckAction{26}};
  if (hand.empty()) return std::nullopt;
  if (phase == "awaiting_trump") return FirstTurnMoves{PlayCardAction{*outside}, DeclareTrumpAction{hand.front().suit}};
  if (phase != "playing") return std::nullopt;
  // A card of the suit led when the hand has one, else any.
  Card card = hand.front();
  const Json plays = view.value("currentTrick", Json::object()).value("plays", Json::array());
  if (plays.is_array() && !plays.empty()) {
    const Suit led = Card::fromJson(plays.front().at("card")).suit;
    const auto follows = std::find_if(hand.begin(), hand.end(), [led](const Card& c) { return c.suit == led; });
    if (follows != hand.end()) card = *follows;
  }
  return FirstTurnMoves{PlayCardAction{*outside}, PlayCardAction{card}};
}

// One action at a time: the turn's own ready report (same state version)
// answers nothing; the refusal does, and so does the state moved on.
TEST_F(MatchSessionTableTest, AnActionStaysUnansweredUntilItsRefusalOrItsOutcome) {
  auto controller = playing();
  const auto table = server_.tables().table(code_);
  ASSERT_TRUE(table && table->turn);
  const std::optional<FirstTurnMoves> moves = firstTurnMoves(received_.lastView);
  ASSERT_TRUE(moves.has_value()) << received_.lastView.dump();
  // What the table would see at each change: was an action still unanswered
  // when the turn's ready report arrived, and when the refusal did?
  const std::int64_t seq = controller->lastSeq().value_or(0);
  std::optional<bool> atReadyReport;
  std::optional<bool> atRefusal;
  QObject::connect(controller.get(), &MatchSessionController::changed, [&] {
    if (!atReadyReport && controller->lastSeq().value_or(0) > seq) atReadyReport = controller->actionUnanswered();
    if (!atRefusal && controller->lastRejection()) atRefusal = controller->actionUnanswered();
  });
  // Both leave before anything comes back; the server takes them in order.
  controller->sendReady(table->turn->turnId);
  controller->send(moves->refused);
  EXPECT_TRUE(controller->actionUnanswered());
  ASSERT_TRUE(waitFor([&] { return atReadyReport && atRefusal; }));
  EXPECT_EQ(atReadyReport, std::optional<bool>(true));
  EXPECT_EQ(atRefusal, std::optional<bool>(false));
  const std::int64_t version = controller->baseVersion();
  controller->send(moves->taken);
  EXPECT_TRUE(controller->actionUnanswered());
  ASSERT_TRUE(waitFor([&] { return !controller->actionUnanswered(); }));
  EXPECT_GT(controller->baseVersion(), version);
}

// A server that stalls (links stay open, nothing is answered, pongs neither)
// is reported lost within the heartbeat and the authentication time-outs,
// and stays so: no reconnection hides it. Retry connects again and rejoins.
TEST_F(MatchSessionTableTest, AStalledServerIsReportedLostAndRetryResumes) {
  OnlineMatchSessionConfig c = config();
  // As in the shipped settings, a new link's authentication times out
  // before its heartbeat would drop it again (15 s against 10 s there).
  c.socket.heartbeatMs = 40;
  c.socket.pongLimitMs = 400;
  c.authTimeoutMs = 150;
  c.authRetryMs = 50;
  auto controller = playing(c);
  server_.setSilent(true);
  ASSERT_TRUE(waitFor([&] { return controller->socketStatus() == S::failed; }));
  settle(600);  // longer than a heartbeat's limit and an authentication's time-out
  EXPECT_EQ(controller->socketStatus(), S::failed);
  EXPECT_EQ(controller->phase(), MatchPhase::playing);
  server_.setSilent(false);
  const int before = snapshots();
  const int joins = server_.countOfType("join");
  controller->retry();
  ASSERT_TRUE(waitFor([&] { return snapshots() > before && controller->socketStatus() == S::connected; }));
  EXPECT_EQ(server_.countOfType("join"), joins + 1);
  EXPECT_TRUE(controller->authed());
}

// A stream quiet for a while is checked: a check that shows nothing new is
// not shown again; one that finds a lost event catches the table up.
TEST_F(MatchSessionTableTest, AQuietStreamIsCheckedAndOnlyNewsIsShown) {
  OnlineMatchSessionConfig c = config();
  c.watch = StreamWatchConfig{300, 150, 3};
  auto controller = playing(c);
  const int before = snapshots();
  ASSERT_TRUE(waitFor([&] { return server_.countOfType("request_state") >= 1 && !controller->awaitingSnapshot(); }));
  EXPECT_EQ(snapshots(), before);
  const auto table = server_.tables().table(code_);
  ASSERT_TRUE(table && table->turn);
  const std::int64_t seq = *controller->lastSeq();
  server_.loseNext(1);
  controller->sendReady(table->turn->turnId);  // its event is lost
  ASSERT_TRUE(waitFor([&] { return snapshots() > before; }));
  EXPECT_GT(*controller->lastSeq(), seq);
}

// The answer to "auth" is lost while the server still answers pings: the
// client asks again after a pause instead of failing the link.
TEST_F(MatchSessionTest, AnUnansweredAuthIsSentAgainWhileTheLinkAnswersPings) {
  OnlineMatchSessionConfig c = config();
  c.authTimeoutMs = 300;
  c.authRetryMs = 50;
  server_.loseNext(1);
  auto controller = make(c);
  controller->start();
  ASSERT_TRUE(waitFor([&] { return controller->authed(); }));
  EXPECT_EQ(server_.countOfType("auth"), 2);
  EXPECT_EQ(controller->socketStatus(), S::connected);
  EXPECT_EQ(controller->error(), std::nullopt);
}

TEST_F(MatchSessionTableTest, AfterAKickNoRejoinAndNoQuitAtDisposal) {
  auto controller = playing();
  ASSERT_TRUE(server_.tables().kickSeat(code_, *controller->seat(), "inactivity"));
  ASSERT_TRUE(waitFor([&] { return controller->kicked(); }));
  EXPECT_EQ(controller->kickReason(), "inactivity");
  EXPECT_EQ(controller->inviteCode(), std::nullopt);
  settle(80);
  const int joins = server_.countOfType("join");
  controller->retry();  // even a reconnection does not rejoin
  settle(80);
  EXPECT_EQ(server_.countOfType("join"), joins);
  controller->disposeSession(SeatOnDisposal::leave);
  settle(30);
  EXPECT_EQ(server_.countOfType("quit"), 0);
}

// A kick missed while the app was away: the next join of that table is
// refused with the removal code, whatever its words, and that is the kick.
TEST_F(MatchSessionTableTest, AJoinRefusedForARemovedPlayerIsTheKick) {
  auto controller = playing();
  ASSERT_TRUE(server_.tables().kickSeat(code_, *controller->seat(), "removed"));
  ASSERT_TRUE(waitFor([&] { return controller->kicked(); }));
  controller->disposeSession(SeatOnDisposal::keep);
  auto again = authed();  // the same user, a new start of the app
  EXPECT_FALSE(again->kicked());
  const std::optional<std::string> failure = failureOf(awaited(again->join(code_, std::nullopt, std::nullopt)));
  EXPECT_EQ(failure, std::optional<std::string>("You were removed from this table"));
  EXPECT_TRUE(again->kicked());
  EXPECT_EQ(again->kickReason(), std::nullopt);
  EXPECT_EQ(again->inviteCode(), std::nullopt);
}

// Leaving gives the seat up; an end that keeps it (the app closing) sends
// nothing, so the seat waits for the player's rejoin.
TEST_F(MatchSessionTableTest, DisposalQuitsOnlyWhenLeavingTheSeat) {
  auto keeping = playing();
  keeping->disposeSession(SeatOnDisposal::keep);
  settle(50);
  EXPECT_EQ(server_.countOfType("quit"), 0);
  auto leaving = authed();
  ASSERT_EQ(failureOf(awaited(leaving->join(code_, std::nullopt, std::nullopt))), std::nullopt);
  ASSERT_TRUE(waitFor([&] { return leaving->phase() == MatchPhase::playing && leaving->matchId(); }));
  leaving->disposeSession(SeatOnDisposal::leave);
  ASSERT_TRUE(waitFor([&] { return server_.countOfType("quit") == 1; }));
}

// What cannot belong to a match under way: a "quit" this client never
// asked for, lobby messages overtaken by the start (their seat lists name
// people only), a second "started". Each is ignored: the game, its seats
// (the bots with their names) and the own seat stay, and play goes on. The
// player's own quit still clears the table.
TEST_F(MatchSessionTableTest, MessagesThatDoNotFitAMatchUnderWayChangeNothing) {
  const Json people = Json::array({Json{{"seat", 0}, {"userId", "user-a"}, {"displayName", "Ann"}}});
  struct Case {
    const char* name;
    Json message;
  };
  for (const GameType game : {GameType::kavro, GameType::yorn}) {
    const std::string word = gameTypeToJson(game);
    const std::string other = gameTypeToJson(game == GameType::kavro ? GameType::yorn : GameType::kavro);
    const std::vector<Case> cases = {
        {"an unasked quit", Json{{"type", "quit"}}},
        {"a late joined",
         Json{{"type", "joined"}, {"status", "lobby"}, {"gameType", word}, {"seat", 1}, {"seats", people}}},
        {"a late lobby update", Json{{"type", "lobby_update"}, {"gameType", other}, {"seats", people}}},
        {"a late switched seat", Json{{"type", "switched_seat"}, {"seat", 2}, {"seats", people}}},
        {"a repeated started",
         Json{{"type", "started"}, {"matchId", "other"}, {"gameType", word}, {"seat", 1}, {"roster", people}}},
        {"a started of the other game", Json{{"type", "started"}, {"gameType", other}, {"roster", people}}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(word + ": " + c.name);
      auto controller = playing(config(), game);
      const MatchTableState before = controller->table();
      ASSERT_EQ(before.seats.size(), game == GameType::yorn ? 6u : 4u);
      ASSERT_TRUE(std::any_of(before.seats.begin(), before.seats.end(), [](const LobbySeat& s) { return s.isBot; }));
      serve(*controller, {c.message});
      EXPECT_EQ(controller->phase(), MatchPhase::playing);
      EXPECT_EQ(controller->gameType(), game);
      EXPECT_EQ(controller->matchId(), before.matchId);
      EXPECT_EQ(controller->seat(), before.seat);
      EXPECT_EQ(controller->seats(), before.seats);
      // Play goes on: the turn's ready report comes back as the next event.
      const auto table = server_.tables().table(code_);
      ASSERT_TRUE(table && table->turn);
      const std::int64_t seq = controller->lastSeq().value_or(-1);
      controller->sendReady(table->turn->turnId);
      EXPECT_TRUE(waitFor([&] { return controller->lastSeq() == seq + 1; }));
      EXPECT_FALSE(controller->awaitingSnapshot());
      ASSERT_EQ(failureOf(awaited(controller->quit())), std::nullopt);
      EXPECT_EQ(controller->phase(), MatchPhase::idle);
      EXPECT_EQ(controller->gameType(), std::nullopt);
    }
  }
}

// The guest's own "joined" held back on the way until after "started" and
// the first snapshot: the join is answered, and the match stays under way
// with the roster's bots.
TEST_F(MatchSessionTableTest, AJoinedThatComesAfterTheStartKeepsTheMatch) {
  auto host = authed();
  ASSERT_EQ(failureOf(awaited(host->create(GameType::kavro, std::nullopt, std::string("Ann")))), std::nullopt);
  FakeAccessTokenProvider guestTokens;
  guestTokens.token = QStringLiteral("token-b");
  OnlineMatchSessionConfig c = config(&guestTokens);
  c.requestTimeoutMs = 10000;
  auto guest = authed(c);
  Received guestStream;
  guest->setStreamHandlers({{}, std::ref(guestStream), {}, {}});
  server_.delayNext(1, 1500);  // the answer to the join
  QFuture<Json> joining = guest->join(host->inviteCode().value_or(""), std::nullopt, std::string("Ben"));
  ASSERT_TRUE(waitFor([&] { return server_.countOfType("join") == 1; }));
  ASSERT_EQ(failureOf(awaited(host->startMatch())), std::nullopt);
  ASSERT_TRUE(waitFor([&] { return !guestStream.items.empty(); }));
  EXPECT_FALSE(joining.isFinished()) << "the answer to the join is still on its way";
  EXPECT_EQ(failureOf(awaited(joining)), std::nullopt);
  EXPECT_EQ(guest->phase(), MatchPhase::playing);
  EXPECT_EQ(guest->gameType(), GameType::kavro);
  const std::vector<LobbySeat> seats = guest->seats();
  EXPECT_EQ(seats, host->seats());
  EXPECT_EQ(std::count_if(seats.begin(), seats.end(), [](const LobbySeat& s) { return s.isBot; }), 2);
  // The game goes on for the guest: the host's moves reach it in order.
  const std::int64_t seq = guest->lastSeq().value_or(-1);
  const auto table = server_.tables().table(host->inviteCode().value_or(""));
  ASSERT_TRUE(table && table->turn);
  (table->turn->seat == host->seat() ? *host : *guest).sendReady(table->turn->turnId);
  EXPECT_TRUE(waitFor([&] { return guest->lastSeq() == seq + 1; }));
  EXPECT_FALSE(guest->awaitingSnapshot());
}

// From a dropped link to the rejoin's snapshot the table's state may be
// behind (moves made meanwhile, the answer to the last action lost): no
// choice is taken on it until the snapshot.
TEST_F(MatchSessionTableTest, ADroppedLinkHoldsActionsUntilTheRejoinsSnapshot) {
  auto controller = playing();
  std::optional<bool> heldWhileAway;
  QObject::connect(controller.get(), &MatchSessionController::changed, [&] {
    if (controller->socketStatus() != S::connected && !heldWhileAway) heldWhileAway = controller->actionUnanswered();
  });
  const int before = snapshots();
  server_.dropLinks();
  ASSERT_TRUE(waitFor([&] { return snapshots() > before; }));
  EXPECT_EQ(heldWhileAway, std::optional<bool>(true));
  EXPECT_FALSE(controller->actionUnanswered());
  EXPECT_EQ(controller->phase(), MatchPhase::playing);
  EXPECT_EQ(controller->seats().size(), 4u);
}

// A snapshot numbered past anything that could follow the stream shown,
// sent in the middle of a match (its state is the seat's real one): the
// sequence number at the end of its range or 100,000 ahead, or the state
// version at the end of its range. It is refused: the table keeps its
// numbers, shows nothing new, and plays on with the server's real stream.
TEST_F(MatchSessionTableTest, ASnapshotNumberedPastReachMidMatchIsRefusedAndPlayGoesOn) {
  using Bogus = testing_server::LoopbackTables::BogusSnapshot;
  for (const GameType game : {GameType::kavro, GameType::yorn}) {
    for (const auto& [kind, name] : {std::pair{Bogus::seqMax, "seq 2^63-1"}, std::pair{Bogus::seqAhead, "seq +100,000"},
                                     std::pair{Bogus::versionMax, "stateVersion 2^63-1"}}) {
      SCOPED_TRACE(gameTypeToJson(game) + ": " + name);
      received_ = Received{};
      auto controller = playing(config(), game);
      const std::int64_t seq = controller->lastSeq().value_or(-1);
      const std::int64_t version = controller->baseVersion();
      const std::vector<std::string> shown = received_.items;
      ASSERT_EQ(server_.tables().sendBogusSnapshots(kind, 100000), 1);
      serve(*controller, {});
      EXPECT_EQ(controller->lastSeq(), seq);
      EXPECT_EQ(controller->baseVersion(), version);
      EXPECT_EQ(received_.items, shown);
      EXPECT_FALSE(controller->awaitingSnapshot());

      // The real stream: the turn's ready report, then the engine plays the
      // turn whose time ran out and the match moves on.
      const auto table = server_.tables().table(code_);
      ASSERT_TRUE(table && table->turn);
      controller->sendReady(table->turn->turnId);
      ASSERT_TRUE(waitFor([&] { return controller->lastSeq() == seq + 1; }));
      ASSERT_TRUE(server_.tables().expireTurn(code_));
      ASSERT_TRUE(waitFor([&] {
        const auto now = server_.tables().table(code_);
        return now && controller->lastSeq() == now->seq && controller->baseVersion() == now->stateVersion &&
               controller->baseVersion() > version;
      }));
      EXPECT_EQ(server_.countOfType("request_state"), 0);
      EXPECT_EQ(controller->socketStatus(), S::connected);
      ASSERT_EQ(failureOf(awaited(controller->quit())), std::nullopt);
    }
  }
}

// A server that sends nothing the table can take (each snapshot and event
// numbered 100,000 past the one before): refused messages are no answer,
// so the table asks for the state again, then reconnects; the first
// snapshot of the new link is taken, but nothing goes on from it, and the
// link is given up: "Connection lost" with its Retry, and no endless
// reconnecting. Retry, once the server is sound again, rejoins and plays on.
TEST_F(MatchSessionTableTest, AStreamOfOnlyRefusedMessagesEndsLostAndRetryResumes) {
  for (const GameType game : {GameType::kavro, GameType::yorn}) {
    SCOPED_TRACE(gameTypeToJson(game));
    received_ = Received{};
    OnlineMatchSessionConfig c = config();
    c.watch = StreamWatchConfig{400, 250, 2, 1};
    c.authRetryMs = 50;
    auto controller = playing(c, game);
    std::vector<S> statuses;
    QObject::connect(controller.get(), &MatchSessionController::changed, [&] {
      if (statuses.empty() || statuses.back() != controller->socketStatus()) {
        statuses.push_back(controller->socketStatus());
      }
    });
    const int asked = server_.countOfType("request_state");
    const int joins = server_.countOfType("join");
    server_.setBogusStream(true);
    const auto table = server_.tables().table(code_);
    ASSERT_TRUE(table && table->turn);
    controller->sendReady(table->turn->turnId);
    ASSERT_TRUE(waitFor([&] { return controller->socketStatus() == S::failed; }));
    EXPECT_GE(server_.countOfType("request_state"), asked + 2);
    EXPECT_EQ(server_.countOfType("join"), joins + 1) << "one reconnect and its rejoin";
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), S::reconnecting), statuses.end());
    settle(1000);  // several watch periods: it stays lost
    EXPECT_EQ(controller->socketStatus(), S::failed);
    EXPECT_EQ(server_.countOfType("join"), joins + 1);
    EXPECT_EQ(controller->phase(), MatchPhase::playing);

    server_.setBogusStream(false);
    controller->retry();
    ASSERT_TRUE(waitFor([&] {
      const auto now = server_.tables().table(code_);
      return controller->socketStatus() == S::connected && now && controller->lastSeq() == now->seq &&
             !controller->awaitingSnapshot();
    }));
    EXPECT_EQ(server_.countOfType("join"), joins + 2);
    const std::int64_t seq = *controller->lastSeq();
    ASSERT_TRUE(server_.tables().expireTurn(code_));
    ASSERT_TRUE(waitFor([&] { return controller->lastSeq() > seq && controller->streamWatch().reconnects() == 0; }));
    EXPECT_EQ(controller->socketStatus(), S::connected);
    controller->disposeSession(SeatOnDisposal::leave);
  }
}

}  // namespace
}  // namespace zolv::online_match_session_test
