#pragma once

// Runs the event loop until a condition holds, for tests whose work finishes
// through the loop (processes, sockets, timers). The limit only ends a wait
// for something that never comes.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace zolv {

inline void spinUntil(const std::function<bool()>& done, int limitMs = 10000) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace zolv
