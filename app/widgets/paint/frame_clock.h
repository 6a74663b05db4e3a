#pragma once

// The one clock that drives every animation controller of the table kit.
//
// In real time a precise ~60 Hz timer delivers frames while at least one
// listener is subscribed (an idle table costs no wake-ups). In manual mode
// nothing happens by itself: `advance` moves the clock's time forward and
// delivers one frame synchronously, so tests and the render tool can step any
// animation to an exact point without waiting.

#include <QElapsedTimer>
#include <QObject>

#include <cstdint>
#include <functional>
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

  // Milliseconds since the clock was created (real time) or the sum of all
  // advances (manual).
  double now() const;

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
  double realOffsetMs_ = 0;   // time accumulated before the last switch to real time
  double manualNowMs_ = 0;
  QTimer* timer_ = nullptr;
  std::vector<Entry> listeners_;
  ListenerId nextId_ = 1;
  std::uint64_t frames_ = 0;
};

}  // namespace zolv
