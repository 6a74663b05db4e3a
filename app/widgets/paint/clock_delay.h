#pragma once

// A wait on the frame clock: `fire` runs once the clock reaches `ms` from
// now, so manual time moves it like any animation and the table's speed
// scales it. Destroying or cancelling it first means it never runs.

#include <QPointer>

#include <functional>
#include <utility>

#include "widgets/paint/frame_clock.h"

namespace zolv {

class ClockDelay {
 public:
  ClockDelay(FrameClock* clock, double ms, std::function<void()> fire)
      : clock_(clock), dueMs_(clock->now() + ms), fire_(std::move(fire)) {
    id_ = clock->subscribe([this](double nowMs) {
      if (nowMs + 1e-9 < dueMs_) return;
      std::function<void()> fire = std::move(fire_);
      cancel();
      fire();  // may delete this object: nothing of it is touched afterwards
    });
  }
  ~ClockDelay() { cancel(); }
  ClockDelay(const ClockDelay&) = delete;
  ClockDelay& operator=(const ClockDelay&) = delete;

  void cancel() {
    if (id_ != 0 && clock_ != nullptr) clock_->unsubscribe(id_);
    id_ = 0;
  }

 private:
  QPointer<FrameClock> clock_;
  double dueMs_;
  std::function<void()> fire_;
  FrameClock::ListenerId id_ = 0;
};

}  // namespace zolv
