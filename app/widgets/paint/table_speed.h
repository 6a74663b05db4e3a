#pragma once

// The table's one speed: how many times faster than real time the table runs
// (the app's --speed; 1 by default). Every frame clock's real time runs at
// this speed, so every animation controller, every wait on a clock (the cut
// replay's included) and every beat of a FrameClockBeatScheduler follows it;
// the durations themselves stay the named numbers at normal pace.

#include "platform/beat_scheduler.h"
#include "widgets/paint/frame_clock.h"

#include <QPointer>

#include <functional>
#include <map>

namespace zolv {

double tableSpeed();
// Keeps each clock's current time (a manual clock moves only by its
// advances anyway). A speed that is not above 0 is an std::invalid_argument.
void setTableSpeed(double speed);

// Beats on a frame clock's time: in real time a precise timer waits the
// delay divided by the table's speed; on a manual clock a beat fires on the
// advance that reaches its due time.
class FrameClockBeatScheduler final : public BeatScheduler {
 public:
  // The shared clock when none is given.
  explicit FrameClockBeatScheduler(FrameClock* clock = nullptr);
  ~FrameClockBeatScheduler() override;

  BeatTime now() const override;
  TimerId startOneShot(BeatDuration delay, std::function<void()> callback) override;
  void cancel(TimerId id) override;

 private:
  void fire(TimerId id);

  struct Pending {
    BeatScheduler::TimerId realTimer = 0;  // real time
    FrameClock::ListenerId listener = 0;   // manual
    std::function<void()> callback;
  };
  QPointer<FrameClock> clock_;
  QtBeatScheduler real_;
  TimerId nextId_ = 1;
  std::map<TimerId, Pending> timers_;
};

}  // namespace zolv
