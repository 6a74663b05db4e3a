#pragma once

// Connects a top-level window to the app's lifecycle: minimising or hiding
// it pauses, restoring resumes (focus on another window changes nothing),
// and closing it becomes an exit request whose handlers run before the
// window really closes (at most AppLifecycle::kExitWaitMs later).

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "offline/offline_match_store.h"
#include "platform/app_lifecycle.h"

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
};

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

}  // namespace zolv
