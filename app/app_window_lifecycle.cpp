#include "app_window_lifecycle.h"

#include <QCloseEvent>
#include <QEvent>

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

}  // namespace zolv
