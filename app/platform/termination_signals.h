#pragma once

// The signals that ask a program to end (TERM from a logout or a shutdown,
// INT from a terminal's Ctrl+C, HUP from a closed terminal) turned into an
// ordinary call on the event loop, so that the app can store the open match
// and end as a closed window ends it instead of dying mid-match.
//
// The signal handler itself only writes the signal's number into one end of
// a socket pair (the one thing it may safely do); a socket notifier on the
// other end calls `onSignal` from the event loop. While the first request is
// being handled, further TERM and HUP signals are taken as said already; a
// second INT (Ctrl+C pressed again) ends the process at once, as INT does
// without a handler, so that an app whose event loop hangs can still be
// stopped from its terminal.
//
// A signal that was ignored when the program started (HUP under `nohup`)
// stays ignored: whoever started the program asked for that.
//
// One instance at a time; it restores the signals' earlier handling when it
// goes. Elsewhere than on POSIX systems it does nothing.

#include <QObject>

#include <functional>
#include <vector>

class QSocketNotifier;

namespace zolv {

class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // The signals handled: SIGTERM, SIGINT and SIGHUP (none off POSIX).
  static std::vector<int> handledSignals();
  // "SIGTERM", "SIGINT", "SIGHUP", else "signal N".
  static QString signalName(int signal);

  // False when the handlers could not be installed (no socket pair, or
  // another instance is active); the signals then keep their default.
  bool isActive() const { return active_; }
  // Whether `signal` is handled here (false for one that was ignored when
  // this instance came).
  bool handles(int signal) const;

 private:
  void readPending();

  std::function<void(int)> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
  bool active_ = false;
};

}  // namespace zolv
