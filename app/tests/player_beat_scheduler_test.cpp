/*
 * Exercises the two beat schedulers. The manual one's clock moves only through advance, fireNext
 * or stall, and it fires due one-shot timers inside that call. The Qt one waits on the event loop.
 * The tests pin down firing order, the time a callback sees, cancellation and pendingCount.
 */
#include "player/beat_scheduler.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event_loop_support.h"

namespace zolv::player_beat_scheduler_test {
namespace {

using std::chrono::milliseconds;

TEST(ManualBeatScheduler, FiresDueTimersInOrderOfDueTimeThenArming) {
  ManualBeatScheduler scheduler;
  std::vector<std::string> fired;
  scheduler.startOneShot(milliseconds(30), [&] { fired.push_back("c"); });
  scheduler.startOneShot(milliseconds(10), [&] { fired.push_back("a"); });
  // This timer is due at the same time as "a" but is armed later, so it fires second.
  scheduler.startOneShot(milliseconds(10), [&] { fired.push_back("b"); });
  scheduler.advance(milliseconds(9));
  EXPECT_TRUE(fired.empty());
  scheduler.advance(milliseconds(1));
  EXPECT_EQ(fired, (std::vector<std::string>{"a", "b"}));
  // After the step to 10 ms only "c" is left, due 20 ms later.
  EXPECT_EQ(scheduler.nextDelay(), milliseconds(20));
  scheduler.advance(milliseconds(100));
  EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(ManualBeatScheduler, CallbackSeesItsDueTimeAndTimersArmedInsideFireWithinTheStep) {
  ManualBeatScheduler scheduler;
  const BeatTime start = scheduler.now();
  std::vector<BeatDuration> seen;
  scheduler.startOneShot(milliseconds(10), [&] {
    seen.push_back(scheduler.now() - start);
    // Armed at 10 ms for 5 ms, so it is due at 15 ms, still inside the 100 ms step, and fires
    // within it.
    scheduler.startOneShot(milliseconds(5), [&] { seen.push_back(scheduler.now() - start); });
  });
  scheduler.advance(milliseconds(100));
  EXPECT_EQ(seen, (std::vector<BeatDuration>{milliseconds(10), milliseconds(15)}));
  EXPECT_EQ(scheduler.now() - start, milliseconds(100));
}

TEST(ManualBeatScheduler, CancelledTimerNeverFires) {
  ManualBeatScheduler scheduler;
  int fired = 0;
  const auto id = scheduler.startOneShot(milliseconds(10), [&] { ++fired; });
  scheduler.cancel(id);
  // Cancelling twice, or cancelling an id never handed out, is expected to do nothing.
  scheduler.cancel(id);
  scheduler.cancel(12345);
  // With nothing pending, fireNext reports false.
  EXPECT_FALSE(scheduler.fireNext());
  scheduler.advance(milliseconds(50));
  EXPECT_EQ(fired, 0);
}

TEST(ManualBeatScheduler, FireNextJumpsToTheNextDueTime) {
  ManualBeatScheduler scheduler;
  const BeatTime start = scheduler.now();
  int fired = 0;
  scheduler.startOneShot(milliseconds(250), [&] { ++fired; });
  EXPECT_TRUE(scheduler.fireNext());
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(scheduler.now() - start, milliseconds(250));
}

// The real scheduler runs on the event loop; the wait is bounded and ends as
// soon as the timer has fired.
TEST(QtBeatScheduler, FiresOnceAndCancelStopsATimer) {
  QtBeatScheduler scheduler;
  int fired = 0;
  int cancelledFired = 0;
  const auto cancelled = scheduler.startOneShot(milliseconds(1), [&] { ++cancelledFired; });
  scheduler.cancel(cancelled);
  scheduler.startOneShot(milliseconds(1), [&] { ++fired; });
  // The cancelled timer is no longer counted as pending.
  EXPECT_EQ(scheduler.pendingCount(), 1u);
  spinUntil([&] { return fired != 0; });
  // One more pass of the event loop gives the cancelled timer every chance to fire before the
  // counts are checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(cancelledFired, 0);
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

}  // namespace
}  // namespace zolv::player_beat_scheduler_test
