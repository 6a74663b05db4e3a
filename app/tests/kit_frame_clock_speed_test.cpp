// The table's one speed: every frame clock's real time runs at it, and so
// do the beats that run on a frame clock's time.

#include "widgets/paint/table_speed.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "event_loop_support.h"

namespace zolv::kit_frame_clock_speed_test {
namespace {

using std::chrono::milliseconds;

// Restores the normal speed, whatever the test did.
struct SpeedScope {
  ~SpeedScope() { setTableSpeed(1); }
};

TEST(TableSpeed, EveryRealTimeClockRunsThatManyTimesFasterFromWhereItStood) {
  SpeedScope scope;
  FrameClock clock;
  FrameClock manual(FrameClock::Mode::manual);
  QThread::msleep(50);
  const double before = clock.now();
  setTableSpeed(1000);
  EXPECT_GE(clock.now(), before) << "a new speed keeps the current time";
  // Scaling the 50 ms already passed would add 50 s; a stall of the machine
  // adds at most a few.
  EXPECT_LT(clock.now(), before + 25000) << "the time already passed is not scaled";
  const double start = clock.now();
  QThread::msleep(20);
  EXPECT_GE(clock.now() - start, 1000 * 20 * 0.99);
  manual.advance(100);
  EXPECT_EQ(manual.now(), 100) << "manual time moves only by its advances";
  setTableSpeed(1);
  EXPECT_GE(clock.now(), start + 1000 * 20 * 0.99);
  EXPECT_THROW(setTableSpeed(0), std::invalid_argument);
  EXPECT_THROW(setTableSpeed(-2), std::invalid_argument);
  EXPECT_EQ(tableSpeed(), 1);
}

TEST(FrameClockBeatScheduler, OnAManualClockABeatFiresOnTheAdvanceThatReachesIt) {
  FrameClock clock(FrameClock::Mode::manual);
  FrameClockBeatScheduler scheduler(&clock);
  std::vector<int> fired;
  scheduler.startOneShot(milliseconds(100), [&] { fired.push_back(1); });
  const BeatScheduler::TimerId cancelled = scheduler.startOneShot(milliseconds(50), [&] { fired.push_back(2); });
  scheduler.startOneShot(milliseconds(-5), [&] { fired.push_back(3); });
  scheduler.cancel(cancelled);
  clock.advance(0);
  EXPECT_EQ(fired, (std::vector<int>{3})) << "a negative delay counts as zero";
  clock.advance(99);
  EXPECT_EQ(fired, (std::vector<int>{3}));
  clock.advance(1);
  EXPECT_EQ(fired, (std::vector<int>{3, 1}));
  EXPECT_EQ(scheduler.now().time_since_epoch(), milliseconds(100));
  EXPECT_EQ(clock.listenerCount(), 0u) << "spent and cancelled beats leave the clock";
}

TEST(FrameClockBeatScheduler, InRealTimeABeatWaitsItsDelayDividedByTheSpeed) {
  SpeedScope scope;
  setTableSpeed(1000);
  FrameClock clock;
  FrameClockBeatScheduler scheduler(&clock);
  const BeatTime armed = scheduler.now();
  bool fired = false;
  BeatTime firedAt{};
  // A minute of table time: at the normal speed this would outlast the wait.
  scheduler.startOneShot(milliseconds(60000), [&] {
    fired = true;
    firedAt = scheduler.now();
  });
  // Far below the minute the beat would take at the normal speed.
  ASSERT_TRUE(spinUntil([&] { return fired; }, 20000));
  EXPECT_GE(firedAt - armed, milliseconds(60000)) << "never before its table time has passed";
}

}  // namespace
}  // namespace zolv::kit_frame_clock_speed_test
