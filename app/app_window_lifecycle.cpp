#include "app_window_lifecycle.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

namespace zolv {

AppWindowLifecycle::AppWindowLifecycle(QWidget* window, AppLifecycle& lifecycle)
    : QObject(window), window_(window), lifecycle_(lifecycle) {
  window->installEventFilter(this);
  if (QCoreApplication* app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, [this] { ending_ = true; });
  }
}

bool AppWindowLifecycle::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::WindowStateChange:
    case QEvent::Show:
    case QEvent::Hide:
      // A window that hides as the app ends (closed for the exit, or taken
      // down with the app once its loop is over) does not pause it: the exit
      // handlers have done what a pause does (voice left, the match stored),
      // and what listens to a pause must not rebuild pages inside a window
      // that is being taken apart.
      if (lifecycle_.isExiting() || ending_) break;
      lifecycle_.setPaused(AppLifecycle::pausedFor(window_->windowState(), window_->isVisible()));
      break;
    case QEvent::Close:
      if (closeAllowed_) break;
      event->ignore();
      lifecycle_.requestExit([window = window_, this] {
        if (window == nullptr) return;
        closeAllowed_ = true;
        window->close();
      });
      return true;
    default:
      break;
  }
  return false;
}

// The save's limit is armed on the exit's clock before the exit arms its
// own, and is no longer: the save has always ended (stored, failed or cut
// off) when the exit is done and its line is said.
static_assert(OfflineMatchStore::kFlushTimeoutMs <= AppLifecycle::kExitWaitMs);

QFuture<void> storeOpenMatchForExit(AppLifecycle& lifecycle, OfflineMatchStore& store) {
  // An open offline table holds the store's flush.
  if (!store.hasFlush()) return store.flushForExit();
  QPointer<AppLifecycle> told(&lifecycle);
  const bool kept = store.keepsBeyondTheRun();
  return store.flushForExit(
      [told, kept](const std::optional<std::string>& failure) {
        if (!told) return;
        if (failure) {
          told->noteExitMatch(AppLifecycle::ExitMatch::notStored, *failure);
        } else if (!kept) {
          // Saved into the memory of a run without its data folder.
          told->noteExitMatch(AppLifecycle::ExitMatch::notStored, "no data folder: nothing of this run is kept");
        } else {
          told->noteExitMatch(AppLifecycle::ExitMatch::stored);
        }
      },
      &lifecycle.timers());
}

QString exitMatchWords(const AppLifecycle& lifecycle) {
  switch (lifecycle.exitMatch()) {
    case AppLifecycle::ExitMatch::none: return {};
    case AppLifecycle::ExitMatch::stored: return QStringLiteral("the open match is stored");
    case AppLifecycle::ExitMatch::notStored:
      return QStringLiteral("the open match could not be stored (%1)")
          .arg(QString::fromStdString(lifecycle.exitMatchFailure()).simplified());
  }
  return {};
}

OfflineExitFlush::OfflineExitFlush(AppLifecycle& lifecycle, OfflineMatchStore& store)
    : lifecycle_(lifecycle),
      token_(lifecycle.addExitHandler([&lifecycle, &store] { return storeOpenMatchForExit(lifecycle, store); })) {}

OfflineExitFlush::~OfflineExitFlush() { lifecycle_.removeExitHandler(token_); }

ExitOnTermination::ExitOnTermination(AppLifecycle& lifecycle, std::function<void()> quit)
    : lifecycle_(lifecycle),
      quit_(quit ? std::move(quit) : [] { QCoreApplication::exit(0); }),
      signals_([this](int signal) { onSignal(signal); }) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
#if QT_CONFIG(sessionmanager)
  if (auto* gui = qobject_cast<QGuiApplication*>(app)) {
    QObject::connect(gui, &QGuiApplication::commitDataRequest, &signals_, [this](QSessionManager&) { onSessionEnd(); });
  }
#endif
  QObject::connect(app, &QCoreApplication::aboutToQuit, &signals_, [this] {
    if (!lifecycle_.isExiting()) onSessionEnd();
  });
}

void ExitOnTermination::onSignal(int signal) {
  const QString received = QStringLiteral("exit: %1 received; ").arg(TerminationSignals::signalName(signal));
  if (lifecycle_.isExiting()) {
    // A closed window's exit is under way: it ends the app.
    qInfo("%s", qUtf8Printable(received + QStringLiteral("the app is already ending")));
    return;
  }
  AppLifecycle& lifecycle = lifecycle_;
  lifecycle_.requestExit([received, &lifecycle, quit = quit_] {
    // Said once the handlers are done (or their limit has passed): a
    // stored match is claimed only when the store said it went through.
    const QString match = exitMatchWords(lifecycle);
    qInfo("%s", qUtf8Printable(received + (match.isEmpty() ? QString() : match + QStringLiteral(" and ")) +
                               QStringLiteral("the app ends")));
    quit();
  });
}

void ExitOnTermination::onSessionEnd() { lifecycle_.runExitHandlersNow(); }

}  // namespace zolv
