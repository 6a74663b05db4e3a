#pragma once

// Whether the app is paused: its window minimised or hidden. Focus on another
// window is not a pause (a desktop player often looks elsewhere mid-match).
// The shell feeds the window's state in; hosts listen to `pausedChanged`.

#include <QObject>

namespace zolv {

class AppLifecycle : public QObject {
  Q_OBJECT

 public:
  explicit AppLifecycle(QObject* parent = nullptr) : QObject(parent) {}

  // The one definition of "paused".
  static bool pausedFor(Qt::WindowStates states, bool visible) {
    return !visible || states.testFlag(Qt::WindowMinimized);
  }

  bool isPaused() const { return paused_; }
  // Notifies only on a change.
  void setPaused(bool paused);

 Q_SIGNALS:
  void pausedChanged(bool paused);

 private:
  bool paused_ = false;
};

// The app's lifecycle, made on first use.
AppLifecycle& appLifecycle();

}  // namespace zolv
