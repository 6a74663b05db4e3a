#include "home/app_runner.h"

#include <QCoreApplication>
#include <QPromise>

#include <exception>
#include <memory>

namespace zolv {

namespace {

using Step = std::function<QFuture<void>()>;

QFuture<void> ready() { return QtFuture::makeReadyFuture(); }

// A step that may throw while it starts: the throw becomes a failed future.
QFuture<void> startStep(const Step& step) {
  try {
    return step ? step() : ready();
  } catch (...) {
    return QtFuture::makeExceptionalFuture<void>(std::current_exception());
  }
}

// Runs `steps` one after another from `index` on, each started only when the
// one before it has finished; the first failure ends the chain.
void runFrom(std::shared_ptr<std::vector<Step>> steps, std::size_t index,
             std::shared_ptr<QPromise<void>> promise) {
  if (index >= steps->size()) {
    promise->finish();
    return;
  }
  QFuture<void> current = startStep((*steps)[index]);
  current
      .then(QCoreApplication::instance(),
            [steps, index, promise] { runFrom(steps, index + 1, promise); })
      .onFailed(QCoreApplication::instance(), [promise] {
        promise->setException(std::current_exception());
        promise->finish();
      });
}

Step immediate(std::function<void()> work) {
  return [work = std::move(work)] {
    if (work) work();
    return ready();
  };
}

}  // namespace

QFuture<void> whenAllFinished(std::vector<QFuture<void>> futures) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> result = promise->future();
  if (futures.empty()) {
    promise->finish();
    return result;
  }
  struct State {
    std::size_t remaining;
    std::vector<std::exception_ptr> errors;
  };
  auto state = std::make_shared<State>(State{futures.size(), std::vector<std::exception_ptr>(futures.size())});
  auto settle = [promise, state] {
    if (--state->remaining > 0) return;
    for (const std::exception_ptr& error : state->errors) {
      if (error) {
        promise->setException(error);
        break;
      }
    }
    promise->finish();
  };
  for (std::size_t i = 0; i < futures.size(); ++i) {
    futures[i]
        .then(QCoreApplication::instance(), [settle] { settle(); })
        .onFailed(QCoreApplication::instance(), [state, i, settle] {
          state->errors[i] = std::current_exception();
          settle();
        });
  }
  return result;
}

QFuture<void> runApp(AppRunnerSteps s) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> result = promise->future();
  // The deep-link start's future, made in step 7 and awaited in step 11.
  auto deepLinks = std::make_shared<QFuture<void>>(ready());
  auto steps = std::make_shared<std::vector<Step>>(std::vector<Step>{
      immediate(s.initializeToolkit),
      s.loadEnv,
      s.bootstrapAnalytics,
      immediate(s.createAppObjects),
      immediate(s.runRootView),
      s.endOfFirstFrame,
      [start = s.startDeepLinks, deepLinks] {
        *deepLinks = startStep(start);
        return ready();
      },
      immediate(s.registerUrlScheme),
      immediate(s.signInGameCenter),
      s.bootstrapBackend,
      [load = s.loadStoredState, deepLinks] {
        std::vector<QFuture<void>> all;
        try {
          if (load) all = load();
        } catch (...) {
          all.push_back(QtFuture::makeExceptionalFuture<void>(std::current_exception()));
        }
        all.push_back(*deepLinks);
        return whenAllFinished(std::move(all));
      },
      s.startProfile,
  });
  runFrom(steps, 0, promise);
  return result;
}

}  // namespace zolv
