// The stream audit that the offline simulator and the session tests rely on:
// it passes a well-formed stream and names each kind of breach.

#include "session/stream_audit.h"

#include <gtest/gtest.h>

#include <vector>

namespace zolv::session_stream_audit_test {
namespace {

// Builds a bare payload at the given state version. A turn id, when given, adds a turn at seat 0
// awaiting a move, so the audit has a turn id to compare.
MatchViewPayload at(std::int64_t version, std::optional<std::int64_t> turnId = std::nullopt) {
  MatchViewPayload payload;
  payload.stateVersion = version;
  if (turnId) payload.turn = TurnInfo{*turnId, 0, TurnPhase::awaitingMove, 0, 0};
  return payload;
}

// A snapshot message whose payload comes from at(), with an optional turn id.
StreamMessage snap(std::int64_t version, std::optional<std::int64_t> turnId = std::nullopt) {
  return StreamSnapshot{at(version, turnId)};
}

// An engine event named only by its type. stepEnd marks the message that closes a step.
StreamMessage ev(const char* type, bool stepEnd, std::int64_t version, std::optional<std::int64_t> turnId = {}) {
  return StreamEvent{Json{{"type", type}}, stepEnd, at(version, turnId), false};
}

// A turn_started event that always closes a step. The turn id appears both in the event body and
// in the payload's turn.
StreamMessage turn(std::int64_t turnId, std::int64_t version) {
  return StreamEvent{Json{{"type", "turn_started"}, {"seat", 0}, {"turnId", turnId}, {"readyExpiresAt", 0}}, true,
                     at(version, turnId), false};
}

// Calls finish() before counting, so a step still open at the end of the stream counts as a
// problem.
int problemsIn(const std::vector<StreamMessage>& stream) {
  StreamAudit audit;
  for (const StreamMessage& message : stream) audit.observe(message);
  audit.finish();
  return static_cast<int>(audit.problems().size());
}

TEST(StreamAuditTest, WellFormedStreamPasses) {
  StreamAudit audit;
  // The versions here grow by the number of events in each step: deck_cut takes 1 to 2,
  // card_played plus trick_won take 2 to 4, and the last card_played takes 4 to 5. Turn messages
  // and the snapshot keep the version they follow.
  for (const StreamMessage& m : std::vector<StreamMessage>{
           snap(1), ev("deck_cut", true, 2), ev("card_played", false, 4, 1), ev("trick_won", true, 4, 1),
           turn(1, 4), snap(4, 1), turn(1, 4),  // a refusal repeats the turn
           ev("card_played", true, 5), turn(2, 5)}) {
    audit.observe(m);
  }
  audit.finish();
  // gtest builds the streamed message only when the check fails.
  EXPECT_TRUE(audit.clean()) << audit.problems().front();
  // Three steps (deck_cut, card_played with trick_won, the last card_played), four engine events,
  // and two turns: the repeated turn 1 is not counted a second time.
  EXPECT_EQ(audit.steps(), 3);
  EXPECT_EQ(audit.engineEvents(), 4);
  EXPECT_EQ(audit.turnsAnnounced(), 2);
  EXPECT_EQ(audit.lastTurnId(), 2);
}

TEST(StreamAuditTest, BreachesAreFound) {
  struct Case {
    const char* what;
    std::vector<StreamMessage> stream;
  };
  // Each case starts from a snapshot at version 0 and breaks one rule. The loop asks only for at
  // least one problem, not for which one.
  const std::vector<Case> cases = {
      {"step left open", {snap(0), ev("a", false, 2)}},
      {"snapshot inside a step", {snap(0), ev("a", false, 2), snap(2)}},
      {"version off by one", {snap(0), ev("a", false, 3), ev("b", true, 3)}},
      {"versions differ inside a step", {snap(0), ev("a", false, 2), ev("b", true, 1)}},
      {"snapshot moves the version", {snap(0), snap(2)}},
      {"turn id skipped", {snap(0), ev("a", true, 1), turn(2, 1)}},
      {"turn moves the version", {snap(0), turn(1, 3)}},
      {"turn inside a step", {snap(0), ev("a", false, 2), turn(1, 2)}},
  };
  for (const Case& c : cases) {
    EXPECT_GT(problemsIn(c.stream), 0) << c.what;
  }
}

}  // namespace
}  // namespace zolv::session_stream_audit_test
