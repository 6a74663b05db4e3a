// The offline six-player session against the real engine: version 0 at the
// start, the cutter, the human's bidding turn and a refused bid, the kavro
// ask of a human bidder, the event filter and whole matches at every level.

#include "engine/yorn/round.h"
#include "engine_test_support.h"
#include "session/offline_yorn_session.h"
#include "session_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zolv::session_offline_yorn_test {
namespace {

using testing_support::eventOf;
using testing_support::isSnapshot;
using testing_support::NotificationCounter;
using testing_support::snapshotOf;
using testing_support::StreamRecorder;
using testing_support::typeOf;

// The cutter is the first seat in the bid order, or the dealer while there is no order yet; for a
// bid order starting 3, 4, the cutter is seat 3.
int cutterOf(const yorn::RoundState& round) {
  return round.bidOrder.empty() ? round.dealerSeat : round.bidOrder.front();
}

// Returns the suit of the trick's first card, or none for an empty trick, in which case any card
// may be played.
std::optional<Suit> leadOf(const CurrentTrick& trick) {
  if (trick.plays.empty()) return std::nullopt;
  return trick.plays.front().card.suit;
}

class OfflineYornSessionTest : public testing_support::RealEngineTest {
 protected:
  // Draws new level-2 matches, at most 400 of them, until the freshly dealt round satisfies
  // `wanted`; the bots have not run yet because no handler is attached.
  static std::unique_ptr<OfflineYornSession> sessionWhere(const std::function<bool(const yorn::RoundState&)>& wanted) {
    for (int attempt = 0; attempt < 400; ++attempt) {
      auto session = std::make_unique<OfflineYornSession>(2, std::nullopt, std::nullopt);
      if (wanted(session->match().round)) return session;
    }
    ADD_FAILURE() << "no match with the wanted first hand in 400 draws";
    return nullptr;
  }

  // One move of the local player by the script: cut 0, `bid` (or pass), the
  // suit of the first card as kavro, the first legal card.
  static void move(OfflineYornSession& session, const std::function<void()>& bid) {
    const yorn::RoundState& round = session.match().round;
    switch (round.phase) {
      case yorn::RoundPhase::awaitingCut: session.act(CutDeckAction{0}); return;
      // The caller decides what to bid: the kavro-ask test bids high, while the level test always
      // passes.
      case yorn::RoundPhase::bidding: bid(); return;
      case yorn::RoundPhase::playing:
        // Whenever a kavro ask is pending and the script moves, the suit of the first card in the
        // local hand is declared.
        if (round.pendingKavroSeat) {
          session.act(DeclareKavroAction{round.hands.at(0).front().suit});
        } else {
          session.act(PlayCardAction{yorn::legalMoves(round.hands.at(0), leadOf(round.currentTrick)).front()});
        }
        return;
      // Any other phase means the script was asked to move at a decision it cannot make.
      default: FAIL() << "the local player waits in phase " << yorn::roundPhaseToJson(round.phase);
    }
  }
};

TEST_F(OfflineYornSessionTest, FirstSnapshotHasVersionZero) {
  OfflineYornSession session(2, std::nullopt, std::nullopt);
  // Unlike the four-player session, whose creation events already raise the version above 0,
  // creating this session leaves it at 0.
  EXPECT_EQ(session.stateVersion(), 0);
  StreamRecorder recorder;
  session.setStreamHandler(recorder.handler());
  ASSERT_FALSE(recorder.messages.empty());
  ASSERT_TRUE(isSnapshot(recorder.messages.front()));
  EXPECT_EQ(snapshotOf(recorder.messages.front()).payload.stateVersion, 0);
  recorder.audit.finish();
  EXPECT_TRUE(recorder.audit.clean()) << recorder.audit.problems().front();
}

TEST_F(OfflineYornSessionTest, LocalCutterGetsTheTurnAndCuts) {
  auto session = sessionWhere([](const yorn::RoundState& round) { return cutterOf(round) == 0; });
  ASSERT_TRUE(session);
  StreamRecorder recorder;
  session->setStreamHandler(recorder.handler());
  // A local cutter gets one snapshot whose turn is already seat 0, because no bot moves first.
  ASSERT_EQ(recorder.messages.size(), 1u);
  ASSERT_TRUE(snapshotOf(recorder.messages.front()).payload.turn);
  EXPECT_EQ(snapshotOf(recorder.messages.front()).payload.turn->seat, 0);
  recorder.clear();
  session->act(CutDeckAction{0});
  ASSERT_FALSE(recorder.messages.empty());
  EXPECT_EQ(typeOf(recorder.messages.front()), "deck_cut");
  EXPECT_NE(session->match().round.phase, yorn::RoundPhase::awaitingCut);
}

TEST_F(OfflineYornSessionTest, BotCutterIgnoresTheLocalCut) {
  auto session = sessionWhere([](const yorn::RoundState& round) { return cutterOf(round) != 0; });
  ASSERT_TRUE(session);
  const yorn::MatchState before = session->match();
  // Before a handler is attached, no turn is open, so the local cut is ignored and the state stays
  // equal.
  session->act(CutDeckAction{0});
  EXPECT_EQ(session->match(), before);
  StreamRecorder recorder;
  session->setStreamHandler(recorder.handler());
  ASSERT_GE(recorder.messages.size(), 2u);
  EXPECT_EQ(typeOf(recorder.messages[1]), "deck_cut");
  // After attaching, the bot cut is the first event, and it names the cutter taken from the
  // original round.
  EXPECT_EQ(eventOf(recorder.messages[1]).event["seat"], cutterOf(before.round));
}

TEST_F(OfflineYornSessionTest, BidBelowTheMinimumIsRejected) {
  OfflineYornSession session(2, std::nullopt, std::nullopt);
  StreamRecorder recorder;
  NotificationCounter notified(session);
  session.setStreamHandler(recorder.handler());
  // Each local cut lets the bots run on; the loop assumes the local player is asked only to cut
  // until bidding comes round to seat 0, and 200 bounds the attempts.
  for (int actions = 0; actions < 200 && session.match().round.phase != yorn::RoundPhase::bidding; ++actions) {
    ASSERT_EQ(session.match().round.phase, yorn::RoundPhase::awaitingCut);
    session.act(CutDeckAction{0});
  }
  ASSERT_EQ(session.match().round.phase, yorn::RoundPhase::bidding);
  ASSERT_EQ(session.match().round.bidTurnSeat, 0);
  const std::int64_t version = session.stateVersion();
  recorder.clear();

  // One below the minimum is the smallest amount that must be refused.
  session.act(PlaceBidAction{session.match().round.bidMinimum - 1});
  ASSERT_TRUE(session.lastRejection());
  EXPECT_EQ(session.lastRejection()->requestId, "1");
  EXPECT_EQ(session.lastRejection()->reason, "illegal");
  // value_or("") turns a missing error into an empty string, so this check fails both when the
  // error is absent and when it is empty.
  EXPECT_FALSE(session.lastRejection()->error.value_or("").empty());
  EXPECT_EQ(notified.count, 1);
  // As in the four-player session, a refused action leaves the version unchanged.
  EXPECT_EQ(session.stateVersion(), version);
  ASSERT_FALSE(recorder.messages.empty());
  EXPECT_TRUE(isSnapshot(recorder.messages.front()));

  // Out of turn or in the wrong phase, the other actions do nothing.
  recorder.clear();
  session.act(DeclareKavroAction{Suit::s});
  session.act(PlayCardAction{session.match().round.hands.at(0).front()});
  session.act(CutDeckAction{0});
  // While it is seat 0's turn to bid, a kavro declaration, a card and a cut are ignored without
  // any message.
  EXPECT_TRUE(recorder.messages.empty());

  // The pass is accepted: it clears the rejection and its first event is bid_passed.
  session.act(PassBidAction{});
  EXPECT_FALSE(session.lastRejection());
  EXPECT_EQ(typeOf(recorder.messages.front()), "bid_passed");
  recorder.audit.finish();
  EXPECT_TRUE(recorder.audit.clean()) << recorder.audit.problems().front();
}

TEST_F(OfflineYornSessionTest, KavroAskOfAHumanBidder) {
  // The local player bids the most there is and plays on until a seat that
  // cannot follow asks it for the kavro.
  OfflineYornSession session(2, std::nullopt, std::nullopt);
  StreamRecorder recorder;
  session.setStreamHandler(recorder.handler());
  const auto bidHigh = [&] {
    const yorn::RoundState& round = session.match().round;
    // Once someone already holds a bid of 8 or more, the local player can only pass.
    if (round.highestBid && round.highestBid->amount >= 8) {
      session.act(PassBidAction{});
    } else {
      session.act(PlaceBidAction{8});
    }
  };
  bool asked = false;
  // At most 5000 local actions, spread over as many matches as needed, are allowed to reach an
  // ask.
  for (int actions = 0; actions < 5000 && !asked; ++actions) {
    if (session.match().status == MatchStatus::complete) {
      // A match can end before the ask comes; the next one counts its
      // versions and turns from the start again.
      recorder.audit.restart();
      session.restart();
    }
    const yorn::RoundState& round = session.match().round;
    // The loop stops before moving, while the ask is open and seat 0 is the bidder; move would
    // otherwise answer the ask with the script's suit.
    if (round.phase == yorn::RoundPhase::playing && round.pendingKavroSeat && round.bidderSeat == 0) {
      asked = true;
      break;
    }
    move(session, bidHigh);
    // The error text is printed for any refusal, which would mean the script chose an illegal
    // move.
    ASSERT_FALSE(session.lastRejection()) << *session.lastRejection()->error;
  }
  ASSERT_TRUE(asked) << "no kavro ask reached the local bidder";

  const MatchViewPayload& payload = recorder.latestPayload();
  ASSERT_TRUE(payload.turn);
  EXPECT_EQ(payload.turn->seat, 0);
  // The view exposes the asking seat as an integer while the ask is open.
  EXPECT_TRUE(payload.view["pendingKavroSeat"].is_number_integer());

  const yorn::MatchState before = session.match();
  recorder.clear();
  session.act(PlayCardAction{before.round.hands.at(0).front()});
  EXPECT_TRUE(recorder.messages.empty());
  // While the ask is open, playing a card is ignored and the state stays equal.
  EXPECT_EQ(session.match(), before);

  session.act(DeclareKavroAction{Suit::h});
  ASSERT_FALSE(recorder.messages.empty());
  const Json& declared = eventOf(recorder.messages.front()).event;
  EXPECT_EQ(declared["type"], "kavro_declared");
  // The declared suit appears in the event as the string "H", and the event records seat 0 as the
  // bidder.
  EXPECT_EQ(declared["suit"], "H");
  EXPECT_EQ(declared["bidderSeat"], 0);
  EXPECT_GT(recorder.messages.size(), 1u);  // the bots continued
  recorder.audit.finish();
  EXPECT_TRUE(recorder.audit.clean()) << recorder.audit.problems().front();
}

TEST_F(OfflineYornSessionTest, OnlyObjectEventsReachTheStream) {
  const Json events = Json::parse(R"([{"type":"a"}, 3, "text", null, [1], {"type":"b"}])");
  // eventMaps keeps only the object elements, in their original order, and drops numbers, strings,
  // null and arrays.
  const std::vector<Json> maps = OfflineYornSession::eventMaps(events);
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0]["type"], "a");
  EXPECT_EQ(maps[1]["type"], "b");
  // A lone object rather than an array yields no events.
  EXPECT_TRUE(OfflineYornSession::eventMaps(Json::object()).empty());
}

TEST_F(OfflineYornSessionTest, DefaultRosterAndDispose) {
  const std::vector<PlayerInfo> roster = defaultOfflineYornPlayers(std::nullopt, std::nullopt);
  ASSERT_EQ(roster.size(), 6u);
  // Seat 0 is the local human "Player" without an avatar; seats 1 to 5 are bots, each with an
  // avatar.
  EXPECT_EQ(roster[0], (PlayerInfo{0, "Player", false, std::nullopt}));
  for (int seat = 1; seat <= 5; ++seat) {
    EXPECT_TRUE(roster[static_cast<std::size_t>(seat)].isBot);
    EXPECT_TRUE(roster[static_cast<std::size_t>(seat)].avatarId.has_value());
  }

  auto session = sessionWhere([](const yorn::RoundState& round) { return cutterOf(round) != 0; });
  ASSERT_TRUE(session);
  std::vector<StreamMessage> received;
  session->setStreamHandler([&](const StreamMessage& message) {
    received.push_back(message);
    // The snapshot passes through; the first event, the bot's cut, disposes the session.
    if (!isSnapshot(message)) session->dispose();
  });
  ASSERT_EQ(received.size(), 2u);
  // The cut was applied and the round moved on to bidding, but no bot bid was made after the
  // dispose.
  EXPECT_EQ(session->match().round.phase, yorn::RoundPhase::bidding);
}

class OfflineYornLevelTest : public OfflineYornSessionTest, public ::testing::WithParamInterface<int> {};

TEST_P(OfflineYornLevelTest, WholeMatchWithACleanStream) {
  const int level = GetParam();
  if (level == 3) ZOLV_SKIP_WITHOUT_EXPORT("yorn_choose_card_level3_json");
  OfflineYornSession session(level, std::nullopt, std::nullopt);
  StreamRecorder recorder;
  session.setStreamHandler(recorder.handler());
  // Up to 10000 local actions are allowed; the local player always passes, leaving the bids to the
  // bots.
  for (int actions = 0; actions < 10000 && session.match().status != MatchStatus::complete; ++actions) {
    move(session, [&] { session.act(PassBidAction{}); });
    ASSERT_TRUE(recorder.audit.clean()) << recorder.audit.problems().front();
  }
  recorder.audit.finish();
  ASSERT_TRUE(recorder.audit.clean()) << recorder.audit.problems().front();
  const MatchViewPayload& last = recorder.latestPayload();
  EXPECT_EQ(last.status, MatchStatus::complete);
  ASSERT_TRUE(last.winner);
  EXPECT_FALSE(last.turn);
  // The final payload shows no turn and a version that matches the session's.
  EXPECT_EQ(last.stateVersion, session.stateVersion());

  recorder.clear();
  session.act(PassBidAction{});
  // A pass in a finished match is dropped without any message.
  EXPECT_TRUE(recorder.messages.empty());

  // A restart begins a new match whose stream counts from the start again:
  // its snapshot has version 0 and its first turn id 1.
  recorder.audit.restart();
  session.restart();
  ASSERT_FALSE(recorder.messages.empty());
  ASSERT_TRUE(isSnapshot(recorder.messages.front()));
  EXPECT_EQ(snapshotOf(recorder.messages.front()).payload.stateVersion, 0);
  EXPECT_EQ(session.match().status, MatchStatus::inProgress);
  // The audit's turn id restarts at 1 for the new match.
  EXPECT_EQ(recorder.audit.lastTurnId(), 1);
  recorder.audit.finish();
  EXPECT_TRUE(recorder.audit.clean()) << recorder.audit.problems().front();
}

// The level test runs at levels 1, 2, 3 and 0.
INSTANTIATE_TEST_SUITE_P(Levels, OfflineYornLevelTest, ::testing::Values(1, 2, 3, 0));

}  // namespace
}  // namespace zolv::session_offline_yorn_test
