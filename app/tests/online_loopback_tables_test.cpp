// The loopback game server's real tables, seen from scripted clients that
// speak the protocol through GameSocket and the protocol readers: lobbies,
// whole matches of both games, rejections, time-outs, rejoin, kicks,
// reactions, voice state, malformed input and the token rule shared with the
// accounts fake backend.

#include "auth_test_support.h"
#include "engine_test_support.h"
#include "game_server/backend_tokens.h"
#include "game_server/client_input.h"
#include "game_server/loopback_game_server.h"
#include "game_server/registry_match.h"
#include "online_test_support.h"
#include "scripted_table_client.h"

#include <QWebSocket>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolv::online_loopback_tables_test {
namespace {

using testing_server::LoopbackGameServer;
using testing_server::RegistryMatch;
using testing_support::ScriptedTableClient;

// Runs with the real engines (base SetUp first). Three tokens let up to three scripted clients, a,
// b and c, sign in as distinct users.
class LoopbackTablesTest : public testing_support::RealEngineTest {
 protected:
  void SetUp() override {
    RealEngineTest::SetUp();
    ASSERT_TRUE(server_.listen());
    server_.addToken("token-a", "user-a");
    server_.addToken("token-b", "user-b");
    server_.addToken("token-c", "user-c");
  }

  // Closing the server first lets its tables release their registry matches. Any handle still
  // alive afterwards fails the test.
  void TearDown() override {
    server_.close();
    EXPECT_EQ(RegistryMatch::liveCount(), 0) << "a registry handle was left behind";
  }

  // Client A creates a table of `game`; B joins it. Returns the code.
  std::string seatTwo(ScriptedTableClient& a, ScriptedTableClient& b, GameType game) {
    // Uses EXPECT rather than ASSERT so it can return. When "created" never arrives, it returns an
    // empty code, which callers can check.
    EXPECT_TRUE(a.connect());
    EXPECT_TRUE(b.connect());
    const auto created = a.request(createMessage(game, std::string("avatar-3"), std::string("Ann")), "created");
    EXPECT_TRUE(created.has_value());
    if (!created) return {};
    const std::string code = created->at("inviteCode").get<std::string>();
    // A fresh table has a six-character code, is still in the lobby, and seats its creator at 0.
    EXPECT_EQ(code.size(), 6u);
    EXPECT_EQ(created->at("status"), "lobby");
    EXPECT_EQ(created->at("seat"), 0);
    // B types the code lowercased with a space on each side, so "ABCDEF" becomes " abcdef ". Every
    // join through seatTwo therefore also depends on the server trimming and upper-casing the
    // code.
    const std::string typed = QStringLiteral(" %1 ").arg(QString::fromStdString(code).toLower()).toStdString();
    EXPECT_TRUE(b.request(joinMessage(typed, std::nullopt, std::string("Bob")), "joined"));
    // Waits until A has seen at least one lobby update, so both clients know about B's seat before
    // the caller goes on.
    EXPECT_TRUE(waitFor([&] { return a.count("lobby_update") > 0; }));
    return code;
  }

  // Outlives the longest wait below; TearDown closes it sooner.
  LoopbackGameServer server_{300000};
};

// seatOfB is the seat B moves to before the start, and name becomes the suffix of the test name.
struct MatchCase {
  GameType game;
  int seatOfB;
  const char* name;
};

class WholeMatchTest : public LoopbackTablesTest, public testing::WithParamInterface<MatchCase> {};

TEST_P(WholeMatchTest, TwoScriptedClientsPlayToTheEnd) {
  const MatchCase match = GetParam();
  ScriptedTableClient a(server_, "token-a");
  ScriptedTableClient b(server_, "token-b");
  const std::string code = seatTwo(a, b, match.game);
  ASSERT_FALSE(code.empty());

  // B moves seats while still in the lobby, and the answer echoes the new seat. B does not own the
  // table, so its start request gets the owner-only error instead of "started".
  const auto switched = b.request(switchSeatMessage(match.seatOfB), "switched_seat");
  ASSERT_TRUE(switched.has_value());
  EXPECT_EQ(switched->at("seat"), match.seatOfB);
  EXPECT_FALSE(b.request(startMessage(), "started").has_value());
  EXPECT_EQ(b.last("error").at("message"), "Only the table's owner can start the match");

  // A's first move is preceded by a stale and an illegal one.
  std::string staleId;
  std::string illegalId;
  // Runs once, on A's first turn. Both cards are outside A's hand. The first also carries a future
  // baseVersion and is rejected as "stale", which shows the version is checked before legality.
  // The second, sent with the current version, is "illegal", and the rejection order below relies
  // on this send order.
  a.beforeFirstMove = [&](ScriptedTableClient& self) {
    staleId = self.nextRequestId();
    self.send(playCardMessage(self.cardNotInHand(), staleId, self.baseVersion() + 5));
    illegalId = self.nextRequestId();
    self.send(playCardMessage(self.cardNotInHand(), illegalId, self.baseVersion()));
  };
  a.autoPlay = true;
  b.autoPlay = true;
  // The roster covers every seat of the game, six for yorn and four for kavro, not just the two
  // people.
  const auto started = a.request(startMessage(), "started");
  ASSERT_TRUE(started.has_value());
  EXPECT_EQ(started->at("roster").size(), match.game == GameType::yorn ? 6u : 4u);
  // A whole match takes seconds in release but can take a minute and more
  // under the sanitizers on a loaded machine; the bound only catches a hang.
  ASSERT_TRUE(waitFor([&] { return a.complete() && b.complete(); }, scaledMs(60000)))
      << "A: " << a.received().back().dump().substr(0, 3000) << "\nB: " << b.received().back().dump().substr(0, 3000);

  // Both clients must see a consistent sequence, the game's own win events (hand_won for yorn,
  // round_won for kavro), exactly one match_won, and turn events.
  for (ScriptedTableClient* client : {&a, &b}) {
    EXPECT_EQ(client->sequenceProblems(), std::vector<std::string>());
    EXPECT_FALSE(client->allEvents().empty());
    EXPECT_FALSE(client->events(match.game == GameType::yorn ? "hand_won" : "round_won").empty());
    EXPECT_EQ(client->events("match_won").size(), 1u);
    EXPECT_FALSE(client->events("turn_started").empty());
    EXPECT_FALSE(client->events("turn_ready").empty());
  }
  ASSERT_EQ(a.rejections().size(), 2u);
  EXPECT_EQ(a.rejections()[0].requestId, staleId);
  EXPECT_EQ(a.rejections()[0].reason, "stale");
  EXPECT_EQ(a.rejections()[1].requestId, illegalId);
  EXPECT_EQ(a.rejections()[1].reason, "illegal");
  ASSERT_TRUE(a.rejections()[1].error.has_value());
  EXPECT_FALSE(a.rejections()[1].error->empty());
  EXPECT_TRUE(b.rejections().empty());

  // The table outlives A's quit because B is still seated. It disappears, with its registry
  // handle, once B quits too.
  EXPECT_TRUE(a.request(quitMessage(), "quit"));
  EXPECT_EQ(server_.tables().tableCount(), 1);
  EXPECT_TRUE(b.request(quitMessage(), "quit"));
  EXPECT_EQ(server_.tables().tableCount(), 0);
  EXPECT_EQ(RegistryMatch::liveCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothGames, WholeMatchTest,
                         testing::Values(MatchCase{GameType::kavro, 2, "kavro"}, MatchCase{GameType::yorn, 3, "yorn"}),
                         [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

// A plays alone with the other seats filled by the table. Each of three turns is forced to time
// out, and the first new event must be marked autoPlayed and belong to seat 0.
TEST_F(LoopbackTablesTest, AnExpiredTurnIsPlayedAndMarkedAutoPlayed) {
  ScriptedTableClient a(server_, "token-a");
  ASSERT_TRUE(a.connect());
  ASSERT_TRUE(a.request(createMessage(GameType::kavro, std::nullopt, std::nullopt), "created"));
  ASSERT_TRUE(a.request(startMessage(), "started"));
  const std::string code = *a.inviteCode();
  // Without any move of its own, A's seat is played each time its turn runs out.
  for (int turn = 0; turn < 3; ++turn) {
    ASSERT_TRUE(waitFor([&] { return a.payload() && a.payload()->turn && a.payload()->turn->seat == 0; }));
    const std::size_t before = a.allEvents().size();
    ASSERT_TRUE(server_.tables().expireTurn(code));
    ASSERT_TRUE(waitFor([&] { return a.allEvents().size() > before; }));
    const EventMessage& played = a.allEvents().at(before);
    EXPECT_TRUE(played.event.autoPlayed);
    // The acting seat is read from "seat", or from "hakemSeat" when that is absent. -1 means
    // neither was found and fails the check.
    EXPECT_EQ(played.event.event.value("seat", played.event.event.value("hakemSeat", -1)), 0);
  }
  EXPECT_TRUE(a.sequenceProblems().empty());
}

TEST_F(LoopbackTablesTest, ReadyOpensTheMoveClock) {
  // A frozen clock at 1,000,000 and a 600000 timeout make deadlines exact: 1,000,000 + 600,000 =
  // 1,600,000 for the ready deadline. The move deadline checked after ready is the same value.
  server_.tables().setTurnTimeoutMs(600000);
  server_.tables().nowMs = [] { return std::int64_t{1'000'000}; };
  ScriptedTableClient a(server_, "token-a");
  ASSERT_TRUE(a.connect());
  ASSERT_TRUE(a.request(createMessage(GameType::kavro, std::nullopt, std::nullopt), "created"));
  ASSERT_TRUE(a.request(startMessage(), "started"));
  ASSERT_TRUE(waitFor([&] { return a.payload() && a.payload()->turn && a.payload()->turn->seat == 0; }));
  const TurnInfo opened = *a.payload()->turn;
  EXPECT_EQ(opened.phase, TurnPhase::awaitingReady);
  EXPECT_EQ(a.events("turn_started").back().event.event.at("readyExpiresAt"), 1'600'000);
  // A ready report for a different turn id is ignored. Only the matching one moves the turn from
  // awaitingReady to awaitingMove, and it yields exactly one turn_ready with the same turn id.
  a.send(readyForInputMessage(opened.turnId + 1));  // another turn's report changes nothing
  a.send(readyForInputMessage(opened.turnId));
  ASSERT_TRUE(waitFor([&] { return !a.events("turn_ready").empty(); }));
  const TurnInfo ready = *a.payload()->turn;
  EXPECT_EQ(ready.turnId, opened.turnId);
  EXPECT_EQ(ready.phase, TurnPhase::awaitingMove);
  EXPECT_EQ(ready.expiresAt, 1'600'000);
  EXPECT_EQ(ready.durationMs, 600000);
  EXPECT_EQ(a.events("turn_ready").size(), 1u);
  // Turn events leave the state version alone.
  EXPECT_EQ(a.events("turn_ready").back().event.payload.stateVersion,
            a.events("turn_started").back().event.payload.stateVersion);
}

// B drops its link after the first snapshot. The wait for one open link makes sure the server has
// seen the drop before B reconnects and rejoins.
TEST_F(LoopbackTablesTest, RejoinAnswersJoinedAndASnapshot) {
  ScriptedTableClient a(server_, "token-a");
  ScriptedTableClient b(server_, "token-b");
  const std::string code = seatTwo(a, b, GameType::kavro);
  ASSERT_TRUE(a.request(startMessage(), "started"));
  ASSERT_TRUE(waitFor([&] { return b.count("snapshot") == 1; }));
  b.disconnect();
  ASSERT_TRUE(waitFor([&] { return server_.openLinkCount() == 1; }));
  ASSERT_TRUE(b.connect());
  const auto joined = b.request(rejoinMessage(code, std::nullopt, std::nullopt), "joined");
  ASSERT_TRUE(joined.has_value());
  EXPECT_EQ(joined->at("status"), "in_progress");
  // The rejoin brings a second snapshot whose seq matches the table's current seq.
  ASSERT_TRUE(waitFor([&] { return b.count("snapshot") == 2; }));
  EXPECT_EQ(b.last("snapshot").at("seq"), server_.tables().table(code)->seq);
  EXPECT_EQ(b.last("joined").at("seats").size(), 2u);  // people only
  EXPECT_EQ(b.last("joined").at("seats").at(1).at("displayName"), "Bob");  // the name given before stays
  int bots = 0;
  const Json roster = b.last("roster");
  for (const Json& seat : roster.at("seats")) bots += LobbySeat::fromRosterJson(seat).isBot ? 1 : 0;
  // Kavro has four seats and two people, so the roster must hold exactly two bots.
  EXPECT_EQ(bots, 2);

  // C holds a valid token but no seat, so it cannot join a running match. An unknown code gets a
  // different message.
  ScriptedTableClient c(server_, "token-c");
  ASSERT_TRUE(c.connect());
  EXPECT_FALSE(c.request(joinMessage(code, std::nullopt, std::nullopt), "joined"));
  EXPECT_EQ(c.last("error").at("message"), "You are not seated at this match");
  EXPECT_FALSE(c.request(joinMessage("ZZZZZZ", std::nullopt, std::nullopt), "joined"));
  EXPECT_EQ(c.last("error").at("message"), "No match with that invite code");
}

// A server-side kick tells the kicked client "kick" and the owner "kicked" with the seat and
// reason. It closes only B's link and leaves seat 1 with an empty user id.
TEST_F(LoopbackTablesTest, KickClosesThatSeatsLinkWithTheReason) {
  ScriptedTableClient a(server_, "token-a");
  ScriptedTableClient b(server_, "token-b");
  const std::string code = seatTwo(a, b, GameType::yorn);
  ASSERT_TRUE(server_.kickSeat(code, *b.seat(), "inactivity"));
  ASSERT_TRUE(waitFor([&] { return b.count("kick") == 1 && a.count("kicked") == 1; }));
  EXPECT_EQ(b.last("kick").at("reason"), "inactivity");
  EXPECT_EQ(a.last("kicked").at("seat"), 1);
  EXPECT_EQ(a.last("kicked").at("reason"), "inactivity");
  EXPECT_TRUE(waitFor([&] { return server_.openLinkCount() == 1; }));
  EXPECT_EQ(server_.tables().table(code)->seatUsers.at(1), "");

  // The owner's own kick works the same; a kicked player cannot come back.
  ScriptedTableClient c(server_, "token-c");
  ASSERT_TRUE(c.connect());
  ASSERT_TRUE(c.request(joinMessage(code, std::nullopt, std::nullopt), "joined"));
  a.send(Json{{"type", "kick_seat"}, {"seat", *c.seat()}});
  ASSERT_TRUE(waitFor([&] { return c.count("kick") == 1; }));
  EXPECT_EQ(c.last("kick").at("reason"), "removed");
  // B reconnects, but its earlier kick is remembered and the join is refused.
  ASSERT_TRUE(b.connect());
  EXPECT_FALSE(b.request(joinMessage(code, std::nullopt, std::nullopt), "joined"));
  EXPECT_EQ(b.last("error").at("message"), "You were removed from this table");
}

// B unmutes. A's next lobby update shows B unmuted while A's own seat still reads muted.
TEST_F(LoopbackTablesTest, VoiceStateAndReactionsReachTheOtherSeats) {
  ScriptedTableClient a(server_, "token-a");
  ScriptedTableClient b(server_, "token-b");
  seatTwo(a, b, GameType::kavro);
  const std::size_t updates = a.count("lobby_update");
  b.send(voiceMuteMessage(false));
  ASSERT_TRUE(waitFor([&] { return a.count("lobby_update") > updates; }));
  const LobbySeat seatOfB = LobbySeat::fromLobbyJson(a.last("lobby_update").at("seats").at(1));
  EXPECT_FALSE(seatOfB.muted);
  EXPECT_TRUE(LobbySeat::fromLobbyJson(a.last("lobby_update").at("seats").at(0)).muted);

  // Both go out on A's link in this order, so waiting for the sticker is enough to check the emote
  // too. After a short settle, A has received no copy of its own emote.
  a.send(emoteMessage("laugh"));
  a.send(stickerMessage("cat"));
  ASSERT_TRUE(waitFor([&] { return b.count("sticker") == 1; }));
  EXPECT_EQ(b.last("emote"), (Json{{"type", "emote"}, {"seat", 0}, {"code", "laugh"}}));
  EXPECT_EQ(b.last("sticker").at("code"), "cat");
  settle(50);
  EXPECT_EQ(a.count("emote"), 0u);
}

// Each case waits for the count of its expected answer type to grow. Well-formed but impossible
// actions (rank 99 or 1, a cut of -1 or of 10^12, position 300, a bid of 7) are "rejected". Wrong
// shapes or types (a float rank, suit "X", a card as a string, no requestId, a numeric suit, seat
// 9, a numeric invite code, an unknown type) get "error".
TEST_F(LoopbackTablesTest, MalformedInputIsAnsweredAndNeverStopsTheServer) {
  ScriptedTableClient a(server_, "token-a");
  ASSERT_TRUE(a.connect());
  ASSERT_TRUE(a.request(createMessage(GameType::kavro, std::nullopt, std::nullopt), "created"));
  ASSERT_TRUE(a.request(startMessage(), "started"));
  ASSERT_TRUE(waitFor([&] { return a.payload() && a.payload()->turn && a.payload()->turn->seat == 0; }));
  const std::int64_t v = a.baseVersion();
  struct Bad {
    Json message;
    const char* answer;  // "error" or "rejected"
  };
  const std::vector<Bad> cases = {
      {Json{{"type", "play_card"}, {"card", {{"suit", "S"}, {"rank", 99}}}, {"requestId", "1"}, {"baseVersion", v}},
       "rejected"},
      {Json{{"type", "play_card"}, {"card", {{"suit", "S"}, {"rank", 1}}}, {"requestId", "1"}, {"baseVersion", v}},
       "rejected"},
      {Json{{"type", "play_card"}, {"card", {{"suit", "S"}, {"rank", 14.0}}}, {"requestId", "1"}, {"baseVersion", v}},
       "error"},
      {Json{{"type", "play_card"}, {"card", {{"suit", "X"}, {"rank", 14}}}, {"requestId", "1"}, {"baseVersion", v}},
       "error"},
      {Json{{"type", "play_card"}, {"card", "AS"}, {"requestId", "1"}, {"baseVersion", v}}, "error"},
      {Json{{"type", "play_card"}, {"card", {{"suit", "S"}, {"rank", 14}}}, {"baseVersion", v}}, "error"},
      {Json{{"type", "cut_deck"}, {"cutIndex", -1}, {"requestId", "1"}, {"baseVersion", v}}, "rejected"},
      {Json{{"type", "cut_deck"}, {"cutIndex", 1000000000000LL}, {"requestId", "1"}, {"baseVersion", v}},
       "rejected"},
      {Json{{"type", "defer_trump"}, {"position", 300}, {"requestId", "1"}, {"baseVersion", v}}, "rejected"},
      {Json{{"type", "declare_trump"}, {"suit", 3}, {"requestId", "1"}, {"baseVersion", v}}, "error"},
      {Json{{"type", "place_bid"}, {"amount", 7}, {"requestId", "1"}, {"baseVersion", v}}, "rejected"},
      {Json{{"type", "switch_seat"}, {"seat", 9}}, "error"},
      {Json{{"type", "join"}, {"inviteCode", 5}}, "error"},
      {Json{{"type", "nonsense"}}, "error"},
      {Json{{"type", "request_state"}}, "snapshot"},
  };
  for (const Bad& bad : cases) {
    const std::size_t before = a.count(bad.answer);
    a.send(bad.message);
    EXPECT_TRUE(waitFor([&] { return a.count(bad.answer) > before; })) << bad.message.dump();
  }
  // Three more bad messages get no checked answer. A later request_state still gets a snapshot, so
  // the server kept working.
  a.send(Json{{"type", "ready_for_input"}, {"turn", "x"}});
  a.send(Json{{"type", "voice_mute"}, {"muted", "yes"}});
  a.send(Json{{"type", "emote"}, {"code", std::string(500, 'x')}});
  const std::size_t snapshots = a.count("snapshot");
  a.send(requestStateMessage());
  EXPECT_TRUE(waitFor([&] { return a.count("snapshot") > snapshots; }));
  // None of the bad or refused input changed the table's state version.
  EXPECT_EQ(server_.tables().table(*a.inviteCode())->stateVersion, v);
}

// Seat 0 already belongs to A, so B cannot switch to it.
TEST_F(LoopbackTablesTest, LobbyRulesForSeatsAndTheOwner) {
  ScriptedTableClient a(server_, "token-a");
  ScriptedTableClient b(server_, "token-b");
  const std::string code = seatTwo(a, b, GameType::kavro);
  EXPECT_FALSE(b.request(switchSeatMessage(0), "switched_seat"));
  EXPECT_EQ(b.last("error").at("message"), "That seat is taken");
  // The owner leaves: the table stays, B owns it and may start it.
  EXPECT_TRUE(a.request(quitMessage(), "quit"));
  ASSERT_TRUE(waitFor([&] {
    const Json update = b.last("lobby_update");
    return update.contains("seats") && update.at("seats").size() == 1;
  }));
  const auto started = b.request(startMessage(), "started");
  ASSERT_TRUE(started.has_value());
  int bots = 0;
  for (const Json& seat : started->at("roster")) bots += LobbySeat::fromRosterJson(seat).isBot ? 1 : 0;
  EXPECT_EQ(bots, 3);
  EXPECT_EQ(server_.tables().table(code)->status, "in_progress");
}

// Once B quits a running match, A's roster shows seat 1 as a bot. Every card_played by seat 1 must
// be auto-played, and there must be at least one.
TEST_F(LoopbackTablesTest, APlayerWhoQuitsAMatchIsPlayedByTheEngine) {
  ScriptedTableClient a(server_, "token-a");
  ScriptedTableClient b(server_, "token-b");
  const std::string code = seatTwo(a, b, GameType::kavro);
  a.autoPlay = true;
  ASSERT_TRUE(a.request(startMessage(), "started"));
  ASSERT_TRUE(b.request(quitMessage(), "quit"));
  ASSERT_TRUE(waitFor([&] { return a.count("roster") > 0; }));
  EXPECT_TRUE(LobbySeat::fromRosterJson(a.last("roster").at("seats").at(1)).isBot);
  ASSERT_TRUE(waitFor([&] { return a.complete(); }, scaledMs(60000)));
  bool playedForB = false;
  for (const EventMessage& event : a.events("card_played")) {
    if (event.event.event.at("seat") == 1) {
      EXPECT_TRUE(event.event.autoPlayed);
      playedForB = true;
    }
  }
  EXPECT_TRUE(playedForB);
  EXPECT_TRUE(a.sequenceProblems().empty());
  // B is no longer seated there: no rejoin.
  EXPECT_FALSE(b.request(joinMessage(code, std::nullopt, std::nullopt), "joined"));
  EXPECT_TRUE(a.request(quitMessage(), "quit"));
  EXPECT_EQ(server_.tables().tableCount(), 0);
}

// The code is typed lowercased, with two leading spaces and one trailing. The answer carries the
// canonical code, the yorn game type, seat 1 and both people's seats.
TEST_F(LoopbackTablesTest, TheServerTrimsAndUpperCasesTheCode) {
  ScriptedTableClient a(server_, "token-a");
  ScriptedTableClient b(server_, "token-b");
  ASSERT_TRUE(a.connect());
  ASSERT_TRUE(b.connect());
  ASSERT_TRUE(a.request(createMessage(GameType::yorn, std::nullopt, std::nullopt), "created"));
  const std::string typed = QStringLiteral("  %1 ").arg(QString::fromStdString(*a.inviteCode()).toLower()).toStdString();
  const auto joined = b.request(Json{{"type", "join"}, {"inviteCode", typed}}, "joined");
  ASSERT_TRUE(joined.has_value());
  EXPECT_EQ(joined->at("inviteCode"), *a.inviteCode());
  EXPECT_EQ(joined->at("gameType"), "yorn");
  EXPECT_EQ(joined->at("seat"), 1);
  EXPECT_EQ(joined->at("seats").size(), 2u);
}

// readActionRequest returns either an ActionRequest or an ActionRefusal. A well-formed refusal,
// unlike a malformed one, keeps the requestId, which matches the "rejected" answers to impossible
// moves above.
TEST_F(LoopbackTablesTest, ClientActionsAreReadStrictly) {
  using testing_server::ActionRefusal;
  using testing_server::ActionRequest;
  const auto read = [](const Json& message, GameType game) { return testing_server::readActionRequest(message, game); };
  const Json kavroTwo = playCardMessage(Card{Suit::h, 2}, "7", 3);
  ASSERT_TRUE(std::holds_alternative<ActionRequest>(read(kavroTwo, GameType::kavro)));
  EXPECT_EQ(std::get<ActionRequest>(read(kavroTwo, GameType::kavro)).requestId, "7");
  EXPECT_EQ(std::get<ActionRequest>(read(kavroTwo, GameType::kavro)).baseVersion, 3);
  // The six-player deck starts at 3: a 2 never reaches its engine.
  const auto yornTwo = read(kavroTwo, GameType::yorn);
  ASSERT_TRUE(std::holds_alternative<ActionRefusal>(yornTwo));
  EXPECT_FALSE(std::get<ActionRefusal>(yornTwo).malformed);
  EXPECT_EQ(std::get<ActionRefusal>(yornTwo).requestId, "7");
  // A cut index of 52 is accepted for kavro, but 49 is refused for yorn.
  EXPECT_TRUE(std::holds_alternative<ActionRequest>(read(cutDeckMessage(52, "1", 0), GameType::kavro)));
  EXPECT_TRUE(std::holds_alternative<ActionRefusal>(read(cutDeckMessage(49, "1", 0), GameType::yorn)));
  // A non-integer baseVersion makes the message malformed, not merely refused.
  EXPECT_TRUE(std::get<ActionRefusal>(read(Json{{"type", "pass_bid"}, {"requestId", "1"}, {"baseVersion", 1.5}},
                                           GameType::yorn))
                  .malformed);
}

// The registry binding on its own: a table of computer players plays to the
// end one automatic step at a time, and the handle goes with the object.
class RegistryMatchTest : public testing_support::RealEngineTest, public testing::WithParamInterface<GameType> {};

// Every seat is a computer player. Exactly one registry handle is live inside the block, and none
// once the match object is destroyed at its closing brace.
TEST_P(RegistryMatchTest, BotsPlayAWholeMatchAndTheHandleIsReleased) {
  const GameType game = GetParam();
  const int seats = game == GameType::yorn ? 6 : 4;
  {
    RegistryMatch match(game, std::vector<bool>(static_cast<std::size_t>(seats), true));
    EXPECT_EQ(RegistryMatch::liveCount(), 1);
    EXPECT_FALSE(match.creationEvents().empty());
    EXPECT_EQ(match.view(seats - 1).at("seat"), seats - 1);
    // Nobody but the acting seat has a default move; a move of the other game is refused.
    const int idle = (match.actingSeat().value_or(0) + 1) % seats;
    EXPECT_TRUE(match.takeDefault(idle).events.empty());
    // Each game gets an action from the other game, and the acting seat's attempt to play it
    // fails.
    const PlayerAction foreign = game == GameType::yorn ? PlayerAction{KavroAction{DeclareTrumpAction{Suit::h}}}
                                                        : PlayerAction{YornAction{PassBidAction{}}};
    EXPECT_FALSE(match.act(match.actingSeat().value_or(0), foreign).ok);
    int steps = 0;
    while (match.botStep().stepped && steps < 20000) ++steps;
    EXPECT_EQ(match.status(), MatchStatus::complete);
    EXPECT_TRUE(match.winner().has_value());
    EXPECT_FALSE(match.actingSeat().has_value());
    EXPECT_FALSE(match.botStep().stepped);
  }
  EXPECT_EQ(RegistryMatch::liveCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothGames, RegistryMatchTest, testing::Values(GameType::kavro, GameType::yorn),
                         [](const testing::TestParamInfo<GameType>& info) { return gameTypeToJson(info.param); });

// The one token rule: tokens given to the server, and live access tokens
// the accounts fake backend issued.
TEST(LoopbackTokenRule, AcceptsTheFakeBackendsLiveTokens) {
  // Signs in through the accounts rig to get a live access token. The server accepts both its own
  // listed tokens and, through setTokenSource, the backend's tokens.
  testing_support::AuthRig rig;
  ASSERT_TRUE(rig.signIn());
  const std::string access = rig.client->session()->accessToken.toStdString();
  LoopbackGameServer server(60000);
  server.addToken("listed", "user-9");
  server.setTokenSource(testing_server::backendTokenSource(rig.backend));
  EXPECT_EQ(server.userOfToken("listed"), "user-9");
  EXPECT_EQ(server.userOfToken(access), rig.backend.userOfAccessToken(QString::fromStdString(access))->toStdString());
  // Unknown and empty tokens map to no user.
  EXPECT_EQ(server.userOfToken("made-up"), std::nullopt);
  EXPECT_EQ(server.userOfToken(""), std::nullopt);
  // Advancing the rig's clock one second past the access lifetime expires the backend token for
  // the server too.
  rig.clock.seconds += rig.backend.accessLifetimeSeconds + 1;
  EXPECT_EQ(server.userOfToken(access), std::nullopt);
}

}  // namespace
}  // namespace zolv::online_loopback_tables_test
