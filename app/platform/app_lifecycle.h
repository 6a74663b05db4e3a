#pragma once

// Whether the app is paused: its window minimised or hidden. Focus on another
// window is not a pause (a desktop player often looks elsewhere mid-match).
// The shell feeds the window's state in; hosts listen to `pausedChanged`.
//
// An exit request (the window closed, the session ending) runs every exit
// handler together (saving the offline match, leaving voice) and quits when
// all have finished, at most 2 s later: a handler that hangs never keeps the
// app open.

#include <QFuture>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zolv {

class BeatScheduler;

class AppLifecycle : public QObject {
  Q_OBJECT

 public:
  // `timers` measure the exit's limit (not owned; real time when none).
  explicit AppLifecycle(BeatScheduler* timers = nullptr, QObject* parent = nullptr);
  ~AppLifecycle() override;

  // The one definition of "paused".
  static bool pausedFor(Qt::WindowStates states, bool visible) {
    return !visible || states.testFlag(Qt::WindowMinimized);
  }

  bool isPaused() const { return paused_; }
  // Notifies only on a change.
  void setPaused(bool paused);

  // The longest an exit waits for its handlers.
  static constexpr int kExitWaitMs = 2000;

  // Returns a token for `removeExitHandler`.
  int addExitHandler(std::function<QFuture<void>()> handler);
  void removeExitHandler(int token);
  // Runs the handlers and then `quit` once (later, through the event loop),
  // when all have finished or kExitWaitMs after the request, whichever comes
  // first; a second request while one runs is ignored.
  void requestExit(std::function<void()> quit);
  bool isExiting() const { return exiting_; }
  // The clock of the exit's limit: a handler that has a limit of its own
  // (at most kExitWaitMs) arms it here, so that it comes before the exit's.
  BeatScheduler& timers() const { return *timers_; }
  // What became of an open match during the exit, as the handler that
  // stores it tells once its save has ended, so that whoever asked for the
  // exit can say it truly once the exit is done.
  enum class ExitMatch { none, stored, notStored };
  // `failure`: why it was not stored.
  void noteExitMatch(ExitMatch match, std::string failure = {});
  ExitMatch exitMatch() const { return exitMatch_; }
  const std::string& exitMatchFailure() const { return exitMatchFailure_; }
  // Calls every exit handler now, without waiting for what they return:
  // for the moments when the app may not get another turn of its event loop
  // (the desktop session is ending, the loop is quitting). The handlers of
  // this app do their writing while they are called. Marks no exit.
  void runExitHandlersNow();

 Q_SIGNALS:
  void pausedChanged(bool paused);

 private:
  BeatScheduler* timers_ = nullptr;
  std::unique_ptr<BeatScheduler> ownTimers_;
  bool paused_ = false;
  bool exiting_ = false;
  ExitMatch exitMatch_ = ExitMatch::none;
  std::string exitMatchFailure_;
  int nextToken_ = 1;
  std::map<int, std::function<QFuture<void>()>> exitHandlers_;
};

// The app's lifecycle, made on first use.
AppLifecycle& appLifecycle();

}  // namespace zolv
