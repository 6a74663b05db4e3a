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
QString echoed(const QByteArray& value) { return QStringLiteral("\"%1\"").arg(shortEcho(QString::fromLocal8Bit(value), 64)); }

// Opens and closes a connection to the X display as the toolkit's X11
// platform does (libxcb, which that platform needs as well; DISPLAY and the
// X authority of the environment). None when it opens.
std::optional<QString> xDisplayFault() {
  const QByteArray display = qgetenv("DISPLAY");
  if (display.isEmpty()) return QStringLiteral("DISPLAY is not set");
  QLibrary xcb(QStringLiteral("xcb"), 1);
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  const auto connect = reinterpret_cast<Connect>(xcb.resolve("xcb_connect"));
  const auto hasError = reinterpret_cast<HasError>(xcb.resolve("xcb_connection_has_error"));
  const auto disconnect = reinterpret_cast<Disconnect>(xcb.resolve("xcb_disconnect"));
  if (connect == nullptr || hasError == nullptr || disconnect == nullptr) {
    return QStringLiteral("the X11 client library (libxcb) cannot be loaded for the display ") + echoed(display);
  }
  // Always a connection object, one that tells its error when it failed.
  void* connection = connect(display.constData(), nullptr);
  const bool opened = connection != nullptr && hasError(connection) == 0;
  if (connection != nullptr) disconnect(connection);
  if (opened) return std::nullopt;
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

std::optional<QString> windowSystemFault() {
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
      fault = xDisplayFault();
    } else if (platform.startsWith("wayland")) {
      fault = waylandFault();
    } else {
      // Offscreen, a framebuffer, VNC, or a name unknown here: no display to
      // ask first.
      return std::nullopt;
    }
    if (!fault) return std::nullopt;
    if (!faults.contains(*fault)) faults << *fault;
  }
  if (faults.isEmpty()) return std::nullopt;
  return QStringLiteral("no display to show the window on: ") + faults.join(QStringLiteral("; "));
}

#else

std::optional<QString> windowSystemFault() { return std::nullopt; }

#endif

}  // namespace zolv
