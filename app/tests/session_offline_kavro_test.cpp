// The offline four-player session against the real engine: the first
// attachment with a bot or a human hakem, steps and versions, turns, refused
// actions, ignored actions, restart, disposal inside a handler, resumed
// matches, the roster and whole matches at every bot level.

#include "engine/round.h"
#include "engine_test_support.h"
#include "session/offline_kavro_session.h"
#include "session_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zolv::session_offline_kavro_test {
namespace {

using testing_support::eventOf;
using testing_support::isSnapshot;
using testing_support::NotificationCounter;
using testing_support::snapshotOf;
using testing_support::StreamRecorder;
using testing_support::typeOf;

class OfflineKavroSessionTest : public testing_support::RealEngineTest {
 protected:
  // A new match whose first hakem satisfies `wanted` (the first dealer is
  // random, so new matches are drawn until one fits).
  static std::unique_ptr<OfflineKavroSession> sessionWhere(const std::function<bool(int hakem)>& wanted,
                                                           int level = 2) {
    for (int attempt = 0; attempt < 400; ++attempt) {
      // Each construction deals a new match at the given AI level; the two nullopts leave seat 0
      // without an avatar id or name, which gives the default "Player" seen in the roster test.
      auto session = std::make_unique<OfflineKavroSession>(level, std::nullopt, std::nullopt);
      // The hakem is read straight after construction, before any stream handler is set, so no bot
      // has acted yet and the deal is exactly as created.
      if (wanted(session->match().round.hakemSeat)) return session;
    }
    // ADD_FAILURE does not stop the test, so the null return makes every caller guard with
    // ASSERT_TRUE(session).
    ADD_FAILURE() << "no match with the wanted hakem in 400 draws";
    return nullptr;
  }
  // With a bot as hakem, attaching a handler makes the bots cut and declare trump before the local
  // player gets a turn.
  static std::unique_ptr<OfflineKavroSession> botHakem() {
    return sessionWhere([](int hakem) { return hakem != 0; });
  }
  // With seat 0 as hakem, the session waits at once for the local cut, so attaching runs no bots.
  static std::unique_ptr<OfflineKavroSession> humanHakem() {
    return sessionWhere([](int hakem) { return hakem == 0; });
  }

  // A card the rules refuse for the local player now.
  static Card refusedCard(const OfflineKavroSession& session) {
    // Seat 0 is the local player throughout, and its hand is read from the engine state rather
    // than from the view.
    const std::vector<Card>& hand = session.match().round.hands.at(0);
    for (Suit suit : kAllSuits) {
      // Suits and ranks 2 to 14 are scanned in order, and the first card not held is returned; a
      // card absent from the hand cannot be played, so the engine refuses it as "illegal".
      for (int rank = 2; rank <= 14; ++rank) {
        const Card card{suit, rank};
        if (std::find(hand.begin(), hand.end(), card) == hand.end()) return card;
      }
    }
    // Reached only if every scanned card were in the hand.
    return Card{};
  }

  // Plays the local player's moves by a fixed script (cut 0, the suit of the
  // first card, the first legal card) until the match ends.
  static void playOut(OfflineKavroSession& session, StreamRecorder& recorder) {
    // Each pass makes one local action; act runs the bots on to the next local decision, so 5000
    // bounds the local moves of a whole match and a stuck match ends in the failure below.
    for (int actions = 0; actions < 5000; ++actions) {
      const MatchState& match = session.match();
      if (match.status == MatchStatus::complete) return;
      const RoundState& round = match.round;
      switch (round.phase) {
        // A cut of 0 is accepted here, while a cut of 1000 is refused in the restart test.
        case RoundPhase::awaitingCut: session.act(CutDeckAction{0}); break;
        case RoundPhase::awaitingTrump: session.act(DeclareTrumpAction{round.hands.at(0).front().suit}); break;
        case RoundPhase::playing: {
          std::optional<Suit> lead;
          // With an empty trick there is no lead, so legalMoves allows any card in the hand;
          // otherwise the suit of the trick's first card must be followed when possible.
          if (!round.currentTrick.plays.empty()) lead = round.currentTrick.plays.front().card.suit;
          session.act(PlayCardAction{legalMoves(round.hands.at(0), lead).front()});
          break;
        }
        // Any other phase means the session stopped at a decision the script cannot make; FAIL
        // also returns from playOut.
        default: FAIL() << "the local player waits in phase " << roundPhaseToJson(round.phase);
      }
      // The stream is checked after every action, so a broken message sequence is caught at the
      // action that caused it.
      ASSERT_TRUE(recorder.audit.clean()) << recorder.audit.problems().front();
    }
    FAIL() << "the match did not end";
  }
};

TEST_F(OfflineKavroSessionTest, BotHakemRunsTheBotsUpToTheFirstHumanTurn) {
  auto session = botHakem();
  ASSERT_TRUE(session);
  const std::int64_t startVersion = session->stateVersion();
  EXPECT_GT(startVersion, 0);  // the creation events count but are not shown
  StreamRecorder recorder;
  // setStreamHandler runs the bots synchronously, so every message up to the first human turn is
  // recorded by the time it returns.
  session->setStreamHandler(recorder.handler());

  const auto& messages = recorder.messages;
  // At least a snapshot, the bot hakem's deck_cut, a trump declaration and the closing
  // turn_started.
  ASSERT_GE(messages.size(), 4u);
  ASSERT_TRUE(isSnapshot(messages.front()));
  // The snapshot has no turn because a bot moves next, not the local player.
  EXPECT_FALSE(snapshotOf(messages.front()).payload.turn.has_value());
  EXPECT_EQ(snapshotOf(messages.front()).payload.stateVersion, startVersion);
  EXPECT_EQ(typeOf(messages[1]), "deck_cut");

  const StreamEvent& last = eventOf(messages.back());
  // Although the bots have acted, the first local turn has id 1, since bot moves open no numbered
  // turns; the offline turn has no ready deadline.
  EXPECT_EQ(last.event, (Json{{"type", "turn_started"}, {"seat", 0}, {"turnId", 1}, {"readyExpiresAt", 0}}));
  EXPECT_TRUE(last.stepEnd);
  ASSERT_TRUE(last.payload.turn);
  // The turn goes straight to awaitingMove: offline play skips the awaitingReady step that the
  // online client answers.
  EXPECT_EQ(*last.payload.turn, (TurnInfo{1, 0, TurnPhase::awaitingMove, 0, 0}));
  // Everything between the snapshot and the last message must be a plain event, and none of them
  // may announce a turn.
  for (std::size_t i = 1; i + 1 < messages.size(); ++i) {
    ASSERT_FALSE(isSnapshot(messages[i]));
    EXPECT_NE(typeOf(messages[i]), "turn_started");
  }
  recorder.audit.finish();
  EXPECT_TRUE(recorder.audit.clean()) << recorder.audit.problems().front();
  // Each engine event raises the version by exactly one, so the version before attaching plus the
  // events the audit counted must equal the current version.
  EXPECT_EQ(session->stateVersion(), startVersion + recorder.audit.engineEvents());
  EXPECT_EQ(session->match().round.phase, RoundPhase::playing);
  EXPECT_EQ(session->match().round.turnSeat, 0);
}

// No bot moves before the local cut, so attaching yields one snapshot, and that snapshot already
// carries turn 1.
TEST_F(OfflineKavroSessionTest, HumanHakemGetsOneSnapshotWithTurnOne) {
  auto session = humanHakem();
  ASSERT_TRUE(session);
  StreamRecorder recorder;
  session->setStreamHandler(recorder.handler());
  ASSERT_EQ(recorder.messages.size(), 1u);
  const MatchViewPayload& payload = snapshotOf(recorder.messages.front()).payload;
  ASSERT_TRUE(payload.turn);
  EXPECT_EQ(*payload.turn, (TurnInfo{1, 0, TurnPhase::awaitingMove, 0, 0}));
  EXPECT_EQ(payload.view["phase"], "awaiting_cut");
  EXPECT_EQ(payload.status, MatchStatus::inProgress);
}

TEST_F(OfflineKavroSessionTest, IllegalCardIsRejectedAndTheTurnRepeated) {
  auto session = botHakem();
  ASSERT_TRUE(session);
  StreamRecorder recorder;
  // Here only rejections notify: one refusal brings the count to 1, two bring it to 2, and the
  // accepted play below leaves it at 2.
  NotificationCounter notified(*session);
  session->setStreamHandler(recorder.handler());
  const std::int64_t version = session->stateVersion();
  // The turn announcement is kept so that the one repeated after the rejection can be compared
  // with it.
  const Json turnStarted = eventOf(recorder.messages.back()).event;
  recorder.clear();

  session->act(PlayCardAction{refusedCard(*session)});
  ASSERT_TRUE(session->lastRejection());
  // Rejections are numbered per session from "1"; the next refusal below gets "2".
  EXPECT_EQ(session->lastRejection()->requestId, "1");
  EXPECT_EQ(session->lastRejection()->reason, "illegal");
  ASSERT_TRUE(session->lastRejection()->error);
  EXPECT_FALSE(session->lastRejection()->error->empty());
  EXPECT_EQ(notified.count, 1);
  // A refusal emits a snapshot at the unchanged version and still on turn 1, then repeats the same
  // turn_started event; its payload equals the snapshot's and it is not marked as auto-played.
  ASSERT_EQ(recorder.messages.size(), 2u);
  ASSERT_TRUE(isSnapshot(recorder.messages[0]));
  EXPECT_EQ(snapshotOf(recorder.messages[0]).payload.stateVersion, version);
  EXPECT_EQ(snapshotOf(recorder.messages[0]).payload.turn->turnId, 1);
  EXPECT_EQ(eventOf(recorder.messages[1]).event, turnStarted);
  EXPECT_TRUE(eventOf(recorder.messages[1]).stepEnd);
  EXPECT_FALSE(eventOf(recorder.messages[1]).autoPlayed);
  EXPECT_EQ(eventOf(recorder.messages[1]).payload, snapshotOf(recorder.messages[0]).payload);
  // A refused action is not an engine event, so the version stays where it was.
  EXPECT_EQ(session->stateVersion(), version);

  session->act(PlayCardAction{refusedCard(*session)});
  EXPECT_EQ(session->lastRejection()->requestId, "2");
  EXPECT_EQ(notified.count, 2);

  // An accepted card clears the rejection and moves on.
  const RoundState& round = session->match().round;
  std::optional<Suit> lead;
  if (!round.currentTrick.plays.empty()) lead = round.currentTrick.plays.front().card.suit;
  // The same choice that playOut makes: the first card legalMoves allows against the trick's lead.
  session->act(PlayCardAction{legalMoves(round.hands.at(0), lead).front()});
  EXPECT_FALSE(session->lastRejection());
  EXPECT_GT(session->stateVersion(), version);
  EXPECT_EQ(notified.count, 2);
  recorder.audit.finish();
  EXPECT_TRUE(recorder.audit.clean()) << recorder.audit.problems().front();
}

TEST_F(OfflineKavroSessionTest, ActionsOutOfTurnOrPhaseAreIgnored) {
  auto session = botHakem();
  ASSERT_TRUE(session);
  NotificationCounter notified(*session);
  // A full copy of the state, so the ignored actions can be checked by equality.
  const MatchState before = session->match();
  // No turn is open before a handler is set.
  session->act(PlayCardAction{Card{Suit::s, 14}});
  session->act(CutDeckAction{0});
  // Neither action is refused either: nothing changes and, as checked below, nothing is notified.
  EXPECT_EQ(session->match(), before);

  StreamRecorder recorder;
  session->setStreamHandler(recorder.handler());
  // The bots' opening events are dropped, so any message left afterwards could only come from the
  // actions below.
  recorder.clear();
  const MatchState playing = session->match();
  // This confirms that the three actions below really belong to other phases.
  ASSERT_EQ(playing.round.phase, RoundPhase::playing);
  session->act(CutDeckAction{0});
  session->act(DeclareTrumpAction{Suit::h});
  session->act(DeferTrumpAction{11});
  // Ignoring differs from refusing: no snapshot, no repeated event, no notification and an
  // unchanged state.
  EXPECT_TRUE(recorder.messages.empty());
  EXPECT_EQ(session->match(), playing);
  EXPECT_EQ(notified.count, 0);
}

TEST_F(OfflineKavroSessionTest, HumanHakemCutsAndDeferToTwelveIsIgnored) {
  auto session = humanHakem();
  ASSERT_TRUE(session);
  StreamRecorder recorder;
  NotificationCounter notified(*session);
  session->setStreamHandler(recorder.handler());
  recorder.clear();

  session->act(CutDeckAction{0});
  ASSERT_FALSE(recorder.messages.empty());
  EXPECT_EQ(typeOf(recorder.messages.front()), "deck_cut");
  // After the accepted cut, the last message opens turn 2 while the round waits for the local
  // hakem's trump.
  EXPECT_EQ(eventOf(recorder.messages.back()).event["turnId"], 2);
  ASSERT_EQ(session->match().round.phase, RoundPhase::awaitingTrump);

  const MatchState before = session->match();
  const std::int64_t version = session->stateVersion();
  recorder.clear();
  // Unlike a refused card, this deferral is dropped silently: there is no message, no version
  // step, no rejection and no notification.
  session->act(DeferTrumpAction{12});
  EXPECT_TRUE(recorder.messages.empty());
  EXPECT_EQ(session->match(), before);
  EXPECT_EQ(session->stateVersion(), version);
  EXPECT_FALSE(session->lastRejection());
  EXPECT_EQ(notified.count, 0);

  // The suit of the first card in the hand is declared, and trump_declared is the first event that
  // follows.
  session->act(DeclareTrumpAction{before.round.hands.at(0).front().suit});
  EXPECT_NE(session->match().round.phase, RoundPhase::awaitingTrump);
  ASSERT_FALSE(recorder.messages.empty());
  EXPECT_EQ(typeOf(recorder.messages.front()), "trump_declared");
  recorder.audit.finish();
  EXPECT_TRUE(recorder.audit.clean()) << recorder.audit.problems().front();
}

TEST_F(OfflineKavroSessionTest, DisposeInsideTheHandlerStopsTheBotLoop) {
  auto session = botHakem();
  ASSERT_TRUE(session);
  std::vector<StreamMessage> received;
  session->setStreamHandler([&](const StreamMessage& message) {
    received.push_back(message);
    // The snapshot passes through untouched; the first event disposes the session from inside its
    // own emission.
    if (!isSnapshot(message)) session->dispose();
  });
  // Only the snapshot and the cut arrived, so disposing mid-emission prevents any later event from
  // being sent.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(typeOf(received[1]), "deck_cut");
  // Only the cut was applied: the loop stopped before the trump decision.
  EXPECT_EQ(session->match().round.phase, RoundPhase::awaitingTrump);

  session->setStreamHandler([&](const StreamMessage& message) { received.push_back(message); });
  session->restart();
  // A disposed session stays inert: even a restart emits nothing to a new handler.
  EXPECT_EQ(received.size(), 2u);
}

TEST_F(OfflineKavroSessionTest, RestartCountsTurnsAndRejectionsAgain) {
  auto session = botHakem();
  ASSERT_TRUE(session);
  StreamRecorder recorder;
  NotificationCounter notified(*session);
  session->setStreamHandler(recorder.handler());
  session->act(PlayCardAction{refusedCard(*session)});
  ASSERT_EQ(session->lastRejection()->requestId, "1");
  EXPECT_EQ(notified.count, 1);

  // Restart until the local player is the first hakem: then nothing but the
  // snapshot is emitted, and a refused cut repeats no event.
  for (int attempt = 0; attempt < 400; ++attempt) {
    recorder.clear();
    // The audit starts over with each restart, because every new match counts its versions and
    // turn ids from the start again.
    recorder.audit.restart();
    session->restart();
    ASSERT_FALSE(recorder.messages.empty());
    ASSERT_TRUE(isSnapshot(recorder.messages.front()));
    // A restart clears the rejection left by the refused card.
    EXPECT_FALSE(session->lastRejection());
    const auto& lastPayload = recorder.latestPayload();
    ASSERT_TRUE(lastPayload.turn);
    EXPECT_EQ(lastPayload.turn->turnId, 1);
    // A lone snapshot means no bot moved first, so seat 0 is the hakem.
    if (recorder.messages.size() == 1) break;
  }
  ASSERT_EQ(recorder.messages.size(), 1u) << "the local player never became the first hakem";
  EXPECT_EQ(session->match().round.phase, RoundPhase::awaitingCut);
  // The one rejection accounts for a single notification; the rest come from the restarts, and at
  // least one restart happened.
  const int restarts = notified.count - 1;
  EXPECT_GE(restarts, 1);

  recorder.clear();
  session->act(CutDeckAction{1000});
  ASSERT_TRUE(session->lastRejection());
  // The id is "1" again even though "1" was used before the restarts: a restart resets the
  // rejection counter.
  EXPECT_EQ(session->lastRejection()->requestId, "1");
  ASSERT_EQ(recorder.messages.size(), 1u);
  EXPECT_TRUE(isSnapshot(recorder.messages.front()));
}

TEST_F(OfflineKavroSessionTest, ResumedMatchStartsAtVersionZeroAndRunsTheBots) {
  auto original = botHakem();
  ASSERT_TRUE(original);
  // fromSaved takes the AI level, the saved match state, a starting version of 0 and the roster;
  // the resumed session does not carry on from the original's version.
  auto resumed = OfflineKavroSession::fromSaved(1, original->match(), 0, original->players());
  EXPECT_EQ(resumed->stateVersion(), 0);
  EXPECT_EQ(resumed->aiLevel(), 1);
  StreamRecorder recorder;
  resumed->setStreamHandler(recorder.handler());
  // Attaching emits a snapshot at version 0, then the bots' moves, ending with the local player's
  // turn 1.
  ASSERT_GE(recorder.messages.size(), 2u);
  EXPECT_EQ(snapshotOf(recorder.messages.front()).payload.stateVersion, 0);
  EXPECT_EQ(typeOf(recorder.messages.back()), "turn_started");
  EXPECT_EQ(eventOf(recorder.messages.back()).event["turnId"], 1);
  recorder.audit.finish();
  EXPECT_TRUE(recorder.audit.clean()) << recorder.audit.problems().front();
}

TEST_F(OfflineKavroSessionTest, DefaultRoster) {
  const std::vector<PlayerInfo> anonymous = defaultOfflinePlayers(std::nullopt, std::nullopt);
  ASSERT_EQ(anonymous.size(), 4u);
  // Without an avatar or a name, seat 0 is a human named "Player" with no avatar.
  EXPECT_EQ(anonymous[0], (PlayerInfo{0, "Player", false, std::nullopt}));
  for (int seat = 1; seat <= 3; ++seat) {
    const PlayerInfo& bot = anonymous[static_cast<std::size_t>(seat)];
    EXPECT_EQ(bot.seat, seat);
    EXPECT_TRUE(bot.isBot);
    EXPECT_FALSE(bot.name.empty());
    EXPECT_TRUE(bot.avatarId.has_value());
  }
  // The first argument is the avatar id and the second is the display name.
  const std::vector<PlayerInfo> named = defaultOfflinePlayers(std::string("female_2"), std::string("Ann"));
  EXPECT_EQ(named[0], (PlayerInfo{0, "Ann", false, std::string("female_2")}));

  OfflineKavroSession session(3, std::string("male_1"), std::string("Bo"));
  EXPECT_EQ(session.players()[0], (PlayerInfo{0, "Bo", false, std::string("male_1")}));
  // The engine's match players and the session's roster carry the same bot names.
  EXPECT_EQ(session.match().players[1].name, session.players()[1].name);
  EXPECT_EQ(session.mySeat(), 0);
  // An offline session has no user ids, usernames or mute flags for its seats.
  EXPECT_TRUE(session.seatUserIds().empty());
  EXPECT_TRUE(session.seatUsernames().empty());
  EXPECT_TRUE(session.seatMuted().empty());
  ReactionHandlers reactions;
  int emotes = 0;
  reactions.onEmote = [&](int, const std::string&) { ++emotes; };
  // setReactionHandler returns a callable, which is invoked here straight away.
  session.setReactionHandler(reactions)();
  // Leaving an offline match yields a result that is already finished.
  EXPECT_TRUE(session.leaveMatch().isFinished());
}

class OfflineKavroLevelTest : public OfflineKavroSessionTest, public ::testing::WithParamInterface<int> {};

TEST_P(OfflineKavroLevelTest, WholeMatchWithACleanStream) {
  const int level = GetParam();
  // Level 3 depends on an exported file named by this call and is skipped when that file is
  // absent.
  if (level == 3) ZOLV_SKIP_WITHOUT_EXPORT("choose_card_level3_json");
  OfflineKavroSession session(level, std::nullopt, std::nullopt);
  StreamRecorder recorder;
  session.setStreamHandler(recorder.handler());
  playOut(session, recorder);
  recorder.audit.finish();
  ASSERT_TRUE(recorder.audit.clean()) << recorder.audit.problems().front();

  const MatchViewPayload& last = recorder.latestPayload();
  EXPECT_EQ(last.status, MatchStatus::complete);
  ASSERT_TRUE(last.winner);
  // The last streamed payload names the same winner as the engine state, and a finished match
  // offers no turn.
  EXPECT_EQ(last.winner, session.match().winner);
  EXPECT_FALSE(last.turn);
  EXPECT_EQ(last.stateVersion, session.stateVersion());
  // Every turn but a first one opened on attach is announced.
  EXPECT_LE(recorder.audit.turnsAnnounced(), recorder.audit.lastTurnId());
  // For example, if the last turn id is 40, the audit must have counted 39 or 40 turn
  // announcements.
  EXPECT_LE(recorder.audit.lastTurnId(), recorder.audit.turnsAnnounced() + 1);

  // A finished match ignores actions and shows only a snapshot on attach.
  recorder.clear();
  // A finished match drops actions without a message, and reattaching shows only its final
  // snapshot.
  session.act(PlayCardAction{Card{Suit::s, 14}});
  EXPECT_TRUE(recorder.messages.empty());
  session.setStreamHandler(recorder.handler());
  ASSERT_EQ(recorder.messages.size(), 1u);
  EXPECT_EQ(snapshotOf(recorder.messages.front()).payload.status, MatchStatus::complete);
}

INSTANTIATE_TEST_SUITE_P(Levels, OfflineKavroLevelTest, ::testing::Values(1, 2, 3, 7));

}  // namespace
}  // namespace zolv::session_offline_kavro_test
