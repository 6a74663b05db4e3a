#include "window_system.h"

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QList>
#include <QMap>
#include <QPluginLoader>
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

// The platforms the toolkit tries, in its order, as it names them: those
// of QT_QPA_PLATFORM (a list split at ";", each name before its ":"
// arguments, in lower case), else its own choice: Wayland first where a
// Wayland session or display is announced, then X11.
QList<QByteArray> platformsToTry() {
  QList<QByteArray> platforms;
  const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
  if (!chosen.isEmpty()) {
    for (const QByteArray& entry : chosen.split(';')) {
      for (const QByteArray& part : entry.split(':')) {
        if (part.isEmpty()) continue;
        platforms << part.toLower();
        break;
      }
    }
    return platforms;
  }
  if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland") platforms << "wayland";
  platforms << "xcb";
  return platforms;
}

// The plugins of the toolkit's platforms, by the names they serve (in lower
// case, as the toolkit looks them up): the folders it searches (the
// "platforms" folder of each of `libraryPaths`, and
// QT_QPA_PLATFORM_PLUGIN_PATH) and the plugins built into the program. Each
// file's description is read without loading it.
QMap<QString, QString> platformPlugins(const QStringList& libraryPaths) {
  static const QString kInterface = QStringLiteral("org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3");
  QMap<QString, QString> plugins;
  const auto take = [&](const QJsonObject& description, const QString& file) {
    if (description.value(QStringLiteral("IID")).toString() != kInterface) return;
    const QJsonArray keys =
        description.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray();
    for (const QJsonValue& key : keys) {
      const QString name = key.toString().toLower();
      if (!name.isEmpty() && !plugins.contains(name)) plugins.insert(name, file);
    }
  };
  for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins()) take(plugin.metaData(), {});
  QStringList folders;
  const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
  if (!own.isEmpty()) folders << own << own + QStringLiteral("/platforms");
  for (const QString& path : libraryPaths) folders << path + QStringLiteral("/platforms");
  for (const QString& folder : folders) {
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Files)) {
      const QString file = dir.filePath(entry);
      if (!QLibrary::isLibrary(file)) continue;
      take(QPluginLoader(file).metaData(), file);
    }
  }
  return plugins;
}

// Why this Qt cannot use the platform `name` whatever the display: no
// plugin serves it, or its plugin does not load (a library it needs is
// missing). None when it can. A plugin loaded here stays loaded for the
// toolkit, which loads it next.
std::optional<QString> pluginFault(const QMap<QString, QString>& plugins, const QByteArray& name) {
  const auto found = plugins.constFind(QString::fromLatin1(name));
  if (found == plugins.constEnd()) return QStringLiteral("this Qt has no %1 platform plugin").arg(echoed(name));
  if (found->isEmpty()) return std::nullopt;
  QPluginLoader plugin(*found);
  if (plugin.load()) return std::nullopt;
  return QStringLiteral("the %1 platform plugin of this Qt does not load (%2)")
      .arg(echoed(name), shortEcho(plugin.errorString(), 160));
}

}  // namespace

WindowSystemCheck::WindowSystemCheck(const QStringList& libraryPaths) {
  const QList<QByteArray> platforms = platformsToTry();
  const QMap<QString, QString> plugins = platformPlugins(libraryPaths);
  QStringList faults;
  for (const QByteArray& platform : platforms) {
    std::optional<QString> fault = pluginFault(plugins, platform);
    if (!fault) {
      if (platform == "xcb") {
        fault = xDisplayFault(xConnection_, xDisconnect_);
      } else if (platform.startsWith("wayland")) {
        fault = waylandFault();
      } else {
        // Offscreen, a framebuffer, VNC: no display to ask first.
        showsWindows_ = !platform.startsWith("offscreen") && !platform.startsWith("minimal");
        return;
      }
    }
    if (!fault) return;
    if (!faults.contains(*fault)) faults << *fault;
  }
  if (faults.isEmpty()) faults << QStringLiteral("QT_QPA_PLATFORM names no platform");
  fault_ = QStringLiteral("no display to show the window on: ") + faults.join(QStringLiteral("; "));
}

void WindowSystemCheck::release() {
  if (xConnection_ != nullptr) xDisconnect_(xConnection_);
  xConnection_ = nullptr;
}

#else

WindowSystemCheck::WindowSystemCheck(const QStringList&) {}

void WindowSystemCheck::release() {}

#endif

WindowSystemCheck::~WindowSystemCheck() { release(); }

}  // namespace zolv
