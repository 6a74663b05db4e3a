/*
 * Drives the event player against a fake port and a manual clock and checks what it puts on the
 * presented state. The player attaches on start and shows snapshots at once. It turns each
 * incoming event into timed beats from the test playbook, queues events that arrive while a beat
 * runs, and commits each keyframe when its timer fires. It reports idle to the port when the queue
 * drains, plans and sends the local player's actions, and stops everything after dispose. The
 * fixture records each new active beat with its length, so pacing is read from the beats list.
 */
#include "player/event_player.h"

#include "event_loop_support.h"
#include "player_test_support.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolv::player_event_player_test {
namespace {

using namespace zolv::test;

// One presented beat: the label of its play and the length it was given.
struct Beat {
  std::string label;
  BeatDuration duration;
  friend bool operator==(const Beat&, const Beat&) = default;
};

std::ostream& operator<<(std::ostream& out, const Beat& beat) {
  return out << beat.label << " @" << beat.duration.count() << "us";
}

class EventPlayerTest : public ::testing::Test {
 protected:
  // changed also fires for commits and log lines, so a beat is recorded only when the active id
  // differs from the last one seen; each beat then appears once however often it notifies.
  EventPlayerTest() {
    QObject::connect(&state, &PresentedState::changed, [this] {
      ++notifications;
      if (state.active() && state.active()->id != lastBeatId_) {
        lastBeatId_ = state.active()->id;
        beats.push_back(Beat{state.active()->play->label(), state.active()->duration});
      }
    });
  }

  void startAt(MatchViewPayload payload) {
    player.start();
    port.deliver(snapshotOf(std::move(payload)));
  }
  void deliver(Json event, MatchViewPayload payload, bool autoPlayed = false) {
    port.deliver(eventOf(std::move(event), std::move(payload), autoPlayed));
  }
  // Fires each pending timer in turn, jumping the clock to its due time, until none is left;
  // timers armed along the way are fired too.
  void runAll() {
    while (clock.fireNext()) {
    }
  }
  std::vector<std::string> logLabels() const {
    std::vector<std::string> labels;
    for (const auto& entry : state.log()) {
      labels.push_back(entry.label);
    }
    return labels;
  }

  // The clock, port and state are declared before the player, so they are built before it and torn
  // down after it.
  ManualBeatScheduler clock;
  FakePort port{0};
  PresentedState state;
  EventPlayer player{testPlaybook(), port, state, &clock};
  std::vector<Beat> beats;
  int notifications = 0;

 private:
  // Starts at -1 so that a first active beat with any other id is recorded.
  std::int64_t lastBeatId_ = -1;
};

TEST(EventPlayerPace, PacedDurations) {
  struct Case {
    int ms;
    bool catchUp;
    int distanceIndex;
    BeatDuration expected;
  };
  // Traced from the cases: without catch-up a length is kept as is. With catch-up, at distance -1
  // or up to 10 a 1000 ms length becomes 300 ms, and from 11 on it becomes 50 ms. A nonzero result
  // never drops below 1 ms (5 ms gives 2 ms, 10 ms at distance 20 gives 1 ms), and zero stays
  // zero.
  const Case cases[] = {
      {400, false, -1, milliseconds(400)},  {400, false, 30, milliseconds(400)}, {1000, true, -1, milliseconds(300)},
      {1000, true, 10, milliseconds(300)},  {1000, true, 11, milliseconds(50)},  {5, true, 0, milliseconds(2)},
      {1, true, 0, milliseconds(1)},        {10, true, 20, milliseconds(1)},     {0, true, 0, BeatDuration::zero()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EventPlayer::pacedDuration(milliseconds(c.ms), c.catchUp, c.distanceIndex), c.expected)
        << c.ms << " ms, catch-up " << c.catchUp << ", distance " << c.distanceIndex;
  }
  // Whole milliseconds are scaled: 1999 us counts as 1 ms.
  EXPECT_EQ(EventPlayer::pacedDuration(std::chrono::microseconds(1999), true, 0), milliseconds(1));
  // Without catch-up the microseconds pass through untouched.
  EXPECT_EQ(EventPlayer::pacedDuration(std::chrono::microseconds(1999), false, 0), std::chrono::microseconds(1999));
}

TEST_F(EventPlayerTest, SnapshotIsShownAtOnceWithoutIdleNotice) {
  startAt(payloadAt(1));
  EXPECT_EQ(versionOf(state.payload()), 1);
  EXPECT_EQ(state.seq(), 1);
  EXPECT_EQ(port.idleCount, 0);
  EXPECT_EQ(port.attachCount, 1);
}

TEST_F(EventPlayerTest, EventsArrivingDuringABeatPlayInArrivalOrderEachWithItsLength) {
  startAt(payloadAt(1));
  deliver(tick(1, 700), payloadAt(2));
  deliver(tick(2, 250), payloadAt(3));
  deliver(Json{{"type", "turn_notice"}}, payloadAt(4));
  deliver(tick(3, 900), payloadAt(5));
  // The first tick is running, so the other three wait; the turn notice plays no beat but still
  // counts as queued.
  EXPECT_EQ(player.queuedCount(), 3u);
  EXPECT_EQ(port.idleCount, 0);

  clock.advance(milliseconds(699));
  EXPECT_EQ(versionOf(state.payload()), 1);
  clock.advance(milliseconds(1));
  EXPECT_EQ(versionOf(state.payload()), 2);
  // Version 2 is now committed, and the active beat already targets the next event's payload,
  // version 3.
  EXPECT_EQ(state.active()->target.stateVersion, 3);
  clock.advance(milliseconds(250));
  // The silent notice is folded in during the same pass, then the next beat.
  EXPECT_EQ(versionOf(state.payload()), 4);
  EXPECT_EQ(state.active()->target.stateVersion, 5);
  EXPECT_EQ(port.idleCount, 0);
  runAll();
  EXPECT_EQ(versionOf(state.payload()), 5);
  // Idle is reported once, and only after the last beat is committed.
  EXPECT_EQ(port.idleCount, 1);
  EXPECT_EQ(beats, (std::vector<Beat>{{"tick · seat 1", milliseconds(700)},
                                      {"tick · seat 2", milliseconds(250)},
                                      {"tick · seat 3", milliseconds(900)}}));
}

TEST_F(EventPlayerTest, SnapshotDuringABeatDropsBeatQueueEchoAndPendingAutoPlayedEvent) {
  startAt(payloadAt(1, turnOf(0, 1)));
  player.act(KavroAction{PlayCardAction{Card{Suit::s, 14}}});  // arms the echo
  ASSERT_TRUE(player.isBeating());
  // Queued behind the action beat, followed by the local seat's auto-played event, which would
  // otherwise hurry it.
  deliver(tick(1, 1000), payloadAt(2));
  deliver(tick(0, 1000), payloadAt(3), /*autoPlayed=*/true);
  player.pause();
  ASSERT_TRUE(player.isPaused());

  // The snapshot replaces everything: the beat, the queue, the pause and the awaited echo are
  // dropped, and no idle is reported.
  port.deliver(snapshotOf(payloadAt(9, turnOf(0, 2))));
  EXPECT_EQ(versionOf(state.payload()), 9);
  EXPECT_FALSE(state.active().has_value());
  EXPECT_FALSE(player.isPaused());
  EXPECT_FALSE(player.isBeating());
  EXPECT_EQ(player.queuedCount(), 0u);
  EXPECT_EQ(port.idleCount, 0);
  EXPECT_TRUE(player.canAct());  // no echo awaited any more
  // Timers armed before the snapshot must not commit anything later.
  clock.advance(milliseconds(10000));
  EXPECT_EQ(versionOf(state.payload()), 9);
  EXPECT_EQ(port.idleCount, 0);

  // The forgotten auto-played event no longer hurries anything.
  beats.clear();
  deliver(tick(1, 1000), payloadAt(10));
  deliver(tick(2, 1000), payloadAt(11));
  runAll();
  // Both ticks run their full 1000 ms, so nothing of the dropped auto-played event is left.
  EXPECT_EQ(beats, (std::vector<Beat>{{"tick · seat 1", milliseconds(1000)}, {"tick · seat 2", milliseconds(1000)}}));
  EXPECT_EQ(port.idleCount, 1);
}

TEST_F(EventPlayerTest, AutoPlayedOwnEventFifthInTheQueueHurriesTheFourBeforeIt) {
  startAt(payloadAt(1));
  deliver(tick(1, 1000), payloadAt(2));  // running while the backlog arrives
  deliver(tick(2, 1000), payloadAt(3));
  deliver(tick(3, 5), payloadAt(4));
  deliver(tick(1, 3), payloadAt(5));
  deliver(tick(2, 1), payloadAt(6));
  deliver(tick(0, 1000), payloadAt(7), /*autoPlayed=*/true);
  deliver(tick(3, 800), payloadAt(8));
  runAll();
  // The auto-played event is fifth in the queue, so the four before it sit at distances 3, 2, 1
  // and 0. 1000 ms becomes 300 ms, 5 ms becomes 2 ms, and 3 ms and 1 ms are floored at 1 ms. The
  // beat already running keeps its 1000 ms, and both the auto-played beat and the one after it run
  // full.
  EXPECT_EQ(beats, (std::vector<Beat>{{"tick · seat 1", milliseconds(1000)},
                                      {"tick · seat 2", milliseconds(300)},
                                      {"tick · seat 3", milliseconds(2)},
                                      {"tick · seat 1", milliseconds(1)},
                                      {"tick · seat 2", milliseconds(1)},
                                      {"tick · seat 0", milliseconds(1000)},
                                      {"tick · seat 3", milliseconds(800)}}));
  EXPECT_EQ(versionOf(state.payload()), 8);
}

TEST_F(EventPlayerTest, AutoPlayedOwnEventTwentiethPacesEightFastAndElevenAtCatchUp) {
  startAt(payloadAt(1));
  deliver(tick(1, 1000), payloadAt(2));
  for (int i = 0; i < 19; ++i) {
    deliver(tick(1 + i % 3, 1000), payloadAt(3 + i));
  }
  deliver(tick(0, 1000), payloadAt(22), /*autoPlayed=*/true);
  runAll();
  // One beat already running plus twenty queued.
  ASSERT_EQ(beats.size(), 21u);
  // The first eight queued beats are 18 down to 11 places from the auto-played event, beyond
  // distance 10, so each runs for 50 ms.
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(beats[i].duration, milliseconds(50)) << i;
  }
  // Distances 10 down to 0 fall in the 300 ms band.
  for (int i = 9; i <= 19; ++i) {
    EXPECT_EQ(beats[i].duration, milliseconds(300)) << i;
  }
  EXPECT_EQ(beats[20], (Beat{"tick · seat 0", milliseconds(1000)}));
}

TEST_F(EventPlayerTest, AnotherSeatsAutoPlayedEventHurriesNothing) {
  startAt(payloadAt(1));
  deliver(tick(1, 1000), payloadAt(2));
  deliver(tick(2, 1000), payloadAt(3));
  deliver(tick(3, 1000), payloadAt(4), /*autoPlayed=*/true);
  runAll();
  for (const Beat& beat : beats) {
    EXPECT_EQ(beat.duration, milliseconds(1000)) << beat;
  }
}

TEST_F(EventPlayerTest, TrailFromThePumpIsPacedButATrailAfterAFinishedBeatRunsFull) {
  startAt(payloadAt(1));
  deliver(tick(1, 1000), payloadAt(2));
  deliver(Json{{"type", "trump_declared"}}, payloadAt(3));
  deliver(Json{{"type", "trick_won"}}, payloadAt(4));
  deliver(tick(0, 1000), payloadAt(5), /*autoPlayed=*/true);
  runAll();
  // Here the deal plays for 150 ms, against the 500 ms it gets from idle in the next test, and the
  // trick with its collect trail is hurried as well.
  EXPECT_EQ(beats, (std::vector<Beat>{{"tick · seat 1", milliseconds(1000)},
                                      {"deal", milliseconds(150)},
                                      {"trick", milliseconds(180)},
                                      {"collect", milliseconds(300)},
                                      {"tick · seat 0", milliseconds(1000)}}));
}

TEST_F(EventPlayerTest, ZeroLengthPlayWithATrailCommitsAtOnceAndStartsTheTrail) {
  startAt(payloadAt(1));
  // From idle the zero-length play commits at once, and only its trail, whose keyframe carries
  // version 500, is left running.
  deliver(Json{{"type", "trump_declared"}}, payloadAt(3));
  EXPECT_EQ(versionOf(state.payload()), 3);
  ASSERT_TRUE(state.active().has_value());
  EXPECT_EQ(state.active()->play->label(), "deal");
  EXPECT_EQ(state.active()->target.stateVersion, 500);
  EXPECT_EQ(state.active()->duration, milliseconds(500));
  clock.advance(milliseconds(500));
  EXPECT_EQ(versionOf(state.payload()), 500);
  // Idle comes only once the trail's timer has fired.
  EXPECT_EQ(port.idleCount, 1);
}

TEST_F(EventPlayerTest, OwnCardEchoCommitsSilentlyWithoutASecondAnimation) {
  startAt(payloadAt(1, turnOf(0, 1)));
  // Runs inside send, when the optimistic action beat is already active.
  port.onSend = [this](const PlayerAction&) {
    // An offline session answers inside `send`: the echo, a bot's card and
    // the next turn of the local player.
    EXPECT_TRUE(state.active().has_value());
    EXPECT_EQ(state.active()->play->label(), "act · card");
    deliver(cardPlayed(0, Suit::h, 12), payloadAt(2));
    deliver(cardPlayed(1, Suit::h, 3), payloadAt(3));
    deliver(turnStarted(0, 2), payloadAt(4, turnOf(0, 2)));
  };
  ASSERT_TRUE(player.canAct());
  player.act(KavroAction{PlayCardAction{Card{Suit::h, 12}}});
  EXPECT_EQ(port.sent, (std::vector<std::string>{"PlayCard(Card(Suit.h, 12))"}));
  // The echo, the bot's card and the turn start all queue behind the action beat.
  EXPECT_EQ(player.queuedCount(), 3u);
  // The optimistic keyframe offers no input until the session answers.
  EXPECT_FALSE(state.active()->target.turn.has_value());

  clock.advance(milliseconds(400));
  // The echo was folded in at once; the bot's card is the only new beat.
  EXPECT_EQ(beats, (std::vector<Beat>{{"act · card", milliseconds(400)}, {"card · seat 1", milliseconds(400)}}));
  EXPECT_EQ(versionOf(state.payload()), 2);
  EXPECT_EQ(state.log().at(1).label, "echo · card · seat 0");
  runAll();
  EXPECT_EQ(versionOf(state.payload()), 4);
  EXPECT_TRUE(player.canAct());
  // The log reads newest first: the turn, the bot's card, the silent echo, the action, and the
  // snapshot's seek.
  EXPECT_EQ(logLabels(), (std::vector<std::string>{"turn_started", "card · seat 1", "echo · card · seat 0",
                                                   "act · card", "seek"}));
}

TEST_F(EventPlayerTest, PortAnsweringInsideAttachAndSendIsPresentedInOrder) {
  // The port answers inside attach, before start returns, with a snapshot, a 300 ms tick and the
  // local turn.
  port.onAttach = [](const StreamHandler& handler) {
    handler(snapshotOf(payloadAt(1)));
    handler(eventOf(tick(1, 300), payloadAt(2)));
    handler(eventOf(turnStarted(0, 1), payloadAt(3, turnOf(0, 1))));
  };
  std::optional<std::int64_t> shownAtSend;
  bool beatAtSend = true;
  port.onSend = [&](const PlayerAction&) {
    shownAtSend = state.seq();
    beatAtSend = state.active().has_value();
    deliver(Json{{"type", "deck_cut"}}, payloadAt(4));
    deliver(turnStarted(0, 2), payloadAt(5, turnOf(0, 2)));
  };
  player.start();
  EXPECT_EQ(state.active()->play->label(), "tick · seat 1");
  // The turn is not open to act on while the tick still plays.
  EXPECT_FALSE(player.canAct());
  clock.advance(milliseconds(300));
  ASSERT_TRUE(player.canAct());
  const auto seqBefore = state.seq();

  player.act(KavroAction{CutDeckAction{17}});
  ASSERT_EQ(port.sent, (std::vector<std::string>{"CutDeck(17)"}));
  // The silent plan was on screen before `send`; the answer came after it.
  EXPECT_EQ(shownAtSend, seqBefore + 1);
  EXPECT_FALSE(beatAtSend);
  EXPECT_EQ(logLabels().at(2), "act · cut");
  EXPECT_EQ(versionOf(state.payload()), 5);
  EXPECT_TRUE(player.canAct());
}

// An instant choice: the turn's own later event (its ready report, late on a
// slow link) shows the turn open again, yet nothing more leaves until the
// port has the answer to the first.
TEST_F(EventPlayerTest, AnInstantChoiceIsSentOnceUntilThePortHasItsAnswer) {
  startAt(payloadAt(1, turnOf(0, 1)));
  // Marks the port as still owing the answer once the action has gone out.
  port.onSend = [&](const PlayerAction&) { port.unanswered = true; };
  player.act(KavroAction{CutDeckAction{17}});
  // The same turn and version arrive again, as a late ready report would bring them.
  deliver(turnStarted(0, 1), payloadAt(1, turnOf(0, 1)));
  runAll();
  EXPECT_FALSE(player.canAct());
  player.act(KavroAction{CutDeckAction{17}});
  EXPECT_EQ(port.sent, (std::vector<std::string>{"CutDeck(17)"}));
  port.unanswered = false;
  EXPECT_TRUE(player.canAct());
}

TEST_F(EventPlayerTest, ActDoesNothingWhileTheTableIsBusy) {
  startAt(payloadAt(1, turnOf(0, 1)));
  const KavroAction card = PlayCardAction{Card{Suit::c, 9}};

  // Not the local seat's turn.
  port.deliver(snapshotOf(payloadAt(2, turnOf(1, 2))));
  player.act(card);
  // While a beat runs, while paused, with events queued.
  port.deliver(snapshotOf(payloadAt(3, turnOf(0, 3))));
  // Version 4 starts a 500 ms beat, and the next tick queues behind it.
  deliver(tick(1, 500), payloadAt(4, turnOf(0, 4)));
  player.act(card);
  deliver(tick(2, 500), payloadAt(5, turnOf(0, 4)));
  player.pause();
  player.act(card);
  player.resume();
  clock.advance(milliseconds(500));
  // The first tick has ended, and the second is now playing with nothing queued behind it.
  ASSERT_EQ(player.queuedCount(), 0u);
  ASSERT_TRUE(player.isBeating());
  player.act(card);
  EXPECT_TRUE(port.sent.empty());
  clock.advance(milliseconds(500));
  ASSERT_TRUE(player.canAct());

  // An action the playbook cannot plan is not sent.
  player.act(KavroAction{DeferTrumpAction{11}});
  EXPECT_TRUE(port.sent.empty());

  // While an echo is awaited, even when the turn comes back.
  player.act(card);
  ASSERT_EQ(port.sent.size(), 1u);
  // Lets the 400 ms action beat end.
  clock.advance(milliseconds(400));
  deliver(turnStarted(0, 5), payloadAt(6, turnOf(0, 5)));
  // The turn is back and nothing plays or waits, yet the echo is still owed.
  EXPECT_FALSE(player.isBeating());
  EXPECT_EQ(player.queuedCount(), 0u);
  EXPECT_FALSE(player.canAct());
  player.act(card);
  EXPECT_EQ(port.sent.size(), 1u);
}

TEST_F(EventPlayerTest, OneReadyPerTurnOnlyWhenThePresentationReachesIt) {
  startAt(payloadAt(1));
  deliver(tick(1, 400), payloadAt(2));
  // An awaitingReady turn for the local seat, queued behind the 400 ms tick.
  deliver(turnStarted(0, 7), payloadAt(3, turnOf(0, 7, TurnPhase::awaitingReady)));
  EXPECT_TRUE(port.readyTurnIds.empty());  // still queued behind the beat
  clock.advance(milliseconds(400));
  // Once the presentation reaches it, turn 7 is reported ready exactly once.
  EXPECT_EQ(port.readyTurnIds, (std::vector<std::int64_t>{7}));

  // The same turn presented again, by a snapshot and by an event.
  port.deliver(snapshotOf(payloadAt(4, turnOf(0, 7, TurnPhase::awaitingReady))));
  deliver(Json{{"type", "notice"}}, payloadAt(5, turnOf(0, 7, TurnPhase::awaitingReady)));
  // Other phases and other seats send nothing.
  deliver(Json{{"type", "notice"}}, payloadAt(6, turnOf(0, 8, TurnPhase::awaitingMove)));
  deliver(Json{{"type", "notice"}}, payloadAt(7, turnOf(1, 9, TurnPhase::awaitingReady)));
  EXPECT_EQ(port.readyTurnIds, (std::vector<std::int64_t>{7}));
  // A new turn id in the same phase is reported, even when it comes from a snapshot.
  port.deliver(snapshotOf(payloadAt(8, turnOf(0, 10, TurnPhase::awaitingReady))));
  EXPECT_EQ(port.readyTurnIds, (std::vector<std::int64_t>{7, 10}));
}

TEST_F(EventPlayerTest, PauseKeepsTheTimeLeftAndResumeContinues) {
  startAt(payloadAt(1));
  deliver(tick(1, 400), payloadAt(2));
  const auto beatId = state.active()->id;
  // 100 of the 400 ms have elapsed before the pause.
  clock.advance(milliseconds(100));
  player.pause();
  // While paused, moving the clock commits nothing.
  clock.advance(milliseconds(10000));
  EXPECT_EQ(versionOf(state.payload()), 1);
  EXPECT_EQ(state.active()->id, beatId);
  // A second pause changes nothing.
  player.pause();
  player.resume();
  EXPECT_EQ(state.active()->id, beatId);  // not begun again
  // The remaining 300 ms are kept: 299 ms is not enough, and the last 1 ms commits.
  clock.advance(milliseconds(299));
  EXPECT_EQ(versionOf(state.payload()), 1);
  clock.advance(milliseconds(1));
  EXPECT_EQ(versionOf(state.payload()), 2);
  player.resume();  // not paused: nothing
  // Only the one commit reported idle.
  EXPECT_EQ(port.idleCount, 1);
}

TEST_F(EventPlayerTest, ResumeAfterTheDeadlineCompletesAtOnce) {
  startAt(payloadAt(1));
  deliver(tick(1, 400), payloadAt(2));
  deliver(tick(2, 400), payloadAt(3));
  clock.stall(milliseconds(450));  // due, but the timer has not been delivered
  player.pause();
  // Resume finds the deadline passed, commits version 2 at once and starts the next tick.
  player.resume();
  EXPECT_EQ(versionOf(state.payload()), 2);
  EXPECT_EQ(state.active()->target.stateVersion, 3);
  EXPECT_EQ(beats.back(), (Beat{"tick · seat 2", milliseconds(400)}));
}

TEST_F(EventPlayerTest, FinishBeatCommitsTheKeyframeAndSkipsTheTrail) {
  startAt(payloadAt(1));
  deliver(Json{{"type", "round_won"}}, payloadAt(2));
  clock.advance(milliseconds(100));
  // Finishing mid-beat commits version 2 and drops the trail, so the pump drains and idle is
  // reported.
  player.finishBeat();
  EXPECT_EQ(versionOf(state.payload()), 2);
  EXPECT_FALSE(state.active().has_value());
  EXPECT_EQ(port.idleCount, 1);
  runAll();
  // Only the round beat was ever begun; its trail never was.
  EXPECT_EQ(beats, (std::vector<Beat>{{"round", milliseconds(1000)}}));

  // Without skipping, the hold follows the round beat.
  deliver(Json{{"type", "round_won"}}, payloadAt(3));
  // This time the round beat runs its full 1000 ms, and the 2800 ms hold trail follows it.
  clock.advance(milliseconds(1000));
  EXPECT_EQ(state.active()->play->label(), "hold");
  EXPECT_EQ(state.active()->duration, milliseconds(2800));
  // Paused, too, the beat ends at once.
  player.pause();
  player.finishBeat();
  // finishBeat also clears the pause.
  EXPECT_FALSE(player.isPaused());
  EXPECT_FALSE(state.active().has_value());
  EXPECT_EQ(versionOf(state.payload()), 3);
  const auto seq = state.seq();
  player.finishBeat();  // idle: nothing
  EXPECT_EQ(state.seq(), seq);
}

TEST_F(EventPlayerTest, IdleIsReportedWhenThePumpDrainsNeverOnASnapshot) {
  startAt(payloadAt(1));
  deliver(Json{{"type", "notice"}}, payloadAt(2));
  // A notice plays no beat, so the pump drains at once and idle is reported.
  EXPECT_EQ(port.idleCount, 1);
  deliver(tick(1, 100), payloadAt(3));
  EXPECT_EQ(port.idleCount, 1);
  clock.advance(milliseconds(100));
  EXPECT_EQ(port.idleCount, 2);
  port.deliver(snapshotOf(payloadAt(4)));
  // A snapshot never counts as draining the pump.
  EXPECT_EQ(port.idleCount, 2);
}

TEST_F(EventPlayerTest, MalformedEventIsSkippedWithALogLineAndLaterEventsStillPlay) {
  WarningCapture warnings;
  startAt(payloadAt(1));
  // Idle: the malformed event is delivered straight into the pump.
  deliver(Json{{"type", "card_played"}, {"seat", 2}, {"card", {{"suit", "X"}, {"rank", 5}}}}, payloadAt(2));
  EXPECT_EQ(versionOf(state.payload()), 1);
  EXPECT_FALSE(state.active().has_value());
  // Exactly one warning line, and it names the event's type.
  ASSERT_EQ(WarningCapture::lines().size(), 1u);
  EXPECT_EQ(WarningCapture::lines()[0].rfind("EventPlayer: skipped a \"card_played\" event", 0), 0u)
      << WarningCapture::lines()[0];

  // Queued behind a beat: skipped when its turn comes, the rest goes on.
  deliver(tick(1, 200), payloadAt(3));
  // This card event has no seat at all.
  deliver(Json{{"type", "card_played"}, {"card", cardJson(Suit::d, 4)}}, payloadAt(4));
  deliver(cardPlayed(3, Suit::d, 9), payloadAt(5));
  deliver(turnStarted(0, 2), payloadAt(6, turnOf(0, 2)));
  runAll();
  EXPECT_EQ(WarningCapture::lines().size(), 2u);
  // The bad event adds no beat, and the next card plays its full 400 ms.
  EXPECT_EQ(beats, (std::vector<Beat>{{"tick · seat 1", milliseconds(200)}, {"card · seat 3", milliseconds(400)}}));
  EXPECT_EQ(versionOf(state.payload()), 6);
  EXPECT_TRUE(player.canAct());
  EXPECT_GE(port.idleCount, 2);
}

TEST_F(EventPlayerTest, FailingListenerDoesNotStopThePresentation) {
  WarningCapture warnings;
  startAt(payloadAt(1));
  bool failOnce = true;
  // Throws once, from the first notification that shows seat 1's tick.
  QObject::connect(&state, &PresentedState::changed, [&] {
    if (failOnce && state.active() && state.active()->play->label() == "tick · seat 1") {
      failOnce = false;
      throw std::runtime_error("screen fault");
    }
  });
  deliver(tick(1, 100), payloadAt(2));
  deliver(tick(2, 100), payloadAt(3));
  runAll();
  EXPECT_EQ(versionOf(state.payload()), 3);
  // The throw turns into one warning line, and both ticks are still committed.
  EXPECT_EQ(WarningCapture::lines().size(), 1u);
}

TEST_F(EventPlayerTest, AfterDisposeEveryEntryPointDoesNothing) {
  startAt(payloadAt(1, turnOf(0, 1)));
  deliver(tick(1, 400), payloadAt(2));
  deliver(tick(2, 400), payloadAt(3));
  const auto seq = state.seq();
  const int notified = notifications;

  // Dispose detaches from the port; a second call does not detach again.
  player.dispose();
  EXPECT_EQ(port.detachCount, 1);
  EXPECT_FALSE(port.attached());
  player.dispose();
  EXPECT_EQ(port.detachCount, 1);

  // The handler the port still holds is fed a snapshot with a ready turn and then an event, and
  // neither may reach the state or the port.
  port.lastHandler(snapshotOf(payloadAt(9, turnOf(0, 9, TurnPhase::awaitingReady))));
  port.lastHandler(eventOf(tick(3, 10), payloadAt(10)));
  EXPECT_FALSE(player.canAct());
  player.act(KavroAction{CutDeckAction{3}});
  player.pause();
  player.resume();
  player.finishBeat();
  // start after dispose does not attach again.
  player.start();
  runAll();
  EXPECT_EQ(state.seq(), seq);
  EXPECT_EQ(notifications, notified);
  EXPECT_TRUE(port.sent.empty());
  EXPECT_TRUE(port.readyTurnIds.empty());
  EXPECT_EQ(port.attachCount, 1);
  // Dispose left no timer armed, so the queued ticks never commit.
  EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(EventPlayerTest, DisposeFromAListenerStopsAtOnce) {
  startAt(payloadAt(1));
  // Disposes during the notification for version 2, whose payload carries an awaitingReady turn.
  QObject::connect(&state, &PresentedState::changed, [this] {
    if (state.payload() && state.payload()->stateVersion == 2) {
      player.dispose();
    }
  });
  deliver(tick(1, 100), payloadAt(2, turnOf(0, 3, TurnPhase::awaitingReady)));
  deliver(tick(2, 100), payloadAt(3));
  clock.advance(milliseconds(100));
  EXPECT_EQ(versionOf(state.payload()), 2);
  EXPECT_FALSE(state.active().has_value());
  // Disposing inside the commit stops the ready report, the next beat and the idle report.
  EXPECT_TRUE(port.readyTurnIds.empty());
  EXPECT_EQ(clock.pendingCount(), 0u);
  EXPECT_EQ(port.idleCount, 0);
}

TEST_F(EventPlayerTest, DisposeWhileThePortAnswersInsideAttachLeavesNoHandler) {
  // Every change disposes the player, so the first snapshot delivered inside attach disposes it
  // before attach returns.
  QObject::connect(&state, &PresentedState::changed, [this] { player.dispose(); });
  port.onAttach = [](const StreamHandler& handler) { handler(snapshotOf(payloadAt(1))); };
  player.start();
  // The player still detaches, leaving the port with no handler.
  EXPECT_FALSE(port.attached());
  EXPECT_EQ(port.detachCount, 1);
}

// A session resumed from a draft runs its bots inside `attach`; when they
// throw, the failure comes back from start instead of reaching the event
// loop, and the handler the session may still hold does nothing any more.
TEST_F(EventPlayerTest, SessionThrowingInsideAttachIsReturnedAndDisposesThePlayer) {
  port.onAttach = [](const StreamHandler& handler) {
    handler(snapshotOf(payloadAt(1)));
    throw std::runtime_error("You must ask for kavro before playing.");
  };
  std::optional<std::string> failure;
  // start catches the session's throw and returns its message instead of rethrowing.
  EXPECT_NO_THROW(failure = player.start());
  EXPECT_EQ(failure, std::optional<std::string>("You must ask for kavro before playing."));
  const std::int64_t seq = state.seq();
  // The handler the port kept no longer changes the state.
  port.lastHandler(snapshotOf(payloadAt(5, turnOf(0, 5))));
  EXPECT_EQ(state.seq(), seq);
  EXPECT_FALSE(player.canAct());
  // A second start returns nothing and does not attach again.
  EXPECT_EQ(player.start(), std::nullopt);
  EXPECT_EQ(port.attachCount, 1);

  port.onAttach = nullptr;
  // A fresh player on the same port attaches normally.
  EventPlayer next(testPlaybook(), port, state, &clock);
  EXPECT_EQ(next.start(), std::nullopt);
  EXPECT_TRUE(port.attached());
}

TEST_F(EventPlayerTest, FailedSendShowsTheTableAsBeforeAndTheTurnStaysOpen) {
  startAt(payloadAt(1, turnOf(0, 1)));
  port.onSend = [](const PlayerAction&) { throw std::runtime_error("engine gone"); };
  WarningCapture warnings;
  player.act(KavroAction{PlayCardAction{Card{Suit::c, 9}}});
  ASSERT_EQ(port.sent.size(), 1u);
  EXPECT_FALSE(player.isBeating());
  ASSERT_TRUE(state.payload().has_value());
  // The optimistic keyframe is rolled back to the payload shown before the action.
  EXPECT_EQ(*state.payload(), payloadAt(1, turnOf(0, 1)));
  EXPECT_TRUE(player.canAct());
  ASSERT_FALSE(WarningCapture::lines().empty());
  // The failure's message is carried into the warning line.
  EXPECT_NE(WarningCapture::lines().back().find("engine gone"), std::string::npos);
}

}  // namespace
}  // namespace zolv::player_event_player_test

namespace zolv::player_event_player_test {
namespace {

using namespace zolv::test;

// Without a scheduler of its own the player runs on real time. The wait is
// bounded and ends as soon as the beat has completed.
TEST(EventPlayerRealTime, BeatCompletesOnTheEventLoop) {
  FakePort port(0);
  PresentedState state;
  // No scheduler argument is passed, so timers run on the event loop.
  EventPlayer player(testPlaybook(), port, state);
  player.start();
  port.deliver(snapshotOf(payloadAt(1)));
  port.deliver(eventOf(tick(1, 1), payloadAt(2)));
  EXPECT_TRUE(player.isBeating());
  spinUntil([&] { return !player.isBeating(); });
  // The tick committed, and the drained pump reported idle.
  EXPECT_EQ(versionOf(state.payload()), 2);
  EXPECT_EQ(port.idleCount, 1);
}

}  // namespace
}  // namespace zolv::player_event_player_test
