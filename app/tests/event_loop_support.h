#pragma once

// Runs the event loop until a condition holds, for tests whose work finishes
// through the loop (processes, sockets, timers). The limit only ends a wait
// for something that never comes.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace zolv {

// How many times slower the sanitized build runs the same work (its
// allocator, its checks on every access): the factor of its wall-clock
// bounds. (ZOLV_APP_SANITIZED comes from the build: the tests' own code is
// compiled without the sanitizers that the code under test runs with.)
#ifdef ZOLV_APP_SANITIZED
inline constexpr int kSanitizedSlowdown = 4;
#else
inline constexpr int kSanitizedSlowdown = 1;
#endif

// A wall-clock bound of the release build, in the build at hand.
constexpr int scaledMs(int releaseMs) { return releaseMs * kSanitizedSlowdown; }

// The bound of a wait for a state. A wait that passes takes a small part of
// it even where a test gets a tenth of a core (a machine at a load of 40 on
// the test's two cores): it only turns something that never comes into a
// failure instead of a hang.
inline constexpr int kStateWaitMs = scaledMs(30000);

// True when `done` came to hold within `limitMs`. The loop sleeps until an
// event comes, or the tick for a state that comes without one (a file
// another process writes): a wait that spun would take a core from the
// work it waits for (a server process, the network's thread, the other
// test of a parallel run).
inline bool spinUntil(const std::function<bool()>& done, int limitMs = kStateWaitMs) {
  QElapsedTimer waited;
  waited.start();
  QTimer tick;
  tick.start(10);
  while (!done()) {
    if (waited.elapsed() >= limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace zolv
