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

OfflineExitFlush::OfflineExitFlush(AppLifecycle& lifecycle, OfflineMatchStore& store)
    : lifecycle_(lifecycle), token_(lifecycle.addExitHandler([&lifecycle, &store] {
        if (store.hasFlush()) lifecycle.noteExitStoresMatch();
        return store.flushForExit();
      })) {}

OfflineExitFlush::~OfflineExitFlush() { lifecycle_.removeExitHandler(token_); }

ExitOnTermination::ExitOnTermination(AppLifecycle& lifecycle)
    : lifecycle_(lifecycle), signals_([this](int signal) { onSignal(signal); }) {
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
  lifecycle_.requestExit([] { QCoreApplication::exit(0); });
  // The handlers have started: a stored match is claimed only when an open
  // one is being stored.
  qInfo("exit: %s received; %s", qUtf8Printable(TerminationSignals::signalName(signal)),
        lifecycle_.exitStoresMatch() ? "the open match is stored and the app ends" : "the app ends");
}

void ExitOnTermination::onSessionEnd() { lifecycle_.runExitHandlersNow(); }

}  // namespace zolv
