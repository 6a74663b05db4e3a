#pragma once

// Connects a top-level window to the app's lifecycle: minimising or hiding
// it pauses, restoring resumes (focus on another window changes nothing),
// and closing it becomes an exit request whose handlers run before the
// window really closes (at most AppLifecycle::kExitWaitMs later). Once the
// app exits (or its event loop has ended) the window's hide is no pause.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "offline/offline_match_store.h"
#include "platform/app_lifecycle.h"
#include "platform/termination_signals.h"

namespace zolv {

class AppWindowLifecycle : public QObject {
  Q_OBJECT

 public:
  AppWindowLifecycle(QWidget* window, AppLifecycle& lifecycle);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  AppLifecycle& lifecycle_;
  bool closeAllowed_ = false;
  // The event loop has ended: the app is going.
  bool ending_ = false;
};

// The exit's one way to store the open offline match: runs the store's
// flush (at most 2 s, on the exit's clock) and, once the flush has ended,
// tells `lifecycle` whether the open match was truly stored (and why not; a
// match saved where nothing outlives the run is not stored).
QFuture<void> storeOpenMatchForExit(AppLifecycle& lifecycle, OfflineMatchStore& store);

// The words an exit line uses for what `lifecycle`'s exit did with the open
// match: "the open match is stored", "the open match could not be stored
// (why)", or nothing when no match was open.
QString exitMatchWords(const AppLifecycle& lifecycle);

// While it lives, an exit request saves the open offline match: the store's
// flush is one of the exit handlers (a save that hangs is cut off by the
// exit's own limit).
class OfflineExitFlush {
 public:
  OfflineExitFlush(AppLifecycle& lifecycle, OfflineMatchStore& store);
  ~OfflineExitFlush();
  OfflineExitFlush(const OfflineExitFlush&) = delete;
  OfflineExitFlush& operator=(const OfflineExitFlush&) = delete;

 private:
  AppLifecycle& lifecycle_;
  int token_;
};

// For the whole run: a termination signal (TERM at a logout or shutdown,
// INT, HUP; one ignored when the app started stays ignored) is an exit
// request as closing the window makes one (the open match stored, the
// window's placement kept, at most AppLifecycle::kExitWaitMs), after which
// the app says in one line what became of the open match and ends with its
// usual status 0. The desktop session's end, and a quit of the event loop that no
// exit request came before, run the exit handlers at once: the app may get
// no further turn of its loop.
class ExitOnTermination {
 public:
  // `quit` ends the app once the exit is done (the event loop's exit with
  // status 0 when none is given).
  explicit ExitOnTermination(AppLifecycle& lifecycle, std::function<void()> quit = {});
  ExitOnTermination(const ExitOnTermination&) = delete;
  ExitOnTermination& operator=(const ExitOnTermination&) = delete;

  // False when the signals keep their default (see TerminationSignals).
  bool handlesSignals() const { return signals_.isActive(); }

 private:
  void onSignal(int signal);
  void onSessionEnd();

  AppLifecycle& lifecycle_;
  std::function<void()> quit_;
  TerminationSignals signals_;
};

}  // namespace zolv
