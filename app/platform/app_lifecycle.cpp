/*
 * Tracks the paused state and keeps exit handlers keyed by increasing tokens. It also coordinates
 * an exit: requestExit calls every handler, counts the futures they return, and quits once all
 * have finished or the time limit passes, whichever comes first.
 */
#include "platform/app_lifecycle.h"

#include "platform/beat_scheduler.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QtDebug>

#include <exception>
#include <memory>
#include <utility>

namespace zolv {

AppLifecycle::AppLifecycle(BeatScheduler* timers, QObject* parent) : QObject(parent), timers_(timers) {
  // Without given timers, the lifecycle owns a real-time scheduler that lives as long as it does.
  if (timers_ == nullptr) {
    ownTimers_ = std::make_unique<QtBeatScheduler>();
    timers_ = ownTimers_.get();
  }
}

AppLifecycle::~AppLifecycle() = default;

void AppLifecycle::noteExitMatch(ExitMatch match, std::string failure) {
  exitMatch_ = match;
  // A failure text is kept only for notStored; any other outcome clears it.
  exitMatchFailure_ = match == ExitMatch::notStored ? std::move(failure) : std::string();
}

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
    BeatScheduler* timers = nullptr;
    BeatScheduler::TimerId limit = 0;
    int pending = 0;
    bool done = false;
    void finishOne() {
      // Worked count: with two handlers, pending starts at 1 and becomes 3. The zero-delay release
      // and both finished futures bring it to 0, and only then does quit run.
      if (--pending <= 0) finish();
    }
    void finish() {
      // Both the limit and the count can reach finish; this flag lets quit run only once.
      if (done) return;
      done = true;
      // An exit done before its limit leaves no timer behind.
      if (limit != 0) timers->cancel(std::exchange(limit, 0));
      if (quit) quit();
    }
  };
  auto exit = std::make_shared<Exit>();
  exit->quit = std::move(quit);
  exit->timers = timers_;
  exit->pending = 1;  // the request itself, released below
  for (const auto& [token, handler] : exitHandlers_) {
    QFuture<void> future;
    try {
      future = handler();
    } catch (const std::exception& error) {
      qWarning("exit: a handler failed (%s)", error.what());
      // A handler that throws a std::exception is skipped and not counted, so it cannot hold the
      // exit open.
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
  // The limit runs on the lifecycle's timers (a hand-stepped clock in
  // tests), from the moment the handlers have been called.
  QPointer<AppLifecycle> self(this);
  exit->limit = timers_->startOneShot(std::chrono::milliseconds(kExitWaitMs), [self, exit] {
    exit->limit = 0;
    if (self) exit->finish();
  });
  // Releasing the request's own count through the event loop means quit never runs inside
  // requestExit, even when there are no handlers.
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
