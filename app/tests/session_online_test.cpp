// The online sessions over a stand-in match session controller: stream
// forwarding with the controller's buffer, handler identity, reactions,
// rosters and seat maps from the lobby seats, forwarded actions, disposal.

#include "testing/doubles/fake_match_session_controller.h"
#include "session/online_sessions.h"
#include "session/bot_avatar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zolv::session_online_test {
namespace {

using testing_support::FakeMatchSessionController;

// The view is fixed, so snapshots differ only by stateVersion; types() prints that number, e.g.
// "snapshot@7".
MatchViewPayload payloadAt(std::int64_t version) {
  MatchViewPayload payload;
  payload.view = Json{{"seat", 0}};
  payload.stateVersion = version;
  return payload;
}

// The event JSON carries only its "type" field, which types() reads back; stepEnd defaults to
// true.
StreamEvent eventAt(const std::string& type, std::int64_t version, bool stepEnd = true) {
  return StreamEvent{Json{{"type", type}}, stepEnd, payloadAt(version), false};
}

// The username comes from the userId: "id-a" gives "u_id-a", and an empty userId gives an empty
// username. muted defaults to true.
LobbySeat seat(int number, std::string name, bool isBot, std::optional<std::string> avatarId = std::nullopt,
               std::string userId = "", bool muted = true) {
  LobbySeat s;
  s.seat = number;
  s.displayName = std::move(name);
  s.isBot = isBot;
  s.avatarId = std::move(avatarId);
  s.userId = std::move(userId);
  s.username = s.userId.empty() ? "" : "u_" + s.userId;
  s.muted = muted;
  return s;
}

// Turns messages into comparable strings: a snapshot becomes "snapshot@<version>", and an event
// becomes its "type" field, or "?" when that field is missing.
std::vector<std::string> types(const std::vector<StreamMessage>& messages) {
  std::vector<std::string> out;
  for (const StreamMessage& message : messages) {
    if (std::holds_alternative<StreamSnapshot>(message)) {
      out.push_back("snapshot@" + std::to_string(std::get<StreamSnapshot>(message).payload.stateVersion));
    } else {
      out.push_back(std::get<StreamEvent>(message).event.value("type", "?"));
    }
  }
  return out;
}

// Each test gets a fresh controller. Sessions hold it by reference and are declared inside the
// test bodies, so they are destroyed before it.
class OnlineSessionTest : public ::testing::Test {
 protected:
  FakeMatchSessionController controller;
};

TEST_F(OnlineSessionTest, BufferedStreamArrivesBeforeSetStreamHandlerReturns) {
  // Four messages are buffered in the controller before any session exists.
  controller.serverSnapshot(payloadAt(7));
  controller.serverEvent(eventAt("a", 8));
  controller.serverEvent(eventAt("b", 9));
  controller.serverEvent(eventAt("c", 10));
  OnlineKavroSession session(controller, std::string("INV1"), "match-1", 0);
  EXPECT_EQ(controller.installs, 0);  // nothing installed by the constructor

  std::vector<StreamMessage> received;
  // The buffered messages are replayed synchronously inside this call, in arrival order with the
  // snapshot first, so received is already full when the call returns.
  const auto detach = session.setStreamHandler([&](const StreamMessage& m) { received.push_back(m); });
  EXPECT_EQ(types(received), (std::vector<std::string>{"snapshot@7", "a", "b", "c"}));

  // A live event after the handler is set is forwarded at once, taking the count from 4 to 5.
  controller.serverEvent(eventAt("d", 11));
  EXPECT_EQ(received.size(), 5u);
  detach();
}

TEST_F(OnlineSessionTest, MessagesWithoutHandlerOrAfterDisposeAreDropped) {
  OnlineYornSession session(controller, std::nullopt, "match-2", 3);
  std::vector<StreamMessage> received;
  const auto detach = session.setStreamHandler([&](const StreamMessage& m) { received.push_back(m); });
  detach();
  // The session's record stays installed but has no handler to forward to.
  EXPECT_TRUE(controller.hasStreamHandler());
  // The event reaches the session's record, which has no handler and drops it.
  controller.serverEvent(eventAt("dropped", 1));
  EXPECT_TRUE(received.empty());

  // The returned detach is discarded here; dispose is what removes the session's record from the
  // controller.
  session.setStreamHandler([&](const StreamMessage& m) { received.push_back(m); });
  session.dispose();
  EXPECT_FALSE(controller.hasStreamHandler());
  controller.serverEvent(eventAt("after dispose", 2));
  EXPECT_TRUE(received.empty());
}

// Each detach is tied to the handler it came with, so calling an older one leaves the current
// handler in place.
TEST_F(OnlineSessionTest, StaleDetachLeavesTheNewerHandler) {
  OnlineKavroSession session(controller, std::string("INV"), "m", 0);
  std::vector<std::string> first;
  std::vector<std::string> second;
  const auto detachFirst = session.setStreamHandler([&](const StreamMessage&) { first.push_back("x"); });
  const auto detachSecond = session.setStreamHandler([&](const StreamMessage&) { second.push_back("x"); });
  detachFirst();
  controller.serverEvent(eventAt("e", 1));
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second.size(), 1u);
  // Detaching the current handler stops delivery, so second stays at 1 after "f".
  detachSecond();
  controller.serverEvent(eventAt("f", 2));
  EXPECT_EQ(second.size(), 1u);
}

TEST_F(OnlineSessionTest, DetachAfterDisposeInstallsNothing) {
  auto session = std::make_unique<OnlineKavroSession>(controller, std::string("INV"), "m", 0);
  const auto detach = session->setStreamHandler([](const StreamMessage&) {});
  session->dispose();
  // The install count is saved so the test can show that a detach called after dispose installs
  // nothing new.
  const int installs = controller.installs;
  detach();
  EXPECT_EQ(controller.installs, installs);
  EXPECT_FALSE(controller.hasStreamHandler());
  // Neither does a detach that outlives its session.
  const auto late = [&] {
    // The session is destroyed when the lambda returns, so the detach it hands back outlives it.
    auto other = std::make_unique<OnlineKavroSession>(controller, std::string("INV"), "m", 0);
    return other->setStreamHandler([](const StreamMessage&) {});
  }();
  late();
  EXPECT_FALSE(controller.hasStreamHandler());
}

TEST_F(OnlineSessionTest, ReactionsReachTheirCallbacksUntilDetached) {
  // The local seat is 1; the reactions below come from seats 2 to 4, so each message shows which
  // seat sent it.
  OnlineKavroSession session(controller, std::string("INV"), "m", 1);
  std::vector<std::string> seen;
  ReactionHandlers handlers;
  handlers.onEmote = [&](int s, const std::string& code) { seen.push_back("emote " + std::to_string(s) + code); };
  handlers.onSticker = [&](int s, const std::string& code) { seen.push_back("sticker " + std::to_string(s) + code); };
  handlers.onSeatKicked = [&](int s, const std::string& reason) {
    seen.push_back("kicked " + std::to_string(s) + reason);
  };
  // The stream handler is set first to show that the stream and the reactions are installed and
  // removed separately.
  const auto detachStream = session.setStreamHandler([](const StreamMessage&) {});
  const auto detachReactions = session.setReactionHandler(handlers);
  controller.serverEmote(2, "wave");
  controller.serverSticker(3, "cat");
  controller.serverSeatKicked(4, "idle");
  // Each server reaction reaches its own callback with the seat number and code, in the order
  // sent.
  EXPECT_EQ(seen, (std::vector<std::string>{"emote 2wave", "sticker 3cat", "kicked 4idle"}));

  // Detaching the stream keeps the reactions installed.
  detachStream();
  // The emote still arrives after the stream is detached, so seen grows to 4.
  controller.serverEmote(2, "again");
  EXPECT_EQ(seen.size(), 4u);
  detachReactions();
  EXPECT_FALSE(controller.hasEmoteHandler());
  controller.serverEmote(2, "gone");
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(OnlineSessionTest, LocalSeatMarkedAsBotIsStillHuman) {
  // Seat 2 is the local seat, flagged as a bot in the lobby, with a user id and its own avatar
  // "robot".
  controller.setSeats({seat(0, "Ann", false, std::string("female_2"), "u0"),
                       seat(1, "Ren", true, std::string("male_3")), seat(2, "Me", true, std::string("robot"), "u2"),
                       seat(3, "Kai", true)});
  OnlineKavroSession session(controller, std::string("ABCD"), "m", 2);
  const std::vector<PlayerInfo> players = session.players();
  ASSERT_EQ(players.size(), 4u);
  // PlayerInfo lists seat, name, isBot and avatarId; the local seat comes back as a person and
  // keeps its lobby avatar.
  EXPECT_EQ(players[2], (PlayerInfo{2, "Me", false, std::string("robot")}));
  EXPECT_EQ(players[0], (PlayerInfo{0, "Ann", false, std::string("female_2")}));
  EXPECT_TRUE(players[1].isBot);
  EXPECT_TRUE(players[3].isBot);

  // The bots' faces follow the shared assignment: the local seat is no bot,
  // the people's avatars are taken, and the invite code seeds the draw.
  const auto expected = assignBotAvatarsForMatch({{"Ren", 1}, {"Kai", 3}}, {"female_2"}, "ABCD");
  EXPECT_EQ(players[1].avatarId, expected.at(1));
  EXPECT_EQ(players[3].avatarId, expected.at(3));
}

TEST_F(OnlineSessionTest, SameLobbyAndInviteGiveSameBotAvatars) {
  controller.setSeats({seat(0, "Ann", false, std::string("neutral_3")), seat(1, "Ren", true), seat(2, "Kai", true),
                       seat(3, "Dara", true), seat(4, "Sasha", true), seat(5, "Zed", false)});
  OnlineYornSession a(controller, std::string("LOBBY1"), "m1", 0);
  // Session b sits at seat 5 under another match id; with the same invite code its bots match
  // those of session a.
  OnlineYornSession b(controller, std::string("LOBBY1"), "m2", 5);
  EXPECT_EQ(a.players()[1].avatarId, b.players()[1].avatarId);
  EXPECT_EQ(a.players()[4].avatarId, b.players()[4].avatarId);

  // Without an invite code the match id seeds the draw.
  OnlineYornSession c(controller, std::nullopt, "match-77", 0);
  const auto expected =
      assignBotAvatarsForMatch({{"Ren", 1}, {"Kai", 2}, {"Dara", 3}, {"Sasha", 4}}, {"neutral_3"}, "match-77");
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(c.players()[static_cast<std::size_t>(s)].avatarId, expected.at(s));
}

// A person leaves and a bot takes the seat: every other seat keeps its face,
// and the newcomer shows one no other seat shows.
TEST_F(OnlineSessionTest, FacesStayWithTheirSeatsWhenABotTakesOne) {
  // Two people with avatars and four bots without.
  const std::vector<LobbySeat> before = {seat(0, "Ann", false, std::string("male_1"), "u0"),
                                         seat(1, "Ben", false, std::string("female_1"), "u1"),
                                         seat(2, "Aiko", true), seat(3, "Leila", true), seat(4, "Fatima", true),
                                         seat(5, "Zara", true)};
  controller.setSeats(before);
  OnlineYornSession session(controller, std::string("FACES1"), "m", 0);
  const std::vector<PlayerInfo> first = session.players();
  std::vector<LobbySeat> after = before;
  // Ben at seat 1 leaves and the bot Ingrid, with no avatar, takes his seat.
  after[1] = seat(1, "Ingrid", true);
  controller.setSeats(after);
  const std::vector<PlayerInfo> second = session.players();
  ASSERT_EQ(second.size(), 6u);
  for (std::size_t s : {0u, 2u, 3u, 4u, 5u}) EXPECT_EQ(second[s].avatarId, first[s].avatarId) << "seat " << s;
  ASSERT_TRUE(second[1].avatarId.has_value());
  // The newcomer's avatar differs from that of every other seat.
  for (std::size_t s : {0u, 2u, 3u, 4u, 5u}) EXPECT_NE(second[s].avatarId, second[1].avatarId) << "seat " << s;
  // A further players() call returns the same avatar, so the choice is not drawn again on each
  // call.
  EXPECT_EQ(session.players()[1].avatarId, second[1].avatarId);  // and it stays
}

TEST_F(OnlineSessionTest, SeatMapsListPeopleOnly) {
  // Seat 1 is a bot with a non-empty userId "b", so it is left out because it is a bot, not
  // because the id is empty.
  controller.setSeats({seat(0, "Ann", false, std::nullopt, "id-a", false), seat(1, "Bot", true, std::nullopt, "b"),
                       seat(2, "Cy", false, std::nullopt, "id-c", true), seat(3, "Bot", true)});
  OnlineKavroSession session(controller, std::nullopt, "m", 0);
  EXPECT_EQ(session.seatUserIds(), (std::map<int, std::string>{{0, "id-a"}, {2, "id-c"}}));
  EXPECT_EQ(session.seatUsernames(), (std::map<int, std::string>{{0, "u_id-a"}, {2, "u_id-c"}}));
  // Ann is not muted and Cy is; each map lists only seats 0 and 2.
  EXPECT_EQ(session.seatMuted(), (std::map<int, bool>{{0, false}, {2, true}}));
}

TEST_F(OnlineSessionTest, ActionsAreForwardedUnchecked) {
  // Both sessions share one controller, so the strings returned by act() count 1 to 9 across the
  // two of them rather than per session.
  OnlineKavroSession kavro(controller, std::nullopt, "m", 1);
  EXPECT_EQ(kavro.act(PlayCardAction{Card{Suit::h, 14}}), "1");
  EXPECT_EQ(kavro.act(CutDeckAction{12}), "2");
  EXPECT_EQ(kavro.act(DeclareTrumpAction{Suit::c}), "3");
  EXPECT_EQ(kavro.act(DeferTrumpAction{12}), "4");  // the server, not the session, refuses it
  OnlineYornSession yorn(controller, std::nullopt, "m", 1);
  EXPECT_EQ(yorn.act(PlaceBidAction{3}), "5");
  EXPECT_EQ(yorn.act(PassBidAction{}), "6");
  EXPECT_EQ(yorn.act(DeclareKavroAction{Suit::d}), "7");
  EXPECT_EQ(yorn.act(PlayCardAction{Card{Suit::s, 3}}), "8");
  EXPECT_EQ(yorn.act(CutDeckAction{0}), "9");
  // The controller recorded the nine sends in order, so index 3 is the DeferTrump and index 6 the
  // DeclareKavro.
  ASSERT_EQ(controller.sent.size(), 9u);
  EXPECT_EQ(controller.sent[0]["type"], "play_card");
  // A card is sent as an object with an uppercase suit letter and a numeric rank.
  EXPECT_EQ(controller.sent[0]["card"], (Json{{"suit", "H"}, {"rank", 14}}));
  // DeferTrumpAction{12} is sent with its number under "position".
  EXPECT_EQ(controller.sent[3]["position"], 12);
  EXPECT_EQ(controller.sent[4]["amount"], 3);
  EXPECT_EQ(controller.sent[6]["suit"], "D");
}

TEST_F(OnlineSessionTest, RetryLeaveAndRestart) {
  OnlineKavroSession session(controller, std::nullopt, "m", 0);
  std::vector<StreamMessage> received;
  session.setStreamHandler([&](const StreamMessage& m) { received.push_back(m); });
  // restart emits no stream message and sends nothing to the controller.
  session.restart();
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(controller.sent.empty());
  session.retryConnection();
  EXPECT_EQ(controller.retries, 1);
  QFuture<void> left = session.leaveMatch();
  // The future from leaveMatch is already finished when returned, and the controller records one
  // quit.
  EXPECT_TRUE(left.isFinished());
  EXPECT_EQ(controller.quits, 1);
  // Disposal neither quits nor touches the connection.
  session.dispose();
  EXPECT_EQ(controller.quits, 1);
  EXPECT_EQ(controller.retries, 1);
}

TEST_F(OnlineSessionTest, ControllerChangesReachListenersUntilDisposed) {
  OnlineYornSession session(controller, std::nullopt, "m", 0);
  int notified = 0;
  // changed is emitted once for each seat update from the controller, and no longer after dispose.
  QObject::connect(&session, &GameSession::changed, [&] { ++notified; });
  controller.setSeats({seat(0, "Ann", false)});
  EXPECT_EQ(notified, 1);
  session.dispose();
  controller.setSeats({seat(0, "Bea", false)});
  EXPECT_EQ(notified, 1);
}

TEST_F(OnlineSessionTest, HandlerReplacedFromInsideDelivery) {
  // One snapshot and one event are buffered, so the first handler runs during the replay inside
  // setStreamHandler.
  controller.serverSnapshot(payloadAt(1));
  controller.serverEvent(eventAt("a", 2));
  OnlineKavroSession session(controller, std::nullopt, "m", 0);
  std::vector<std::string> log;
  session.setStreamHandler([&](const StreamMessage&) {
    log.push_back("first");
    // Replacing the handler while it runs must not destroy the running one.
    session.setStreamHandler([&](const StreamMessage&) { log.push_back("second"); });
  });
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "first");
  // A live event after the replacement reaches the handler installed from inside the first one.
  controller.serverEvent(eventAt("z", 3));
  EXPECT_EQ(log.back(), "second");
}

}  // namespace
}  // namespace zolv::session_online_test
