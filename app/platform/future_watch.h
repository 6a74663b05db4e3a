#pragma once

// Runs `done(future)` once `future` has finished, always through the event
// loop (a future that is finished already is reported on the next turn, never
// inside the caller), and never once `context` is gone: pages use it so that
// an answer arriving after the page was closed does nothing. `done` reads the
// result (or the stored exception) from the future it is given.

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <utility>

namespace zolv {

template <typename T, typename Done>
void whenDone(QFuture<T> future, QObject* context, Done done) {
  auto* watcher = new QFutureWatcher<T>(context);
  QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                   [watcher, done = std::move(done)]() mutable {
                     watcher->deleteLater();
                     done(watcher->future());
                   });
  watcher->setFuture(std::move(future));
}

}  // namespace zolv
