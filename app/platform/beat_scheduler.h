#pragma once

// The clock and one-shot timers that pace the table's presentation beats.
// The event player reads time and arms timers only through this interface, so
// the real clock can be swapped for a hand-stepped one in tests and tools.

#include <QObject>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

class QTimer;

namespace zolv {

using BeatDuration = std::chrono::microseconds;
using BeatTime = std::chrono::time_point<std::chrono::steady_clock, BeatDuration>;

class BeatScheduler {
 public:
  using TimerId = std::uint64_t;

  virtual ~BeatScheduler() = default;

  virtual BeatTime now() const = 0;
  // Calls `callback` once, `delay` from now (a negative delay counts as zero).
  // The returned id is never 0.
  virtual TimerId startOneShot(BeatDuration delay, std::function<void()> callback) = 0;
  // Stops a timer that has not fired yet; an unknown or spent id is ignored.
  virtual void cancel(TimerId id) = 0;
};

// Real time: the steady clock and precise single-shot QTimers on the thread's
// event loop. Timers are rounded up to whole milliseconds.
class QtBeatScheduler final : public QObject, public BeatScheduler {
  Q_OBJECT

 public:
  explicit QtBeatScheduler(QObject* parent = nullptr);
  ~QtBeatScheduler() override;

  BeatTime now() const override;
  TimerId startOneShot(BeatDuration delay, std::function<void()> callback) override;
  void cancel(TimerId id) override;

  // Timers armed and not yet fired or cancelled.
  std::size_t pendingCount() const { return timers_.size(); }

 private:
  void fire(TimerId id);

  struct Pending {
    QTimer* timer = nullptr;
    std::function<void()> callback;
  };
  TimerId nextId_ = 1;
  std::map<TimerId, Pending> timers_;
};

// Hand-stepped time for tests and tools: time moves only in `advance`, which
// fires every timer that falls due on the way, in order of due time (timers
// due at the same moment in the order they were armed). Callbacks may arm and
// cancel timers; new timers that fall inside the step fire within it too.
class ManualBeatScheduler final : public BeatScheduler {
 public:
  BeatTime now() const override { return now_; }
  TimerId startOneShot(BeatDuration delay, std::function<void()> callback) override;
  void cancel(TimerId id) override;

  void advance(BeatDuration step);
  // Moves time to the next due timer and fires it (with any due at the same
  // moment); false when no timer is armed.
  bool fireNext();

  // Moves the clock without firing anything, as when the event loop is busy
  // and due timers have not been delivered yet.
  void stall(BeatDuration step) { now_ += std::max(step, BeatDuration::zero()); }

  std::size_t pendingCount() const { return timers_.size(); }
  // Time left until the earliest armed timer; zero when none is armed.
  BeatDuration nextDelay() const;

 private:
  // Due time, then arming order.
  using Key = std::pair<BeatTime, TimerId>;
  bool fireDueAtOrBefore(BeatTime limit);

  BeatTime now_{};
  TimerId nextId_ = 1;
  std::map<Key, std::function<void()>> timers_;
  std::map<TimerId, BeatTime> dueById_;
};

}  // namespace zolv
