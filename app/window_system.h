#pragma once

// Whether the window system can be reached, asked before any window-system
// application object is built: the toolkit ends the process with an abort
// (several lines of its own and SIGABRT) when it cannot connect, and the
// app would leave without saying why in its own words or letting go of
// what it holds.

#include <QString>
#include <QStringList>

#include <optional>

namespace zolv {

// One look at the window systems the toolkit will try here, in its order
// (the platforms QT_QPA_PLATFORM names, else Wayland in a Wayland session
// and then X11), each counted only where this Qt has a platform plugin for
// it that loads. This is the app's one rule for whether a window can be
// shown. The connection it opened to an X display is held until `release`
// (or its end): an X server whose last client leaves resets, and refuses
// connections while it does, so the toolkit's own connection must be made
// before this one goes.
class WindowSystemCheck {
 public:
  // `libraryPaths`: where the toolkit looks for its plugins in this run
  // (QCoreApplication::libraryPaths() while an application object exists,
  // so that the program's own folder and a qt.conf beside it count).
  explicit WindowSystemCheck(const QStringList& libraryPaths);
  ~WindowSystemCheck();
  WindowSystemCheck(const WindowSystemCheck&) = delete;
  WindowSystemCheck& operator=(const WindowSystemCheck&) = delete;

  // Why no window can be shown, in words that start "no display to show
  // the window on: ...": every platform the toolkit would try was looked at
  // and none can be used (this Qt has no plugin for it, or its plugin does
  // not load; DISPLAY not set, an X display that cannot be opened, a
  // Wayland socket that takes no connection). None when one can, when the
  // platform needs no display (offscreen, a framebuffer, VNC), and wherever
  // this cannot be told in advance (the toolkit is left to decide).
  const std::optional<QString>& fault() const { return fault_; }
  // Whether a window shown would be seen: no fault, and the platform the
  // toolkit takes is not one that shows nothing (offscreen, minimal).
  bool showsWindows() const { return !fault_ && showsWindows_; }

  // Closes the connection held (call once the toolkit has its own).
  void release();

 private:
  std::optional<QString> fault_;
  bool showsWindows_ = true;
  void* xConnection_ = nullptr;
  void (*xDisconnect_)(void*) = nullptr;
};

}  // namespace zolv
