/*
 * Implements FrameClockBeatScheduler. Each one-shot gets an id and a Pending entry in timers_,
 * armed either as a frame-clock listener on a manual clock or as a timer on the inner
 * QtBeatScheduler scaled by tableSpeed(). Whichever source fires calls fire(), which removes the
 * entry before running the callback. cancel and the destructor undo the entry's clock listener,
 * and cancel also cancels a real timer. clock_ is a QPointer, so a deleted clock reads as null and
 * is skipped.
 */
#include "widgets/paint/table_speed.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace zolv {

// tableSpeed() and setTableSpeed() live with the frame clock, whose time they
// scale.

FrameClockBeatScheduler::FrameClockBeatScheduler(FrameClock* clock)
    : clock_(clock != nullptr ? clock : FrameClock::shared()) {}

// Removes clock listeners, whose lambdas capture this and must not run after the scheduler is
// gone.
FrameClockBeatScheduler::~FrameClockBeatScheduler() {
  for (const auto& [id, pending] : timers_) {
    if (pending.listener != 0 && clock_) clock_->unsubscribe(pending.listener);
  }
}

BeatTime FrameClockBeatScheduler::now() const {
  // With no clock, the time is always 0.
  const double ms = clock_ ? clock_->now() : 0.0;
  return BeatTime(std::chrono::duration_cast<BeatDuration>(std::chrono::duration<double, std::milli>(ms)));
}

BeatScheduler::TimerId FrameClockBeatScheduler::startOneShot(BeatDuration delay, std::function<void()> callback) {
  const TimerId id = nextId_++;
  Pending pending{0, 0, std::move(callback)};
  // Negative delays clamp to 0, so they fire on the next advance or as soon as the real timer can.
  const double delayMs = std::max(0.0, std::chrono::duration<double, std::milli>(delay).count());
  // The mode is sampled when the timer is armed. A timer already armed keeps the path chosen here.
  if (clock_ && clock_->mode() == FrameClock::Mode::manual) {
    const double dueMs = clock_->now() + delayMs;
    // The listener runs on every advance. With now at 100 ms and a delay of 250, the due time is
    // 350: an advance to 300 does nothing, and an advance to 350 fires. The 1e-9 tolerance lets an
    // advance that lands on the due time despite rounding still fire.
    pending.listener = clock_->subscribe([this, id, dueMs](double nowMs) {
      if (nowMs + 1e-9 >= dueMs) fire(id);
    });
  } else {
    // The real wait is divided by the speed: a 600 ms delay at speed 2 waits 300 ms.
    pending.realTimer = real_.startOneShot(
        std::chrono::duration_cast<BeatDuration>(std::chrono::duration<double, std::milli>(delayMs / tableSpeed())),
        [this, id] { fire(id); });
  }
  timers_.emplace(id, std::move(pending));
  return id;
}

void FrameClockBeatScheduler::cancel(TimerId id) {
  const auto it = timers_.find(id);
  if (it == timers_.end()) return;
  // An unknown, cancelled or already-fired id returns above without effect.
  if (it->second.realTimer != 0) real_.cancel(it->second.realTimer);
  if (it->second.listener != 0 && clock_) clock_->unsubscribe(it->second.listener);
  timers_.erase(it);
}

// Both arming paths end here. An id that was cancelled in the meantime finds no entry and does
// nothing.
void FrameClockBeatScheduler::fire(TimerId id) {
  const auto it = timers_.find(id);
  if (it == timers_.end()) return;
  // Forget the timer before the callback runs: the callback may arm or cancel.
  std::function<void()> callback = std::move(it->second.callback);
  // On the manual path, the listener is dropped so the fired timer cannot fire again on later
  // advances.
  if (it->second.listener != 0 && clock_) clock_->unsubscribe(it->second.listener);
  timers_.erase(it);
  callback();
}

}  // namespace zolv
