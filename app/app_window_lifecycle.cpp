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
}

bool AppWindowLifecycle::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::WindowStateChange:
    case QEvent::Show:
    case QEvent::Hide:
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
    : lifecycle_(lifecycle), token_(lifecycle.addExitHandler([&store] { return store.flushForExit(); })) {}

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
  qInfo("exit: %s received; the open match is stored and the app ends",
        qUtf8Printable(TerminationSignals::signalName(signal)));
  lifecycle_.requestExit([] { QCoreApplication::exit(0); });
}

void ExitOnTermination::onSessionEnd() { lifecycle_.runExitHandlersNow(); }

}  // namespace zolv
