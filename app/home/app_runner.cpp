#include "home/app_runner.h"

#include <QCoreApplication>
#include <QPointer>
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

class RunOwner;

// One run of the steps. Only its owner holds it: the continuations it hangs
// on a step's future reach it through a weak pointer, so a step that never
// finishes (a first frame that never comes because the window closed first,
// a load under way when the app quits) keeps nothing of the run alive, and
// the run, ended, leaves nothing waiting behind it.
struct Run {
  std::vector<Step> steps;
  QPromise<void> promise;
  // The deep-link start's future, made in step 7 and awaited in step 11.
  QFuture<void> deepLinks = ready();
  QPointer<RunOwner> owner;

  ~Run() {
    // Ended before its last step: the run's future says so (canceled).
    if (!promise.future().isFinished()) {
      promise.future().cancel();
      promise.finish();
    }
  }
};

// Keeps the run while it goes on; ends it (no further step starts) when the
// application quits, as closing the window or a termination signal makes it,
// or when the scope the run belongs to goes.
class RunOwner final : public QObject {
 public:
  RunOwner(QObject* scope, std::shared_ptr<Run> run) : QObject(scope), run_(std::move(run)) {
    run_->owner = this;
    if (QCoreApplication* app = QCoreApplication::instance()) {
      connect(app, &QCoreApplication::aboutToQuit, this, &RunOwner::end);
    }
  }
  ~RunOwner() override { release(); }
  RunOwner(const RunOwner&) = delete;
  RunOwner& operator=(const RunOwner&) = delete;

  void end() {
    if (!run_) return;
    release();
    deleteLater();
  }

 private:
  // Whatever the ended run holds (its steps and what they captured, the
  // deep-link future) goes with it.
  void release() {
    if (!run_) return;
    std::shared_ptr<Run> ended = std::move(run_);
    ended->owner = nullptr;
  }

  std::shared_ptr<Run> run_;
};

void endRun(const std::shared_ptr<Run>& run) {
  if (run->owner) run->owner->end();
}

// Runs the steps one after another from `index` on, each started only when
// the one before it has finished; the first failure ends the run, and so
// does a step whose work was canceled (it will never finish).
void runFrom(const std::weak_ptr<Run>& weak, std::size_t index) {
  const std::shared_ptr<Run> run = weak.lock();
  if (!run) return;
  if (index >= run->steps.size()) {
    run->promise.finish();
    endRun(run);
    return;
  }
  QFuture<void> current = startStep(run->steps[index]);
  QObject* context = QCoreApplication::instance();
  // (onCanceled before onFailed: the failure handler passes a cancellation
  // on as a plain finish, while the cancel handler passes a failure on.)
  current.then(context, [weak, index] { runFrom(weak, index + 1); })
      .onCanceled(context,
                  [weak] {
                    if (const std::shared_ptr<Run> canceled = weak.lock()) endRun(canceled);
                  })
      .onFailed(context, [weak] {
        const std::shared_ptr<Run> failed = weak.lock();
        if (!failed) return;
        failed->promise.setException(std::current_exception());
        failed->promise.finish();
        endRun(failed);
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
    bool canceled = false;
  };
  auto state = std::make_shared<State>(State{futures.size(), std::vector<std::exception_ptr>(futures.size())});
  auto settle = [promise, state] {
    if (--state->remaining > 0) return;
    std::exception_ptr first;
    for (const std::exception_ptr& error : state->errors) {
      if (error) {
        first = error;
        break;
      }
    }
    if (first) {
      promise->setException(first);
    } else if (state->canceled) {
      // One that was canceled will never have a result: neither has the whole.
      promise->future().cancel();
    }
    promise->finish();
  };
  for (std::size_t i = 0; i < futures.size(); ++i) {
    futures[i]
        .then(QCoreApplication::instance(), [settle] { settle(); })
        .onCanceled(QCoreApplication::instance(),
                    [state, settle] {
                      state->canceled = true;
                      settle();
                    })
        .onFailed(QCoreApplication::instance(), [state, i, settle] {
          state->errors[i] = std::current_exception();
          settle();
        });
  }
  return result;
}

QFuture<void> runApp(AppRunnerSteps s, QObject* scope) {
  auto run = std::make_shared<Run>();
  run->promise.start();
  QFuture<void> result = run->promise.future();
  const std::weak_ptr<Run> weak = run;
  run->steps = {
      immediate(std::move(s.initializeToolkit)),
      std::move(s.loadEnv),
      std::move(s.bootstrapAnalytics),
      immediate(std::move(s.createAppObjects)),
      immediate(std::move(s.runRootView)),
      std::move(s.endOfFirstFrame),
      [start = std::move(s.startDeepLinks), weak] {
        if (const std::shared_ptr<Run> running = weak.lock()) running->deepLinks = startStep(start);
        return ready();
      },
      immediate(std::move(s.registerUrlScheme)),
      immediate(std::move(s.signInGameCenter)),
      std::move(s.bootstrapBackend),
      [load = std::move(s.loadStoredState), weak] {
        std::vector<QFuture<void>> all;
        try {
          if (load) all = load();
        } catch (...) {
          all.push_back(QtFuture::makeExceptionalFuture<void>(std::current_exception()));
        }
        if (const std::shared_ptr<Run> running = weak.lock()) all.push_back(running->deepLinks);
        return whenAllFinished(std::move(all));
      },
      std::move(s.startProfile),
  };
  new RunOwner(scope != nullptr ? scope : QCoreApplication::instance(), std::move(run));
  runFrom(weak, 0);
  return result;
}

}  // namespace zolv
