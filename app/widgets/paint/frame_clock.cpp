#include "widgets/paint/frame_clock.h"

#include "widgets/paint/table_speed.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace zolv {

namespace {
constexpr int kFrameIntervalMs = 16;

double speed = 1;

// Every clock alive, so that a new speed keeps each one's current time.
std::set<FrameClock*>& clocks() {
  static std::set<FrameClock*> all;
  return all;
}
}  // namespace

double tableSpeed() { return speed; }

void setTableSpeed(double newSpeed) {
  if (!(newSpeed > 0)) {
    throw std::invalid_argument("the table's speed must be above 0");
  }
  // A clock in real time is held at its current time while the speed
  // changes: switching to manual takes its time at the old speed, and
  // switching back counts on from there at the new one.
  std::vector<FrameClock*> running;
  for (FrameClock* clock : clocks()) {
    if (clock->mode() == FrameClock::Mode::realTime) running.push_back(clock);
  }
  for (FrameClock* clock : running) clock->setMode(FrameClock::Mode::manual);
  speed = newSpeed;
  for (FrameClock* clock : running) clock->setMode(FrameClock::Mode::realTime);
}

FrameClock::FrameClock(Mode mode, QObject* parent) : QObject(parent), mode_(mode) {
  clocks().insert(this);
  elapsed_.start();
  timer_ = new QTimer(this);
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setInterval(kFrameIntervalMs);
  connect(timer_, &QTimer::timeout, this, [this] { deliver(); });
}

FrameClock::~FrameClock() { clocks().erase(this); }

FrameClock* FrameClock::shared() {
  static QPointer<FrameClock> clock;
  if (clock.isNull()) {
    clock = new FrameClock(Mode::realTime, QCoreApplication::instance());
  }
  return clock.data();
}

void FrameClock::setMode(Mode mode) {
  if (mode == mode_) return;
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
  return realOffsetMs_ + speed * static_cast<double>(elapsed_.nsecsElapsed()) / 1.0e6;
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
  const bool wanted = mode_ == Mode::realTime && !listeners_.empty();
  if (wanted && !timer_->isActive()) timer_->start();
  if (!wanted && timer_->isActive()) timer_->stop();
}

}  // namespace zolv
