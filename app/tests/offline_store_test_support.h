#pragma once

// Helpers for the draft store tests: a capture of debug log lines and a wait
// on the event loop for queued notifications and futures.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <string>
#include <vector>

#include "event_loop_support.h"

namespace zolv::testing_support {

// Collects every debug message while alive.
class LogCapture {
 public:
  LogCapture() : previous_(qInstallMessageHandler(&LogCapture::handle)) {
    lines().clear();
  }
  ~LogCapture() { qInstallMessageHandler(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& all() const { return lines(); }
  // The lines that begin with `prefix`.
  std::vector<std::string> startingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    std::copy_if(lines().begin(), lines().end(), std::back_inserter(out),
                 [&](const std::string& line) { return line.starts_with(prefix); });
    return out;
  }

 private:
  static std::vector<std::string>& lines() {
    static std::vector<std::string> collected;
    return collected;
  }
  static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
    lines().push_back(message.toStdString());
  }

  QtMessageHandler previous_;
};

// Runs the events that are already queued (queued notifications).
inline void drainEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Waits on the event loop until `future` finishes or `limitMs` pass; true
// when it finished.
template <typename T>
bool waitFor(const QFuture<T>& future, int limitMs = kStateWaitMs) {
  if (future.isFinished()) {
    return true;
  }
  QEventLoop loop;
  QFutureWatcher<T> watcher;
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  watcher.setFuture(future);
  loop.exec();
  return future.isFinished();
}

}  // namespace zolv::testing_support
