#pragma once

// Helpers of the tests that talk to the loopback game server.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace zolv {

// Runs the event loop until `done` holds; the bound only turns a link that
// never comes into a failure instead of a hang, so it is wide enough for a
// loaded two-core machine running sanitized builds in parallel.
inline bool waitFor(const std::function<bool()>& done, int boundMs = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > boundMs) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Lets queued work run for `ms` without waiting for anything in particular.
inline void settle(int ms = 100) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

}  // namespace zolv
