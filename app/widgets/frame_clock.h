#pragma once

// The one clock that drives every animation controller of the table kit.
// It is also the table's one speed: the rate at which its real time runs
// (the app's --speed) scales every animation, every wait on the clock and,
// through the schedulers that read this clock, every beat.
//
// In real time a precise ~60 Hz timer delivers frames while at least one
// listener is subscribed (an idle table costs no wake-ups). In manual mode
// nothing happens by itself: `advance` moves the clock's time forward and
// delivers one frame synchronously, so tests and the render tool can step any
// animation to an exact point without waiting.

#include "platform/beat_scheduler.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class QTimer;

namespace zolv {

class FrameClock : public QObject {
  Q_OBJECT

 public:
  enum class Mode { realTime, manual };

  using ListenerId = std::uint64_t;
  // Called once per frame with the clock's time in milliseconds.
  using Listener = std::function<void(double nowMs)>;

  explicit FrameClock(Mode mode = Mode::realTime, QObject* parent = nullptr);
  ~FrameClock() override;

  // The app-wide clock (real time until someone switches it to manual). It
  // lives as long as the application object.
  static FrameClock* shared();

  Mode mode() const { return mode_; }
  // Switching keeps the current time, so running animations carry on smoothly.
  void setMode(Mode mode);

  // Milliseconds since the clock was created (real time, times the rate) or
  // the sum of all advances (manual).
  double now() const;

  // How many times faster than real time the clock runs in real-time mode
  // (1 by default; manual time moves only by its advances). Changing it
  // keeps the current time. A rate that is not above 0 is a programming
  // fault.
  double rate() const { return rate_; }
  void setRate(double rate);

  // Manual mode only (a programming fault otherwise): moves time forward by
  // `ms` (>= 0) and delivers one frame.
  void advance(double ms);
  // Manual mode only: delivers frames every `frameMs` until `totalMs` have
  // passed (the last step may be shorter).
  void advanceInFrames(double totalMs, double frameMs = 1000.0 / 60.0);

  // Listeners are called in subscription order. A listener may subscribe or
  // unsubscribe others (or itself) while a frame is delivered; one removed
  // during the frame is not called afterwards.
  ListenerId subscribe(Listener listener);
  void unsubscribe(ListenerId id);
  std::size_t listenerCount() const { return listeners_.size(); }

  // Frames delivered so far (for tests).
  std::uint64_t framesDelivered() const { return frames_; }

 Q_SIGNALS:
  void modeChanged();

 private:
  void deliver();
  void updateTimer();

  struct Entry {
    ListenerId id;
    Listener listener;
  };

  Mode mode_;
  QElapsedTimer elapsed_;
  double realOffsetMs_ = 0;   // time accumulated before the last switch to real time (or of rate)
  double rate_ = 1;
  double manualNowMs_ = 0;
  QTimer* timer_ = nullptr;
  std::vector<Entry> listeners_;
  ListenerId nextId_ = 1;
  std::uint64_t frames_ = 0;
};

// Beats on the frame clock's time, so that they run at the table's one speed
// with its animations: in real time a precise timer waits the delay divided
// by the clock's rate; in manual mode a timer fires on the advance that
// reaches its due time.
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
    BeatScheduler::TimerId realTimer = 0;       // real time
    FrameClock::ListenerId listener = 0;        // manual
    std::function<void()> callback;
  };
  QPointer<FrameClock> clock_;
  QtBeatScheduler real_;
  TimerId nextId_ = 1;
  std::map<TimerId, Pending> timers_;
};

}  // namespace zolv
