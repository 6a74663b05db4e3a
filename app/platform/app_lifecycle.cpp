#include "platform/app_lifecycle.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QtDebug>

#include <exception>
#include <memory>

namespace zolv {

void AppLifecycle::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  Q_EMIT pausedChanged(paused);
}

int AppLifecycle::addExitHandler(std::function<QFuture<void>()> handler) {
  const int token = nextToken_++;
  exitHandlers_[token] = std::move(handler);
  return token;
}

void AppLifecycle::removeExitHandler(int token) { exitHandlers_.erase(token); }

void AppLifecycle::requestExit(std::function<void()> quit) {
  if (exiting_) return;
  exiting_ = true;
  struct Exit {
    std::function<void()> quit;
    int pending = 0;
    bool done = false;
    void finishOne() {
      if (--pending <= 0) finish();
    }
    void finish() {
      if (done) return;
      done = true;
      if (quit) quit();
    }
  };
  auto exit = std::make_shared<Exit>();
  exit->quit = std::move(quit);
  exit->pending = 1;  // the request itself, released below
  for (const auto& [token, handler] : exitHandlers_) {
    QFuture<void> future;
    try {
      future = handler();
    } catch (const std::exception& error) {
      qWarning("exit: a handler failed (%s)", error.what());
      continue;
    }
    ++exit->pending;
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [exit, watcher] {
      watcher->deleteLater();
      exit->finishOne();
    });
    watcher->setFuture(future);
  }
  QTimer::singleShot(kExitWaitMs, Qt::PreciseTimer, this, [exit] { exit->finish(); });
  QTimer::singleShot(0, this, [exit] { exit->finishOne(); });
}

void AppLifecycle::runExitHandlersNow() {
  // A copy: a handler may remove itself (or another) while it runs.
  const auto handlers = exitHandlers_;
  for (const auto& [token, handler] : handlers) {
    try {
      (void)handler();
    } catch (const std::exception& error) {
      qWarning("exit: a handler failed (%s)", error.what());
    }
  }
}

AppLifecycle& appLifecycle() {
  static AppLifecycle lifecycle;
  return lifecycle;
}

}  // namespace zolv
