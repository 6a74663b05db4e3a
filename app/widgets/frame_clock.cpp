/*
 * Keeps a millisecond time that either follows an elapsed timer scaled by a rate or moves only by
 * explicit advances, and calls subscribed listeners once per frame with that time. In real time a
 * 16 ms precise timer drives deliver, and it runs only while listeners exist; in manual mode
 * advance drives it. FrameClockBeatScheduler builds one-shot timers on this clock. Under manual
 * mode it subscribes a listener that fires once the clock reaches the due time; otherwise it hands
 * a rate-divided delay to a QtBeatScheduler. Each pending timer stays in a map until it fires or
 * is cancelled.
 */
#include "widgets/frame_clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace zolv {

namespace {
constexpr int kFrameIntervalMs = 16;
}

FrameClock::FrameClock(Mode mode, QObject* parent) : QObject(parent), mode_(mode) {
  elapsed_.start();
  timer_ = new QTimer(this);
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setInterval(kFrameIntervalMs);
  connect(timer_, &QTimer::timeout, this, [this] { deliver(); });
}

FrameClock::~FrameClock() = default;

// If the clock is destroyed along with the application object, the QPointer turns null, so a later
// call creates a fresh clock instead of returning a dangling pointer.
FrameClock* FrameClock::shared() {
  static QPointer<FrameClock> clock;
  if (clock.isNull()) {
    clock = new FrameClock(Mode::realTime, QCoreApplication::instance());
  }
  return clock.data();
}

void FrameClock::setMode(Mode mode) {
  if (mode == mode_) return;
  // The time is read under the old mode and then carried over, into manualNowMs_ or into
  // realOffsetMs_ with a restarted timer, so now() does not jump.
  const double current = now();
  mode_ = mode;
  if (mode_ == Mode::manual) {
    manualNowMs_ = current;
  } else {
    realOffsetMs_ = current;
    elapsed_.restart();
  }
  updateTimer();
  Q_EMIT modeChanged();
}

double FrameClock::now() const {
  if (mode_ == Mode::manual) return manualNowMs_;
  return realOffsetMs_ + rate_ * static_cast<double>(elapsed_.nsecsElapsed()) / 1.0e6;
}

void FrameClock::setRate(double rate) {
  if (!(rate > 0)) {
    throw std::invalid_argument("FrameClock: the rate must be above 0");
  }
  // The time so far is folded into the offset before rate_ changes, so only later time is scaled
  // by the new rate. Example: at now() = 1000, switching to rate 2 reads 2000 after 500 real ms.
  if (mode_ == Mode::realTime) {
    realOffsetMs_ = now();
    elapsed_.restart();
  }
  rate_ = rate;
}

void FrameClock::advance(double ms) {
  if (mode_ != Mode::manual) {
    throw std::logic_error("FrameClock: advance needs manual mode");
  }
  if (!(ms >= 0)) {
    throw std::invalid_argument("FrameClock: advance by a negative time");
  }
  manualNowMs_ += ms;
  deliver();
}

void FrameClock::advanceInFrames(double totalMs, double frameMs) {
  if (!(frameMs > 0)) {
    throw std::invalid_argument("FrameClock: frame length must be positive");
  }
  double left = totalMs;
  // Example: 50 ms in 16.67 ms frames delivers steps of 16.67, 16.67 and 16.66. A totalMs at or
  // below 0 delivers nothing.
  while (left > 0) {
    const double step = std::min(frameMs, left);
    advance(step);
    left -= step;
  }
}

FrameClock::ListenerId FrameClock::subscribe(Listener listener) {
  const ListenerId id = nextId_++;
  listeners_.push_back(Entry{id, std::move(listener)});
  updateTimer();
  return id;
}

void FrameClock::unsubscribe(ListenerId id) {
  auto it = std::find_if(listeners_.begin(), listeners_.end(),
                         [id](const Entry& e) { return e.id == id; });
  if (it == listeners_.end()) return;
  listeners_.erase(it);
  updateTimer();
}

void FrameClock::deliver() {
  ++frames_;
  const double t = now();
  // Work on a snapshot of the ids: listeners may change the list meanwhile.
  std::vector<ListenerId> ids;
  ids.reserve(listeners_.size());
  for (const Entry& e : listeners_) ids.push_back(e.id);
  for (ListenerId id : ids) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [id](const Entry& e) { return e.id == id; });
    if (it == listeners_.end()) continue;
    Listener call = it->listener;  // the entry may go away inside the call
    call(t);
  }
}

void FrameClock::updateTimer() {
  // Manual mode never starts the timer.
  const bool wanted = mode_ == Mode::realTime && !listeners_.empty();
  if (wanted && !timer_->isActive()) timer_->start();
  if (!wanted && timer_->isActive()) timer_->stop();
}

FrameClockBeatScheduler::FrameClockBeatScheduler(FrameClock* clock)
    : clock_(clock != nullptr ? clock : FrameClock::shared()) {}

FrameClockBeatScheduler::~FrameClockBeatScheduler() {
  // Manual-mode timers still pending are unsubscribed, so the clock does not call back into this
  // destroyed scheduler.
  for (const auto& [id, pending] : timers_) {
    if (pending.listener != 0 && clock_) clock_->unsubscribe(pending.listener);
  }
}

BeatTime FrameClockBeatScheduler::now() const {
  const double ms = clock_ ? clock_->now() : 0.0;
  return BeatTime(std::chrono::duration_cast<BeatDuration>(std::chrono::duration<double, std::milli>(ms)));
}

BeatScheduler::TimerId FrameClockBeatScheduler::startOneShot(BeatDuration delay, std::function<void()> callback) {
  const TimerId id = nextId_++;
  Pending pending{0, 0, std::move(callback)};
  // Negative delays count as 0.
  const double delayMs = std::max(0.0, std::chrono::duration<double, std::milli>(delay).count());
  if (clock_ && clock_->mode() == FrameClock::Mode::manual) {
    const double dueMs = clock_->now() + delayMs;
    pending.listener = clock_->subscribe([this, id, dueMs](double nowMs) {
      // The small tolerance lets an advance whose floating-point sum lands just short of dueMs
      // still fire.
      if (nowMs + 1e-9 >= dueMs) fire(id);
    });
  } else {
    // At rate 2 a 1000 ms beat waits 500 real ms. The rate is read once here, so a later setRate
    // leaves this timer's wait unchanged.
    const double rate = clock_ ? clock_->rate() : 1.0;
    pending.realTimer = real_.startOneShot(
        std::chrono::duration_cast<BeatDuration>(std::chrono::duration<double, std::milli>(delayMs / rate)),
        [this, id] { fire(id); });
  }
  timers_.emplace(id, std::move(pending));
  return id;
}

void FrameClockBeatScheduler::cancel(TimerId id) {
  const auto it = timers_.find(id);
  if (it == timers_.end()) return;
  if (it->second.realTimer != 0) real_.cancel(it->second.realTimer);
  if (it->second.listener != 0 && clock_) clock_->unsubscribe(it->second.listener);
  timers_.erase(it);
}

void FrameClockBeatScheduler::fire(TimerId id) {
  const auto it = timers_.find(id);
  if (it == timers_.end()) return;
  // Forget the timer before the callback runs: the callback may arm or cancel.
  std::function<void()> callback = std::move(it->second.callback);
  if (it->second.listener != 0 && clock_) clock_->unsubscribe(it->second.listener);
  timers_.erase(it);
  callback();
}

}  // namespace zolv
