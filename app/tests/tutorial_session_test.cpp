// The scripted lesson: the opening snapshot, the one accepted move per step,
// the held-back coach steps, the three tricks, the cut, the stream's versions
// and turn ids, dispose, the coach copy and the completion flag.

#include "engine/types.h"
#include "platform/key_value_store.h"
#include "session_test_support.h"
#include "tutorial/lesson.h"
#include "tutorial/persistence.h"
#include "tutorial/tutorial_coach_copy.h"
#include "tutorial/tutorial_kavro_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zolv::tutorial_session_test {
namespace {

using testing_support::eventOf;
using testing_support::isSnapshot;
using testing_support::NotificationCounter;
using testing_support::snapshotOf;
using testing_support::StreamRecorder;
using testing_support::typeOf;
using B = TutorialBeat;

// Builds a Card from suit and rank, so expected hands and plays read as one short call each.
Card c(Suit suit, int rank) { return Card{suit, rank}; }

// Snapshots and step events both carry a MatchViewPayload. The view JSON of either is parsed back
// into a MatchView, so a test can inspect the table after any message in the stream.
MatchView viewOf(const StreamMessage& message) {
  const MatchViewPayload& payload =
      isSnapshot(message) ? snapshotOf(message).payload : eventOf(message).payload;
  return MatchView::fromJson(payload.view);
}

// Each test gets a fresh session with the recorder attached in SetUp. The recorder's first message
// is therefore always the opening snapshot sent on attach, and tests that check only later
// messages call recorder_.clear() first.
class TutorialTest : public testing::Test {
 protected:
  void SetUp() override { detach_ = session_.setStreamHandler(recorder_.handler()); }

  // Plays the lesson from the start up to (not through) `target`, with the
  // table reporting idle after every move.
  void advanceTo(TutorialBeat target) {
    // The guard caps the walk at 40 calls, so a beat that never advances ends in the ASSERT below
    // instead of hanging. The full lesson needs 22 steps across its 23 beats.
    for (int guard = 0; guard < 40 && session_.beat() != target; ++guard) {
      // Each await beat gets the one move the lesson accepts there. awaitPresentation is answered
      // by reporting the table idle, and every other beat is a coach card, dismissed with
      // continueCoach.
      switch (session_.beat()) {
        case B::awaitTrump: session_.act(DeclareTrumpAction{Suit::h}); break;
        case B::awaitPlay1: session_.act(PlayCardAction{c(Suit::s, 14)}); break;
        case B::awaitPlay2: session_.act(PlayCardAction{c(Suit::s, 13)}); break;
        case B::awaitPlay3: session_.act(PlayCardAction{c(Suit::h, 9)}); break;
        // Any index works here; TutorialCut shows that every index gives the same result.
        case B::awaitFinalCut: session_.act(CutDeckAction{7}); break;
        case B::awaitPresentation: session_.onPresentationIdle(); break;
        default: session_.continueCoach(); break;
      }
    }
    // A fatal failure here returns only from advanceTo; the calling test carries on after it.
    ASSERT_EQ(session_.beat(), target);
  }

  // Nothing observable changes across `action`.
  void expectIgnored(const std::function<void()>& action) {
    // Everything a caller can observe is captured before the action: beat, state version, open
    // turn id, the whole view and the message count.
    const auto beat = session_.beat();
    const auto version = session_.stateVersion();
    const auto turn = session_.openTurnId();
    const auto view = session_.view();
    const auto messages = recorder_.messages.size();
    // The counter sees only notifications sent while it lives, so it covers just the action.
    NotificationCounter counter(session_);
    action();
    EXPECT_EQ(session_.beat(), beat);
    EXPECT_EQ(session_.stateVersion(), version);
    EXPECT_EQ(session_.openTurnId(), turn);
    EXPECT_EQ(session_.view(), view);
    EXPECT_EQ(recorder_.messages.size(), messages);
    EXPECT_EQ(counter.count, 0);
  }

  TutorialKavroSession session_;
  StreamRecorder recorder_;
  // The handle returned by setStreamHandler; calling it removes only this recorder's handler.
  GameSession::Detach detach_;
};

// The opening snapshot is at version 0, with no turn open, an empty log and five cards in hand,
// waiting for trump.
TEST_F(TutorialTest, AttachingSendsOneOpeningSnapshot) {
  ASSERT_EQ(recorder_.messages.size(), 1u);
  ASSERT_TRUE(isSnapshot(recorder_.messages[0]));
  const MatchViewPayload& payload = snapshotOf(recorder_.messages[0]).payload;
  EXPECT_EQ(payload.stateVersion, 0);
  EXPECT_FALSE(payload.turn);
  EXPECT_TRUE(payload.log.empty());
  EXPECT_EQ(payload.status, MatchStatus::inProgress);
  const MatchView view = MatchView::fromJson(payload.view);
  EXPECT_EQ(view.ownHand,
            (std::vector<Card>{c(Suit::h, 14), c(Suit::h, 13), c(Suit::h, 9), c(Suit::s, 14), c(Suit::s, 13)}));
  EXPECT_EQ(view.phase, RoundPhase::awaitingTrump);
  EXPECT_EQ(view.handSizes, (std::vector<int>{5, 5, 5, 5}));
  EXPECT_FALSE(view.trumpSuit);
  EXPECT_EQ(view.teammateSeat, 2);
  EXPECT_EQ(view.dealerSeat, 1);
  EXPECT_EQ(view.hakemSeat, 0);
  // After attaching, the lesson sits on its first coach card, not on a move.
  EXPECT_EQ(session_.beat(), B::coachWelcome);
}

// The roster is fixed: seat 0 is the only player not marked true in the third field, and no seat
// has a user id.
TEST_F(TutorialTest, FixedRoster) {
  const auto players = session_.players();
  ASSERT_EQ(players.size(), 4u);
  EXPECT_EQ(players[0], (PlayerInfo{0, "You", false, std::nullopt}));
  EXPECT_EQ(players[1], (PlayerInfo{1, "West", true, std::nullopt}));
  EXPECT_EQ(players[2], (PlayerInfo{2, "Partner", true, std::nullopt}));
  EXPECT_EQ(players[3], (PlayerInfo{3, "East", true, std::nullopt}));
  EXPECT_EQ(session_.mySeat(), 0);
  EXPECT_TRUE(session_.seatUserIds().empty());
}

// Trump is accepted only at awaitTrump, where turn 1 is open, and only as hearts. Any other action
// or coach press there changes nothing.
TEST_F(TutorialTest, TrumpOnlyHeartsAndOnlyWithTheTurnOpen) {
  expectIgnored([&] { session_.act(DeclareTrumpAction{Suit::h}); });  // coachWelcome
  session_.continueCoach();
  expectIgnored([&] { session_.act(DeclareTrumpAction{Suit::h}); });  // coachTrump: no turn yet
  session_.continueCoach();
  EXPECT_EQ(session_.beat(), B::awaitTrump);
  EXPECT_EQ(session_.openTurnId(), 1);
  expectIgnored([&] { session_.act(DeclareTrumpAction{Suit::s}); });
  expectIgnored([&] { session_.act(PlayCardAction{c(Suit::s, 14)}); });
  expectIgnored([&] { session_.act(CutDeckAction{20}); });
  expectIgnored([&] { session_.continueCoach(); });

  // Clearing leaves the trump event as the only message to check.
  recorder_.clear();
  session_.act(DeclareTrumpAction{Suit::h});
  // Declaring closes turn 1 and holds the next coach card back until the table reports idle.
  EXPECT_FALSE(session_.openTurnId());
  EXPECT_EQ(session_.beat(), B::awaitPresentation);
  ASSERT_EQ(recorder_.messages.size(), 1u);
  const StreamEvent& event = eventOf(recorder_.messages[0]);
  // This one event ends a step, moves the version from 0 to 1 and adds the first log line.
  EXPECT_EQ(event.event.dump(), R"({"type":"trump_declared","hakemSeat":0,"suit":"H"})");
  EXPECT_TRUE(event.stepEnd);
  EXPECT_EQ(event.payload.stateVersion, 1);
  EXPECT_EQ(event.payload.log, std::vector<std::string>{"You declared hearts."});
  const MatchView view = MatchView::fromJson(event.payload.view);
  // After trump the hand shows 13 cards, where the opening snapshot showed 5.
  EXPECT_EQ(view.ownHand.size(), 13u);
  EXPECT_EQ(view.trumpSuit, Suit::h);
  EXPECT_EQ(view.phase, RoundPhase::playing);
}

// The second continueCoach goes from coachTrump to awaitTrump and opens turn 1. Its turn_started
// event carries the turn in its payload but leaves the state version at 0.
TEST_F(TutorialTest, TurnStartedCarriesTheTurnInItsPayload) {
  session_.continueCoach();
  recorder_.clear();
  session_.continueCoach();
  ASSERT_EQ(recorder_.messages.size(), 1u);
  const StreamEvent& event = eventOf(recorder_.messages[0]);
  EXPECT_EQ(event.event.dump(), R"({"type":"turn_started","seat":0,"turnId":1,"readyExpiresAt":0})");
  EXPECT_TRUE(event.stepEnd);
  EXPECT_FALSE(event.autoPlayed);
  ASSERT_TRUE(event.payload.turn);
  EXPECT_EQ(*event.payload.turn, (TurnInfo{1, 0, TurnPhase::awaitingMove, 0, 0}));
  EXPECT_EQ(event.payload.stateVersion, 0);
}

// While the table is still presenting, continueCoach is ignored. Only the first onPresentationIdle
// moves on to coachLead, and a second one changes nothing.
TEST_F(TutorialTest, HeldBackCoachWaitsForTheTable) {
  advanceTo(B::awaitTrump);
  session_.act(DeclareTrumpAction{Suit::h});
  EXPECT_EQ(session_.beat(), B::awaitPresentation);
  expectIgnored([&] { session_.continueCoach(); });
  session_.onPresentationIdle();
  EXPECT_EQ(session_.beat(), B::coachLead);
  expectIgnored([&] { session_.onPresentationIdle(); });
}

// Only the rank-14 spade is accepted. Playing it emits four card_played events and a trick_won,
// and four of the five messages end a step.
TEST_F(TutorialTest, FirstTrick) {
  advanceTo(B::awaitPlay1);
  expectIgnored([&] { session_.act(PlayCardAction{c(Suit::s, 13)}); });
  recorder_.clear();
  session_.act(PlayCardAction{c(Suit::s, 14)});

  std::vector<std::string> types;
  int steps = 0;
  for (const auto& message : recorder_.messages) {
    types.push_back(typeOf(message));
    steps += eventOf(message).stepEnd ? 1 : 0;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"card_played", "card_played", "card_played", "card_played", "trick_won"}));
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(eventOf(recorder_.messages[1]).event.dump(),
            R"({"type":"card_played","seat":3,"card":{"suit":"S","rank":2}})");
  EXPECT_EQ(eventOf(recorder_.messages[4]).event.dump(), R"({"type":"trick_won","winnerSeat":0,"leadSeat":0})");

  // After East's card the turn is West's partner's and the trick holds two.
  const MatchView afterEast = viewOf(recorder_.messages[1]);
  EXPECT_EQ(afterEast.turnSeat, 2);
  EXPECT_EQ(afterEast.currentTrick.plays.size(), 2u);
  // Only seats 0 and 3, the two that have played, are down to 12 cards.
  EXPECT_EQ(afterEast.handSizes, (std::vector<int>{12, 13, 13, 12}));

  // Once the trick is done, all four hands hold 12 cards, the team of seats 0 and 2 has the trick,
  // and seat 0 leads again.
  const MatchView view = session_.view();
  EXPECT_EQ(view.tricksWon, (std::vector<int>{1, 0}));
  EXPECT_EQ(view.handSizes, (std::vector<int>{12, 12, 12, 12}));
  EXPECT_EQ(view.turnSeat, 0);
  EXPECT_TRUE(view.currentTrick.plays.empty());
  ASSERT_EQ(view.trickHistory.size(), 1u);
  EXPECT_EQ(view.trickHistory[0].leadSeat, 0);
  EXPECT_EQ(view.trickHistory[0].winnerSeat, 0);
  EXPECT_EQ(view.trickHistory[0].plays,
            (std::vector<TrickPlay>{{0, c(Suit::s, 14)}, {3, c(Suit::s, 2)}, {2, c(Suit::s, 3)}, {1, c(Suit::s, 4)}}));
  // The trick's messages take the version from 1, after trump, to 6.
  EXPECT_EQ(session_.stateVersion(), 6);
  EXPECT_EQ(session_.beat(), B::awaitPresentation);
  session_.onPresentationIdle();
  EXPECT_EQ(session_.beat(), B::coachAfter1);
}

// In the second trick East, seat 3, plays the rank-2 heart second and wins the trick, so tricks
// stand 1–1 and turnSeat is 3. The current trick's leadSeat still reads 0 because the new trick is
// empty.
TEST_F(TutorialTest, SecondTrickEastRuffsAndLeads) {
  advanceTo(B::awaitPlay2);
  session_.act(PlayCardAction{c(Suit::s, 13)});
  const MatchView view = session_.view();
  EXPECT_EQ(view.tricksWon, (std::vector<int>{1, 1}));
  EXPECT_EQ(view.turnSeat, 3);
  EXPECT_EQ(view.currentTrick.leadSeat, 0);
  EXPECT_EQ(view.handSizes, (std::vector<int>{11, 11, 11, 11}));
  EXPECT_EQ(view.trickHistory.back().winnerSeat, 3);
  EXPECT_EQ(view.trickHistory.back().plays.at(1).card, c(Suit::h, 2));
}

// At coachEastLeads, continueCoach plays East's lead and the plays after it, three messages, and
// leaves the turn with seat 0. The lesson then accepts only the rank-9 heart, which wins trick
// three for seats 0 and 2.
TEST_F(TutorialTest, ThirdTrickTheRuff) {
  advanceTo(B::coachEastLeads);
  recorder_.clear();
  session_.continueCoach();
  ASSERT_EQ(recorder_.messages.size(), 3u);
  EXPECT_EQ(viewOf(recorder_.messages[0]).currentTrick.leadSeat, 3);
  EXPECT_EQ(viewOf(recorder_.messages[2]).turnSeat, 0);
  EXPECT_EQ(session_.beat(), B::awaitPresentation);
  session_.onPresentationIdle();
  EXPECT_EQ(session_.beat(), B::coachRuff);
  session_.continueCoach();
  expectIgnored([&] { session_.act(PlayCardAction{c(Suit::s, 12)}); });
  session_.act(PlayCardAction{c(Suit::h, 9)});
  const MatchView view = session_.view();
  EXPECT_EQ(view.tricksWon, (std::vector<int>{2, 1}));
  EXPECT_EQ(view.handSizes, (std::vector<int>{10, 10, 10, 10}));
  EXPECT_EQ(view.turnSeat, 0);
  EXPECT_EQ(view.trickHistory.back().leadSeat, 3);
  EXPECT_EQ(view.trickHistory.back().winnerSeat, 0);
  EXPECT_EQ(view.trickHistory.back().plays.back(), (TrickPlay{0, c(Suit::h, 9)}));
  EXPECT_EQ(eventOf(recorder_.messages.back()).event.dump(), R"({"type":"trick_won","winnerSeat":0,"leadSeat":3})");
}

// Leaving coachContinuity starts round two with a snapshot rather than an event, and leaves the
// state version unchanged. The new round has no hands, tricks or history and waits for the cut.
TEST_F(TutorialTest, CutLessonStartsRoundTwoWithASnapshot) {
  advanceTo(B::coachContinuity);
  const auto version = session_.stateVersion();
  recorder_.clear();
  session_.continueCoach();
  ASSERT_EQ(recorder_.messages.size(), 1u);
  ASSERT_TRUE(isSnapshot(recorder_.messages[0]));
  EXPECT_EQ(session_.stateVersion(), version);
  const MatchView view = viewOf(recorder_.messages[0]);
  EXPECT_EQ(view.roundNumber, 2);
  EXPECT_EQ(view.phase, RoundPhase::awaitingCut);
  EXPECT_TRUE(view.trickHistory.empty());
  EXPECT_EQ(view.tricksWon, (std::vector<int>{0, 0}));
  EXPECT_EQ(view.handSizes, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(session_.beat(), B::coachStrategicCut);
}

class TutorialCut : public TutorialTest, public testing::WithParamInterface<int> {};

// Every index sent (3, 40, 0 and -1 below) gives the same deck_cut with cutIndex 20 and the same
// five hearts. The log still holds round one's line.
TEST_P(TutorialCut, AlwaysReportsCutIndexTwenty) {
  advanceTo(B::awaitFinalCut);
  recorder_.clear();
  session_.act(CutDeckAction{GetParam()});
  ASSERT_EQ(recorder_.messages.size(), 1u);
  const StreamEvent& event = eventOf(recorder_.messages[0]);
  EXPECT_EQ(event.event.dump(), R"({"type":"deck_cut","seat":0,"cutIndex":20})");
  EXPECT_EQ(event.payload.log, (std::vector<std::string>{"You declared hearts.", "You cut the deck."}));
  const MatchView view = MatchView::fromJson(event.payload.view);
  EXPECT_EQ(view.ownHand,
            (std::vector<Card>{c(Suit::h, 14), c(Suit::h, 13), c(Suit::h, 12), c(Suit::h, 11), c(Suit::h, 10)}));
  EXPECT_EQ(view.phase, RoundPhase::awaitingTrump);
  EXPECT_EQ(view.roundNumber, 2);
}

INSTANTIATE_TEST_SUITE_P(Indexes, TutorialCut, testing::Values(3, 40, 0, -1));

// Records every beat of the whole lesson. Each move lands on awaitPresentation before the next
// coach card. Five turns are opened, numbered 1 to 5 without gaps, and the final version is 17.
TEST_F(TutorialTest, WholeLessonEndsAtVersionSeventeenWithFiveTurns) {
  std::vector<TutorialBeat> path{session_.beat()};
  NotificationCounter counter(session_);
  for (int guard = 0; guard < 40 && session_.beat() != B::coachDone; ++guard) {
    const auto before = session_.beat();
    switch (before) {
      case B::awaitTrump: session_.act(DeclareTrumpAction{Suit::h}); break;
      case B::awaitPlay1: session_.act(PlayCardAction{c(Suit::s, 14)}); break;
      case B::awaitPlay2: session_.act(PlayCardAction{c(Suit::s, 13)}); break;
      case B::awaitPlay3: session_.act(PlayCardAction{c(Suit::h, 9)}); break;
      case B::awaitFinalCut: session_.act(CutDeckAction{33}); break;
      case B::awaitPresentation: session_.onPresentationIdle(); break;
      default: session_.continueCoach(); break;
    }
    path.push_back(session_.beat());
  }
  EXPECT_EQ(path, (std::vector<TutorialBeat>{
                      B::coachWelcome, B::coachTrump, B::awaitTrump, B::awaitPresentation, B::coachLead,
                      B::awaitPlay1, B::awaitPresentation, B::coachAfter1, B::coachKing, B::awaitPlay2,
                      B::awaitPresentation, B::coachEastLeads, B::awaitPresentation, B::coachRuff, B::awaitPlay3,
                      B::awaitPresentation, B::coachContinuity, B::coachStrategicCut, B::awaitFinalCut,
                      B::awaitPresentation, B::coachCutResult, B::coachZolvDiff, B::coachDone}));
  EXPECT_EQ(session_.stateVersion(), 17);
  std::vector<std::int64_t> turnIds;
  for (const auto& message : recorder_.messages) {
    // Only events are checked for turn_started; snapshots are skipped before their type is read.
    if (!isSnapshot(message) && typeOf(message) == "turn_started") {
      turnIds.push_back(eventOf(message).event["turnId"].get<std::int64_t>());
    }
  }
  EXPECT_EQ(turnIds, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
  EXPECT_GT(counter.count, 0);
  expectIgnored([&] { session_.continueCoach(); });  // coachDone: the screen leaves
}

// After dispose every input is ignored, even the move the current beat would accept.
TEST_F(TutorialTest, DisposeStopsEverything) {
  advanceTo(B::awaitTrump);
  session_.dispose();
  expectIgnored([&] { session_.act(DeclareTrumpAction{Suit::h}); });
  expectIgnored([&] { session_.continueCoach(); });
  expectIgnored([&] { session_.onPresentationIdle(); });
}

// A coach card still held back at dispose is never released, so the beat stays on
// awaitPresentation.
TEST_F(TutorialTest, DisposeWithACoachHeldBack) {
  advanceTo(B::awaitTrump);
  session_.act(DeclareTrumpAction{Suit::h});
  session_.dispose();
  expectIgnored([&] { session_.onPresentationIdle(); });
  EXPECT_EQ(session_.beat(), B::awaitPresentation);
}

// A second handler gets its own opening snapshot. Detaching the first one leaves the second
// attached, and only its own detach stops its messages.
TEST_F(TutorialTest, AnEarlierDetachLeavesALaterHandler) {
  StreamRecorder later;
  auto detachLater = session_.setStreamHandler(later.handler());
  EXPECT_EQ(later.messages.size(), 1u);
  detach_();
  session_.continueCoach();
  session_.continueCoach();  // opens a turn: one event
  EXPECT_EQ(later.messages.size(), 2u);
  detachLater();
  session_.act(DeclareTrumpAction{Suit::h});
  EXPECT_EQ(later.messages.size(), 2u);
}

// Actions the lesson has no step for, such as deferring trump, and restart change nothing.
// leaveMatch returns a result that is already finished.
TEST_F(TutorialTest, DefaultsOfTheSessionInterface) {
  expectIgnored([&] { session_.act(DeferTrumpAction{11}); });
  expectIgnored([&] { session_.restart(); });
  EXPECT_TRUE(session_.leaveMatch().isFinished());
}

// tutorialView fixes the seats (own 0, teammate 2, dealer 1, hakem 0), zero scores and four empty
// void sets. The caller supplies hand sizes, own hand, phase, turn seat and any named options.
TEST(TutorialLesson, ViewBuilder) {
  EXPECT_EQ(tutorial::sizes(3), (std::vector<int>{3, 3, 3, 3}));
  EXPECT_EQ(tutorial::emptyTrick(), (CurrentTrick{0, {}}));
  EXPECT_EQ(tutorial::emptyTrick(2).leadSeat, 2);
  const MatchView view = tutorial::tutorialView(tutorial::sizes(1), {c(Suit::d, 5)}, RoundPhase::playing, 3,
                                                {.roundNumber = 4, .trumpSuit = Suit::c});
  EXPECT_EQ(view.seat, 0);
  EXPECT_EQ(view.teammateSeat, 2);
  EXPECT_EQ(view.dealerSeat, 1);
  EXPECT_EQ(view.hakemSeat, 0);
  EXPECT_FALSE(view.deferredTrumpPosition);
  EXPECT_EQ(view.roundWins, (std::vector<int>{0, 0}));
  EXPECT_EQ(view.tricksWon, (std::vector<int>{0, 0}));
  EXPECT_EQ(view.voidSuits, std::vector<SuitSet>(4));
  EXPECT_EQ(view.roundNumber, 4);
  EXPECT_EQ(view.trumpSuit, Suit::c);
  EXPECT_EQ(view.turnSeat, 3);
}

// Walks every beat by integer value up to awaitPresentation. Move beats have no coach card. Every
// other beat has one with a title, and only the welcome card offers skip.
TEST(TutorialCoachCopy, EveryCoachStepHasACardAndNoMoveHasOne) {
  for (int i = 0; i <= static_cast<int>(B::awaitPresentation); ++i) {
    const auto beat = static_cast<TutorialBeat>(i);
    const bool move = beat == B::awaitTrump || beat == B::awaitPlay1 || beat == B::awaitPlay2 ||
                      beat == B::awaitPlay3 || beat == B::awaitFinalCut || beat == B::awaitPresentation;
    const auto copy = tutorialCoachCopy(beat);
    EXPECT_EQ(copy.has_value(), !move) << toString(beat);
    if (copy) {
      EXPECT_EQ(copy->showSkip, beat == B::coachWelcome) << toString(beat);
      EXPECT_FALSE(copy->title.empty());
    }
  }
  const auto welcome = tutorialCoachCopy(B::coachWelcome);
  EXPECT_EQ(welcome->title, "Quick lesson");
  EXPECT_EQ(welcome->buttonLabel, "Let's go");
  EXPECT_EQ(welcome->body,
            "Zolv is a partnership game. You and Partner (across the table) play as a team against East and West.\n\n"
            "First team to win 7 tricks takes the round. First to 7 rounds wins the match.");
  const auto diff = tutorialCoachCopy(B::coachZolvDiff);
  EXPECT_EQ(diff->body.substr(0, diff->body.find('\n')), "3v3 uses the same tricks and trump feel, with three differences:");
  EXPECT_NE(diff->body.find(":\n\n\u2022 Six players"), std::string::npos);
  EXPECT_NE(diff->body.find("seat\n\u2022 Lazy trump"), std::string::npos);
  // The lesson states the match's own rule: the team whose lead reaches 50 wins, as the match banner says
  // ("You reached 50 first"), never that reaching 50 loses.
  EXPECT_NE(diff->body.find("whose lead reaches 50 first wins"), std::string::npos);
  EXPECT_EQ(diff->body.find("loses"), std::string::npos);
  EXPECT_EQ(tutorialCoachCopy(B::coachDone)->buttonLabel, "Finish");
  EXPECT_EQ(tutorialCoachCopy(B::coachStrategicCut)->buttonLabel, "Cut the deck");
}

// Only the text "1" counts as completed; "0", "true", "" and "11" all read as not completed.
// setTutorialCompleted writes exactly "1" under that key.
TEST(TutorialPersistence, OnlyTheTextOneCounts) {
  MemoryKeyValueStore store;
  EXPECT_FALSE(getTutorialCompleted(store).result());
  for (const char* text : {"0", "true", "", "11"}) {
    store.setString("kavro:tutorialCompleted", text);
    EXPECT_FALSE(getTutorialCompleted(store).result()) << text;
  }
  setTutorialCompleted(store).waitForFinished();
  EXPECT_EQ(store.values().at("kavro:tutorialCompleted"), "1");
  EXPECT_TRUE(getTutorialCompleted(store).result());
}

// Failures reach the caller: waiting on a read from a missing store throws KeyValueServiceMissing,
// and a failed write throws KeyValueStoreError.
TEST(TutorialPersistence, FailuresReachTheCaller) {
  MissingKeyValueStore missing;
  EXPECT_THROW(getTutorialCompleted(missing).waitForFinished(), KeyValueServiceMissing);
  MemoryKeyValueStore failing;
  failing.failWrites = true;
  EXPECT_THROW(setTutorialCompleted(failing).waitForFinished(), KeyValueStoreError);
}

}  // namespace
}  // namespace zolv::tutorial_session_test
