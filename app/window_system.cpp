#include "window_system.h"

#include <QByteArray>
#include <QLibrary>
#include <QList>
#include <QStringList>

#include "single_instance.h"

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace zolv {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)

namespace {

// An environment value as a message may show it (anyone may have set it).
QString echoed(const QByteArray& value) {
  return QStringLiteral("\"%1\"").arg(shortEcho(QString::fromLocal8Bit(value), 64));
}

// The functions of libxcb that the check calls (the toolkit's X11 platform
// needs that library as well).
struct Xcb {
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  Connect connect = nullptr;
  HasError hasError = nullptr;
  Disconnect disconnect = nullptr;
};

// Opens a connection to the X display as the toolkit's X11 platform does
// (DISPLAY and the X authority of the environment), kept in `connection`
// when it opens. None when it opens.
std::optional<QString> xDisplayFault(void*& connection, Xcb::Disconnect& disconnect) {
  const QByteArray display = qgetenv("DISPLAY");
  if (display.isEmpty()) return QStringLiteral("DISPLAY is not set");
  // Loaded for the rest of the run (a QLibrary that goes leaves it loaded),
  // so the connection kept can be closed later.
  QLibrary library(QStringLiteral("xcb"), 1);
  Xcb xcb;
  xcb.connect = reinterpret_cast<Xcb::Connect>(library.resolve("xcb_connect"));
  xcb.hasError = reinterpret_cast<Xcb::HasError>(library.resolve("xcb_connection_has_error"));
  xcb.disconnect = reinterpret_cast<Xcb::Disconnect>(library.resolve("xcb_disconnect"));
  if (xcb.connect == nullptr || xcb.hasError == nullptr || xcb.disconnect == nullptr) {
    return QStringLiteral("the X11 client library (libxcb) cannot be loaded for the display ") + echoed(display);
  }
  // Always a connection object, one that tells its error when it failed.
  void* opened = xcb.connect(display.constData(), nullptr);
  if (opened != nullptr && xcb.hasError(opened) == 0) {
    connection = opened;
    disconnect = xcb.disconnect;
    return std::nullopt;
  }
  if (opened != nullptr) xcb.disconnect(opened);
  return QStringLiteral("the X display %1 (DISPLAY) cannot be opened").arg(echoed(display));
}

// Connects to the Wayland compositor's socket as libwayland finds it (a
// Wayland connection has no other check to pass). None when it connects.
std::optional<QString> waylandFault() {
  // A socket handed down by the compositor itself.
  if (!qgetenv("WAYLAND_SOCKET").isEmpty()) return std::nullopt;
  QByteArray name = qgetenv("WAYLAND_DISPLAY");
  if (name.isEmpty()) name = "wayland-0";
  QByteArray path = name;
  if (!name.startsWith('/')) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return QStringLiteral("XDG_RUNTIME_DIR is not set for the Wayland display ") + echoed(name);
    path = runtime + '/' + name;
  }
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) {
    return QStringLiteral("the Wayland display %1 has a path too long for a socket").arg(echoed(path));
  }
  std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  int connected = -1;
  do {
    connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (connected != 0 && errno == EINTR);
  ::close(fd);
  if (connected == 0) return std::nullopt;
  return QStringLiteral("the Wayland display %1 (WAYLAND_DISPLAY) cannot be reached").arg(echoed(path));
}

}  // namespace

WindowSystemCheck::WindowSystemCheck() {
  // The platforms the toolkit would try, in its order: those QT_QPA_PLATFORM
  // names, or its own choice of X11 or, in a Wayland session, Wayland.
  const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
  QList<QByteArray> platforms;
  if (!chosen.isEmpty()) {
    for (const QByteArray& entry : chosen.split(';')) platforms << entry.split(':').value(0).trimmed().toLower();
  } else {
    platforms << "xcb";
    if (!qgetenv("WAYLAND_DISPLAY").isEmpty() || qgetenv("XDG_SESSION_TYPE") == "wayland") platforms << "wayland";
  }
  QStringList faults;
  for (const QByteArray& platform : platforms) {
    std::optional<QString> fault;
    if (platform == "xcb") {
      fault = xDisplayFault(xConnection_, xDisconnect_);
    } else if (platform.startsWith("wayland")) {
      fault = waylandFault();
    } else {
      // Offscreen, a framebuffer, VNC, or a name unknown here: no display to
      // ask first.
      return;
    }
    if (!fault) return;
    if (!faults.contains(*fault)) faults << *fault;
  }
  if (!faults.isEmpty()) fault_ = QStringLiteral("no display to show the window on: ") + faults.join(QStringLiteral("; "));
}

void WindowSystemCheck::release() {
  if (xConnection_ != nullptr) xDisconnect_(xConnection_);
  xConnection_ = nullptr;
}

#else

WindowSystemCheck::WindowSystemCheck() = default;

void WindowSystemCheck::release() {}

#endif

WindowSystemCheck::~WindowSystemCheck() { release(); }

}  // namespace zolv
