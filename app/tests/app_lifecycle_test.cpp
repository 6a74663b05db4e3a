// The app's lifecycle as a window drives it: pause, resume, and the exit
// that waits for its handlers but never more than 2 s.

#include <gtest/gtest.h>

#include "event_loop_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPromise>
#include <QWidget>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <csignal>

#include "app_window_lifecycle.h"
#include "offline_store_test_support.h"
#include "platform/beat_scheduler.h"
#include "platform/key_value_store.h"
#include "platform/termination_signals.h"

namespace zolv::app_lifecycle_test {
namespace {

TEST(AppLifecycleWindow, MinimisingPausesRestoringResumesFocusLossDoesNothing) {
  AppLifecycle lifecycle;
  std::vector<bool> changes;
  QObject::connect(&lifecycle, &AppLifecycle::pausedChanged, [&](bool paused) { changes.push_back(paused); });
  QWidget window;
  new AppWindowLifecycle(&window, lifecycle);
  window.show();
  QEvent deactivate(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(&window, &deactivate);
  QEvent focusOut(QEvent::FocusOut);
  QCoreApplication::sendEvent(&window, &focusOut);
  EXPECT_TRUE(changes.empty());
  window.setWindowState(Qt::WindowMinimized);
  EXPECT_TRUE(lifecycle.isPaused());
  window.setWindowState(Qt::WindowNoState);
  EXPECT_FALSE(lifecycle.isPaused());
  window.hide();
  EXPECT_TRUE(lifecycle.isPaused());
  EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
}

// A window that hides as the app ends does not pause it: closed for the
// exit, taken down while it still shows once the exit has run (as main
// does after a termination signal), or once the event loop has ended
// without an exit request. What a pause sets off (voice leaving, pages
// rebuilding) must not reach a window that is being taken apart.
TEST(AppLifecycleWindow, AWindowThatGoesWithTheExitDoesNotPause) {
  enum class End { closed, exited, loopEnded };
  for (const End end : {End::closed, End::exited, End::loopEnded}) {
    SCOPED_TRACE(end == End::closed ? "the window closed"
                                    : end == End::exited ? "taken down after the exit" : "taken down after the loop");
    AppLifecycle lifecycle;
    std::vector<bool> changes;
    QObject::connect(&lifecycle, &AppLifecycle::pausedChanged, [&](bool paused) { changes.push_back(paused); });
    auto window = std::make_unique<QWidget>();
    new AppWindowLifecycle(window.get(), lifecycle);
    window->show();
    if (end == End::closed) {
      window->close();
      spinUntil([&] { return !window->isVisible(); });
      EXPECT_FALSE(window->isVisible());
    } else if (end == End::exited) {
      bool exited = false;
      lifecycle.requestExit([&] { exited = true; });
      spinUntil([&] { return exited; });
      EXPECT_TRUE(window->isVisible());
    } else {
      // What the application's loop says as it ends.
      ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
      EXPECT_TRUE(window->isVisible());
    }
    window.reset();
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(lifecycle.isPaused());
  }
}

TEST(AppLifecycleWindow, CloseWaitsForTheHandlers) {
  AppLifecycle lifecycle;
  QPromise<void> saving;
  saving.start();
  int calls = 0;
  lifecycle.addExitHandler([&] {
    ++calls;
    return saving.future();
  });
  const int removed = lifecycle.addExitHandler([&] {
    ADD_FAILURE() << "a removed handler ran";
    return QFuture<void>();
  });
  lifecycle.removeExitHandler(removed);
  QWidget window;
  new AppWindowLifecycle(&window, lifecycle);
  window.show();
  window.close();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(calls, 1);
  window.close();  // a second request while exiting runs nothing again
  EXPECT_EQ(calls, 1);
  saving.finish();
  spinUntil([&] { return !window.isVisible(); });
  EXPECT_FALSE(window.isVisible());
}

// Runs what the event loop has queued now (nothing that waits for time).
void runQueued() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The exit's 2 s are its own clock's (stepped here): a handler that hangs
// keeps the window open until the limit, not a moment less, and then lets it
// close. The waits are for states: a busy machine only makes them slower.
TEST(AppLifecycleWindow, AHangingHandlerLetsTheWindowCloseAfterTwoSeconds) {
  ManualBeatScheduler timers;
  AppLifecycle lifecycle(&timers);
  QPromise<void> never;
  never.start();
  lifecycle.addExitHandler([&] { return never.future(); });
  QWidget window;
  new AppWindowLifecycle(&window, lifecycle);
  window.show();
  window.close();
  runQueued();
  EXPECT_TRUE(window.isVisible());
  timers.advance(std::chrono::milliseconds(AppLifecycle::kExitWaitMs - 1));
  runQueued();
  EXPECT_TRUE(window.isVisible());
  timers.advance(std::chrono::milliseconds(1));
  spinUntil([&] { return !window.isVisible(); });
  EXPECT_FALSE(window.isVisible());
  never.finish();
}

// An exit on a stepped clock with the offline match's store and a save the
// test finishes (or never does).
struct ExitRig {
  // `runOnly`: the store keeps nothing beyond the run (no data folder).
  explicit ExitRig(bool runOnly = false) : backing(runOnly) {
    store.setExitTimers(&timers);
    saving.start();
  }
  ManualBeatScheduler timers;
  AppLifecycle lifecycle{&timers};
  MemoryKeyValueStore backing;
  OfflineMatchStore store{backing};
  QPromise<void> saving;
};

// The offline table's save is an exit handler: closing waits for it, and a
// save that never finishes lets the window close after the 2 s limit (the
// store's and the exit's, both on the stepped clock). What became of the
// match is noted for the exit's line.
TEST(AppLifecycleWindow, ClosingSavesTheOfflineMatchAndAHangingSaveDoesNotKeepTheWindowOpen) {
  for (const bool hangs : {false, true}) {
    SCOPED_TRACE(hangs ? "the save hangs" : "the save finishes");
    ExitRig rig;
    ManualBeatScheduler& timers = rig.timers;
    AppLifecycle& lifecycle = rig.lifecycle;
    OfflineMatchStore& store = rig.store;
    QPromise<void>& saving = rig.saving;
    int saves = 0;
    store.registerFlush([&] {
      ++saves;
      return saving.future();
    });
    QWidget window;
    new AppWindowLifecycle(&window, lifecycle);
    {
      OfflineExitFlush gone(lifecycle, store);
    }
    OfflineExitFlush flush(lifecycle, store);
    window.show();
    window.close();
    runQueued();
    EXPECT_EQ(saves, 1);  // once: the flush of the one that is gone runs no more
    EXPECT_TRUE(window.isVisible());
    // Nothing is told of the match before its save has ended.
    EXPECT_EQ(lifecycle.exitMatch(), AppLifecycle::ExitMatch::none);
    if (hangs) {
      timers.advance(std::chrono::milliseconds(AppLifecycle::kExitWaitMs - 1));
      runQueued();
      EXPECT_TRUE(window.isVisible());
      timers.advance(std::chrono::milliseconds(1));
    } else {
      saving.finish();
    }
    spinUntil([&] { return !window.isVisible(); });
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(lifecycle.exitMatch(), hangs ? AppLifecycle::ExitMatch::notStored : AppLifecycle::ExitMatch::stored);
    if (hangs) saving.finish();
  }
}

// Sets a signal's handling while it lives and puts the earlier one back.
class SignalHandlingSet {
 public:
  SignalHandlingSet(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_, &action, &earlier_);
  }
  ~SignalHandlingSet() { ::sigaction(signal_, &earlier_, nullptr); }
  SignalHandlingSet(const SignalHandlingSet&) = delete;
  SignalHandlingSet& operator=(const SignalHandlingSet&) = delete;

 private:
  int signal_;
  struct sigaction earlier_ = {};
};

void (*handlerOf(int signal))(int) {
  struct sigaction now = {};
  ::sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

// A termination signal reaches the app as a call from its event loop (the
// handler only wrote a byte), once per request; with no instance left the
// signals' earlier handling is back.
TEST(TerminationSignals, EachSignalArrivesThroughTheEventLoop) {
  // Whatever this test was started with (nohup, a background job).
  SignalHandlingSet termDefault(SIGTERM, SIG_DFL);
  SignalHandlingSet intDefault(SIGINT, SIG_DFL);
  SignalHandlingSet hupDefault(SIGHUP, SIG_DFL);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(TerminationSignals::signalName(signal).toStdString());
    std::vector<int> received;
    TerminationSignals handling([&](int number) { received.push_back(number); });
    ASSERT_TRUE(handling.isActive());
    ASSERT_EQ(::raise(signal), 0);
    EXPECT_TRUE(received.empty());  // nothing runs inside the handler
    spinUntil([&] { return !received.empty(); });
    EXPECT_EQ(received, std::vector<int>{signal});
    // The same request said again is not a second one.
    ASSERT_EQ(::raise(signal == SIGINT ? SIGTERM : signal), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(received.size(), 1u);
  }
  struct sigaction now = {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// A signal that was ignored when the handling came (HUP under nohup) stays
// ignored, during and after; the others still arrive.
TEST(TerminationSignals, ASignalIgnoredOnEntryStaysIgnored) {
  for (const int ignored : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(TerminationSignals::signalName(ignored).toStdString());
    SignalHandlingSet ignoring(ignored, SIG_IGN);
    const int other = ignored == SIGTERM ? SIGHUP : SIGTERM;
    SignalHandlingSet otherDefault(other, SIG_DFL);
    std::vector<int> received;
    {
      TerminationSignals handling([&](int number) { received.push_back(number); });
      ASSERT_TRUE(handling.isActive());
      EXPECT_FALSE(handling.handles(ignored));
      EXPECT_TRUE(handling.handles(other));
      EXPECT_EQ(handlerOf(ignored), SIG_IGN);
      // Dropped by the system; had it been handled, it would be the request
      // and the next one would count as said already.
      ASSERT_EQ(::raise(ignored), 0);
      ASSERT_EQ(::raise(other), 0);
      spinUntil([&] { return !received.empty(); });
      EXPECT_EQ(received, std::vector<int>{other});
    }
    EXPECT_EQ(handlerOf(ignored), SIG_IGN);
    EXPECT_EQ(handlerOf(other), SIG_DFL);
  }
}

// The line a termination signal's exit ends with says what became of the
// open match, once the exit is done: stored only when the save went
// through into a store that outlives the run; otherwise that it could not
// be stored and why (a write that failed, a save that did not finish within
// the limit, a run without its data folder); nothing of a match when none
// was open. The save's limit runs on the exit's clock, whatever clock the
// store keeps for itself, so a hanging save is always told as the store's
// time-out. A signal while a closed window's exit runs only says that the
// app is already ending.
TEST(ExitOnTermination, TheExitLineSaysWhetherTheOpenMatchWasStored) {
  SignalHandlingSet termDefault(SIGTERM, SIG_DFL);
  enum class Save { none, succeeds, fails, hangs, hangsOnAStoreClockThatStands, keptForTheRunOnly, windowClosedFirst };
  struct Case {
    Save save;
    const char* line;
  };
  for (const Case& c : {
           Case{Save::none, "exit: SIGTERM received; the app ends"},
           Case{Save::succeeds, "exit: SIGTERM received; the open match is stored and the app ends"},
           Case{Save::fails,
                "exit: SIGTERM received; the open match could not be stored (the file is over the size limit) and the "
                "app ends"},
           Case{Save::hangs,
                "exit: SIGTERM received; the open match could not be stored (timed out after 2000 ms) and the app "
                "ends"},
           Case{Save::hangsOnAStoreClockThatStands,
                "exit: SIGTERM received; the open match could not be stored (timed out after 2000 ms) and the app "
                "ends"},
           Case{Save::keptForTheRunOnly,
                "exit: SIGTERM received; the open match could not be stored (no data folder: nothing of this run is "
                "kept) and the app ends"},
           Case{Save::windowClosedFirst, "exit: SIGTERM received; the app is already ending"},
       }) {
    SCOPED_TRACE(c.line);
    ExitRig rig(c.save == Save::keptForTheRunOnly);
    const bool hangs = c.save == Save::hangs || c.save == Save::hangsOnAStoreClockThatStands;
    // A clock of the store's own that never moves.
    ManualBeatScheduler standing;
    if (c.save == Save::hangsOnAStoreClockThatStands) rig.store.setExitTimers(&standing);
    ManualBeatScheduler& timers = rig.timers;
    AppLifecycle& lifecycle = rig.lifecycle;
    OfflineMatchStore& store = rig.store;
    QPromise<void>& saving = rig.saving;
    if (c.save != Save::none) {
      store.registerFlush([&]() -> QFuture<void> {
        if (c.save == Save::succeeds || c.save == Save::keptForTheRunOnly) return QtFuture::makeReadyFuture();
        if (c.save == Save::fails) {
          return QtFuture::makeExceptionalFuture<void>(
              std::make_exception_ptr(KeyValueStoreError("the file is over the size limit")));
        }
        return saving.future();
      });
    }
    OfflineExitFlush flush(lifecycle, store);
    int quits = 0;
    ExitOnTermination wiring(lifecycle, [&] { ++quits; });
    ASSERT_TRUE(wiring.handlesSignals());
    QWidget window;
    new AppWindowLifecycle(&window, lifecycle);
    window.show();
    if (c.save == Save::windowClosedFirst) window.close();
    testing_support::LogCapture log;
    const auto said = [&] { return log.startingWith("exit: "); };
    ASSERT_EQ(::raise(SIGTERM), 0);
    spinUntil([&] { return lifecycle.isExiting() && (c.save != Save::windowClosedFirst || !said().empty()); });
    ASSERT_TRUE(lifecycle.isExiting());
    if (hangs || c.save == Save::windowClosedFirst) {
      runQueued();
      if (hangs) {
        EXPECT_TRUE(said().empty()) << said().front();
      }
      timers.advance(std::chrono::milliseconds(AppLifecycle::kExitWaitMs));
    }
    spinUntil([&] { return !said().empty() && (quits > 0 || c.save == Save::windowClosedFirst); });
    EXPECT_EQ(said(), std::vector<std::string>{c.line});
    EXPECT_EQ(quits, c.save == Save::windowClosedFirst ? 0 : 1);
    saving.finish();
  }
}

// The desktop session's end, as the application tells it (its request to
// commit data), and a quit of the event loop that no exit request came
// before: every exit handler runs at once (the app may get no other turn of
// its loop), and no exit is marked, since the session may yet go on.
TEST(AppLifecycleWindow, AnEndingSessionRunsTheExitHandlersAtOnce) {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
#if QT_CONFIG(sessionmanager)
  // The application's own session manager (it makes one at its start).
  QSessionManager* session = app->findChild<QSessionManager*>();
  ASSERT_NE(session, nullptr);
#endif
  enum class End { sessionEnds, loopQuits };
  for (const End end : {End::sessionEnds, End::loopQuits}) {
#if !QT_CONFIG(sessionmanager)
    if (end == End::sessionEnds) continue;
#endif
    SCOPED_TRACE(end == End::sessionEnds ? "the session ends" : "the loop quits");
    AppLifecycle lifecycle;
    MemoryKeyValueStore backing;
    OfflineMatchStore store(backing);
    QPromise<void> never;
    never.start();
    int saves = 0;
    store.registerFlush([&] {
      ++saves;
      return never.future();
    });
    OfflineExitFlush flush(lifecycle, store);
    ExitOnTermination wiring(lifecycle);
    EXPECT_EQ(saves, 0);
    if (end == End::sessionEnds) {
#if QT_CONFIG(sessionmanager)
      Q_EMIT app->commitDataRequest(*session);
#endif
    } else {
      // What the application's loop says as it ends.
      ASSERT_TRUE(QMetaObject::invokeMethod(app, "aboutToQuit", Qt::DirectConnection));
    }
    // At once: within the call, with no turn of the loop.
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(lifecycle.isExiting());
    never.finish();
  }
}

}  // namespace
}  // namespace zolv::app_lifecycle_test
