/*
 * Two schedulers of one-shot timers. The Qt one runs each callback off a precise QTimer it owns
 * until the timer fires or is cancelled. The manual one holds callbacks in due order and fires
 * them only when a test steps its clock.
 */
#include "platform/beat_scheduler.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace zolv {

QtBeatScheduler::QtBeatScheduler(QObject* parent) : QObject(parent) {}

QtBeatScheduler::~QtBeatScheduler() {
  for (auto& [id, pending] : timers_) {
    delete pending.timer;
  }
}

BeatTime QtBeatScheduler::now() const {
  return std::chrono::time_point_cast<BeatDuration>(std::chrono::steady_clock::now());
}

BeatScheduler::TimerId QtBeatScheduler::startOneShot(BeatDuration delay, std::function<void()> callback) {
  const TimerId id = nextId_++;
  // Round up, so that a beat never ends before its deadline has passed.
  const auto micros = std::max<std::int64_t>(delay.count(), 0);
  // The delay is taken as microseconds. For example, 1500 becomes (1500 + 999) / 1000 = 2 ms, a
  // negative delay becomes 0 ms, and the result is capped at the largest int.
  const auto millis = (micros + 999) / 1000;
  auto* timer = new QTimer(this);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  connect(timer, &QTimer::timeout, this, [this, id] { fire(id); });
  timers_.emplace(id, Pending{timer, std::move(callback)});
  timer->start(static_cast<int>(std::min<std::int64_t>(millis, std::numeric_limits<int>::max())));
  return id;
}

void QtBeatScheduler::cancel(TimerId id) {
  const auto it = timers_.find(id);
  if (it == timers_.end()) {
    return;
  }
  it->second.timer->stop();
  it->second.timer->deleteLater();
  timers_.erase(it);
}

void QtBeatScheduler::fire(TimerId id) {
  const auto it = timers_.find(id);
  if (it == timers_.end()) {
    return;
  }
  // Forget the timer before the callback runs: the callback may arm or cancel.
  std::function<void()> callback = std::move(it->second.callback);
  it->second.timer->deleteLater();
  timers_.erase(it);
  callback();
}

BeatScheduler::TimerId ManualBeatScheduler::startOneShot(BeatDuration delay, std::function<void()> callback) {
  const TimerId id = nextId_++;
  const BeatTime due = now_ + std::max(delay, BeatDuration::zero());
  // Keys order by due time and then by id, so timers due together fire in the order they were
  // armed; dueById_ lets cancel find the key.
  timers_.emplace(Key{due, id}, std::move(callback));
  dueById_.emplace(id, due);
  return id;
}

void ManualBeatScheduler::cancel(TimerId id) {
  const auto it = dueById_.find(id);
  if (it == dueById_.end()) {
    return;
  }
  timers_.erase(Key{it->second, id});
  dueById_.erase(it);
}

bool ManualBeatScheduler::fireDueAtOrBefore(BeatTime limit) {
  if (timers_.empty() || timers_.begin()->first.first > limit) {
    return false;
  }
  auto first = timers_.begin();
  const Key key = first->first;
  std::function<void()> callback = std::move(first->second);
  timers_.erase(first);
  dueById_.erase(key.second);
  // The clock moves to the fired timer's due time, never backwards, so its callback sees that time
  // as now and arms new timers from it.
  now_ = std::max(now_, key.first);
  callback();
  return true;
}

void ManualBeatScheduler::advance(BeatDuration step) {
  const BeatTime target = now_ + std::max(step, BeatDuration::zero());
  // Example: at time 0 with timers due at 10 and 30, advance(20) fires the first at time 10, stops
  // before 30, and leaves the clock at 20.
  while (fireDueAtOrBefore(target)) {
  }
  now_ = std::max(now_, target);
}

bool ManualBeatScheduler::fireNext() {
  if (timers_.empty()) {
    return false;
  }
  const BeatTime due = timers_.begin()->first.first;
  // Fires every timer due at the earliest time, including any that the callbacks arm with zero
  // delay.
  while (fireDueAtOrBefore(due)) {
  }
  return true;
}

BeatDuration ManualBeatScheduler::nextDelay() const {
  if (timers_.empty()) {
    return BeatDuration::zero();
  }
  return std::chrono::duration_cast<BeatDuration>(timers_.begin()->first.first - now_);
}

}  // namespace zolv
