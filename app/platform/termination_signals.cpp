#include "platform/termination_signals.h"

#include <QSocketNotifier>
#include <QString>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <map>
#endif

namespace zolv {

#ifdef Q_OS_UNIX

namespace {

// What the signal handler may touch: plain values, set before it is
// installed and cleared only after it is removed again.
int signalWriteEnd = -1;
int signalReadEnd = -1;
volatile std::sig_atomic_t signalTaken = 0;
std::map<int, struct sigaction> earlierHandling;

void onTerminationSignal(int signal) {
  if (signalTaken != 0) {
    // Ctrl+C again: the user wants out now, whatever the app is doing.
    if (signal == SIGINT) {
      ::signal(SIGINT, SIG_DFL);
      ::raise(SIGINT);
    }
    return;
  }
  signalTaken = signal;
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  // The write end never blocks: a full pipe means a byte is already waiting.
  [[maybe_unused]] const ssize_t written = ::write(signalWriteEnd, &byte, 1);
  errno = savedErrno;
}

}  // namespace

std::vector<int> TerminationSignals::handledSignals() { return {SIGTERM, SIGINT, SIGHUP}; }

QString TerminationSignals::signalName(int signal) {
  switch (signal) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("signal %1").arg(signal);
  }
}

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  if (signalWriteEnd >= 0) {
    qWarning("exit: termination signals are handled already; this handler stays inactive");
    return;
  }
  int ends[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
    qWarning("exit: no socket pair for termination signals (errno %d); they end the app as before", errno);
    return;
  }
  signalWriteEnd = ends[0];
  signalReadEnd = ends[1];
  signalTaken = 0;
  notifier_ = new QSocketNotifier(signalReadEnd, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { readPending(); });
  for (const int signal : handledSignals()) {
    // A signal ignored when the app started (HUP under nohup, INT for a job
    // started in the background) was ignored on purpose by whoever started
    // it: it stays ignored.
    struct sigaction current = {};
    if (::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
        current.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction earlier = {};
    if (::sigaction(signal, &action, &earlier) == 0) earlierHandling[signal] = earlier;
  }
  active_ = true;
}

bool TerminationSignals::handles(int signal) const {
  return active_ && earlierHandling.find(signal) != earlierHandling.end();
}

TerminationSignals::~TerminationSignals() {
  if (!active_) return;
  for (const auto& [signal, earlier] : earlierHandling) ::sigaction(signal, &earlier, nullptr);
  earlierHandling.clear();
  delete notifier_;
  ::close(signalWriteEnd);
  ::close(signalReadEnd);
  signalWriteEnd = -1;
  signalReadEnd = -1;
}

void TerminationSignals::readPending() {
  unsigned char byte = 0;
  int last = 0;
  while (::read(signalReadEnd, &byte, 1) == 1) last = byte;
  if (last != 0 && onSignal_) onSignal_(last);
}

#else

std::vector<int> TerminationSignals::handledSignals() { return {}; }

QString TerminationSignals::signalName(int signal) { return QStringLiteral("signal %1").arg(signal); }

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {}

TerminationSignals::~TerminationSignals() = default;

bool TerminationSignals::handles(int) const { return false; }

void TerminationSignals::readPending() {}

#endif

}  // namespace zolv
