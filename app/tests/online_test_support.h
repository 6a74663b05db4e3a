#pragma once

// Helpers of the tests that talk to the loopback game server.

#include <QCoreApplication>

#include <functional>

#include "event_loop_support.h"

namespace zolv {

// Runs the event loop until `done` holds; false when the bound passed first.
inline bool waitFor(const std::function<bool()>& done, int boundMs = kStateWaitMs) { return spinUntil(done, boundMs); }

// Lets queued work run for `ms` without waiting for anything in particular.
inline void settle(int ms = 100) { spinUntil([] { return false; }, ms); }

}  // namespace zolv
