/*
 * Tests PresentedState, which holds the shown payload, the one active beat and a step counter
 * (seq) with a capped log. begin() records a beat towards a target payload but leaves the shown
 * payload alone until commit(). seek() replaces the payload outright and drops any active beat.
 * commitSilent() and commitEcho() apply payloads directly without touching the active beat. The
 * fixture counts each changed signal so tests can check how many notifications a sequence of calls
 * produced.
 */
#include "player/presented_state.h"

#include "player_test_support.h"

#include <gtest/gtest.h>

namespace zolv::player_presented_state_test {
namespace {

using namespace zolv::test;

GamePlayPtr playNamed(const std::string& label, int ms = 100) {
  return std::make_shared<TestPlay>(label, milliseconds(ms));
}

class PresentedStateTest : public ::testing::Test {
 protected:
  PresentedStateTest() {
    // Each emission of changed bumps the counter; the tests compare it against exact totals.
    QObject::connect(&state, &PresentedState::changed, [this] { ++notifications; });
  }
  PresentedState state;
  int notifications = 0;
};

TEST_F(PresentedStateTest, BeginStartsABeatWithoutChangingThePayload) {
  state.seek(payloadAt(1));
  state.begin(playNamed("card"), payloadAt(2), milliseconds(400));
  ASSERT_TRUE(state.active().has_value());
  EXPECT_EQ(state.active()->id, state.seq());
  EXPECT_EQ(state.active()->duration, milliseconds(400));
  EXPECT_EQ(versionOf(state.payload()), 1);
  state.commit();
  EXPECT_FALSE(state.active().has_value());
  EXPECT_EQ(versionOf(state.payload()), 2);
  EXPECT_EQ(state.seq(), 2);
  // Trace: seek, begin and commit each notify once, giving 3.
  EXPECT_EQ(notifications, 3);
}

TEST_F(PresentedStateTest, SecondBeginReplacesTheFirstTweenWhoseTargetIsNeverCommitted) {
  state.begin(playNamed("first"), payloadAt(1), milliseconds(100));
  state.begin(playNamed("second"), payloadAt(2), milliseconds(200));
  EXPECT_EQ(state.active()->play->label(), "second");
  // Each begin advances seq, so the second beat gets id 2 and the first target, version 1, is
  // never shown.
  EXPECT_EQ(state.active()->id, 2);
  state.commit();
  EXPECT_EQ(versionOf(state.payload()), 2);
}

TEST_F(PresentedStateTest, CommitAfterSeekDoesNothingAndDoesNotNotify) {
  state.begin(playNamed("card"), payloadAt(2), milliseconds(400));
  state.seek(payloadAt(7));
  EXPECT_FALSE(state.active().has_value());
  const int before = notifications;
  const auto seq = state.seq();
  state.commit();
  // With no active beat, commit emits nothing and leaves seq unchanged.
  EXPECT_EQ(notifications, before);
  EXPECT_EQ(state.seq(), seq);
  EXPECT_EQ(versionOf(state.payload()), 7);
}

TEST_F(PresentedStateTest, SilentCommitsMoveTheCounterAndLeaveTheBeatAlone) {
  state.begin(playNamed("card"), payloadAt(2), milliseconds(400));
  state.commitSilent(std::make_shared<SilentPlay>("turn"), payloadAt(3));
  EXPECT_EQ(state.seq(), 2);
  EXPECT_EQ(versionOf(state.payload()), 3);
  EXPECT_TRUE(state.active().has_value());
  state.commitEcho(playNamed("card · seat 0"), payloadAt(4));
  // Trace: begin takes seq to 1, the silent commit to 2 and the echo to 3, while the beat stays
  // active throughout.
  EXPECT_EQ(state.seq(), 3);
  EXPECT_EQ(state.log().front().label, "echo · card · seat 0");
  EXPECT_EQ(notifications, 3);
}

TEST_F(PresentedStateTest, LogKeepsTheNewestFortyStepsNewestFirst) {
  for (int step = 1; step <= 41; ++step) {
    state.commitSilent(std::make_shared<SilentPlay>("step " + std::to_string(step)), payloadAt(step));
  }
  ASSERT_EQ(state.log().size(), 40u);
  EXPECT_EQ(state.log().front().label, "step 41");
  // 41 steps into a 40-entry log drop step 1, so the oldest entry kept is step 2.
  EXPECT_EQ(state.log().back().label, "step 2");
  EXPECT_EQ(state.seq(), 41);
}

TEST(CloseTurn, KeepsEverythingButTheTurn) {
  MatchViewPayload payload = payloadAt(9, turnOf(2, 44, TurnPhase::awaitingReady));
  payload.status = MatchStatus::complete;
  payload.winner = 1;
  payload.log = {"a", "b"};
  const MatchViewPayload closed = closeTurn(payload);
  EXPECT_FALSE(closed.turn.has_value());
  EXPECT_EQ(closed.view, payload.view);
  EXPECT_EQ(closed.status, MatchStatus::complete);
  EXPECT_EQ(closed.winner, 1);
  EXPECT_EQ(closed.log, payload.log);
  EXPECT_EQ(closed.stateVersion, 9);
  // closeTurn returns a copy; the input still has its turn.
  EXPECT_TRUE(payload.turn.has_value());
}

}  // namespace
}  // namespace zolv::player_presented_state_test
