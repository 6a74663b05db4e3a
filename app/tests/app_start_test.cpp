// The program a user starts: the real `app` executable under a virtual screen
// (Xvfb), each run with its own empty data folder, driven and read through
// its window probe (ZOLV_WINDOW_PROBE=1) and its output; and the first
// window's placement, as a rule over the screen's available area and as the
// stored placement it restores or refuses.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMargins>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/engine_bridge.h"
#include "engine/types.h"
#include "engine_test_support.h"
#include "home/kavro_app.h"
#include "home/window_placement.h"
#include "offline/offline_match_store.h"
#include "platform/key_value_store.h"
#include "platform/termination_signals.h"
#include "player/widgets/interactive_hand.h"
#include "engine/yorn/round.h"
#include "session/kavro_seat_rules.h"
#include "session/offline_kavro_session.h"
#include "session/offline_yorn_session.h"
#include "session/seat_loop.h"
#include "session/yorn_seat_rules.h"
#include "settings/avatar_picker_dialog.h"
#include "offline_table.h"
#include "session/avatar_catalog.h"
#include "single_instance.h"
#include "widgets/paint/preferences.h"
#include "session_test_support.h"
#include "tests/test_paths.h"
#include "tutorial/persistence.h"

// A sanitizer build keeps freed memory aside: its resident size says little.
// (ZOLV_APP_SANITIZED comes from the build: the tests' own code is compiled
// without the sanitizers that the app under test runs with.)

namespace zolv::app_start_test {
namespace {

// Generous bounds for a run under the sanitizers on a busy machine; a run
// that passes takes a small part of them.
constexpr int kStepMs = 60000;

// Reads what a started helper process prints until `enough` holds, it ends
// or the step's bound passes; all that was read.
QByteArray readUntil(QProcess& process, const std::function<bool(const QByteArray&)>& enough) {
  QElapsedTimer waited;
  waited.start();
  QByteArray said;
  while (!enough(said) && waited.elapsed() < kStepMs && process.state() != QProcess::NotRunning) {
    process.waitForReadyRead(200);
    said += process.readAllStandardOutput();
  }
  return said;
}

// Ends a helper process: asked first, then killed.
void endHelper(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

// An Xvfb server of one screen of `size`, on the first free display (the
// server picks it and tells it), stopped with the object.
class VirtualScreen {
 public:
  explicit VirtualScreen(QSize size) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) return;
    server_.setProgram(program);
    server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start();
    const QByteArray said = readUntil(server_, [](const QByteArray& so) { return so.contains('\n'); });
    bool ok = false;
    const int number = QString::fromLatin1(said).trimmed().toInt(&ok);
    if (ok) display_ = QStringLiteral(":%1").arg(number);
  }
  ~VirtualScreen() { endHelper(server_); }
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  // ":N", empty when the server did not start.
  const QString& display() const { return display_; }

 private:
  QProcess server_;
  QString display_;
};

// A window manager (openbox, with its own default settings) on a virtual
// screen: it frames each window with a title bar and borders, as a player's
// desktop does. Stopped with the object.
class WindowManager {
 public:
  WindowManager(const QString& display, const QString& home) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (program.isEmpty() || display.isEmpty()) return;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral("config")));
    environment.remove(QStringLiteral("SESSION_MANAGER"));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // The command it runs once it manages the screen says so.
    process_.start(program, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                             QStringLiteral("echo zolv-window-manager-ready")});
    said_ = readUntil(process_, [](const QByteArray& so) { return so.contains("zolv-window-manager-ready"); });
    ready_ = said_.contains("zolv-window-manager-ready");
  }
  ~WindowManager() { endHelper(process_); }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool ready() const { return ready_; }
  QString said() const { return QString::fromUtf8(said_); }

 private:
  QProcess process_;
  QByteArray said_;
  bool ready_ = false;
};

// A virtual screen of `size` with a window manager on it.
struct ManagedScreen {
  explicit ManagedScreen(QSize size) : screen(size), manager(screen.display(), home.path()) {}
  VirtualScreen screen;
  QTemporaryDir home;
  WindowManager manager;
};

// Takes _NET_REQUEST_FRAME_EXTENTS out of what the window manager of
// `display` says it offers: as under a window manager that does not say a
// window's frame before it has drawn it. False when that fails.
bool withdrawFrameRequests(const QString& display) {
  xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
  const auto atom = [connection](const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
  };
  bool withdrawn = false;
  if (xcb_connection_has_error(connection) == 0) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t supported = atom("_NET_SUPPORTED"), request = atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
    if (reply != nullptr && reply->format == 32) {
      const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
      std::vector<xcb_atom_t> kept(atoms, atoms + reply->value_len);
      withdrawn = std::erase(kept, request) > 0;
      xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, supported, XCB_ATOM_ATOM, 32,
                          static_cast<std::uint32_t>(kept.size()), kept.data());
      // Answered once the change is made.
      std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    std::free(reply);
  }
  xcb_disconnect(connection);
  return withdrawn;
}

// One run of the app on a virtual screen, its output read line by line.
class AppRun {
 public:
  // `program`: another copy of the app (the built one when empty), run with
  // no library path of the environment, so that it finds only what its own
  // search finds.
  // `fileSizeLimit`: the largest file the app may write, as `ulimit -f` sets.
  // `adjust`: changes to the environment made last.
  AppRun(const QString& display, const QString& dataDir, const QStringList& arguments, bool reduceMotion = true,
         const QString& program = {}, std::optional<rlim_t> fileSizeLimit = std::nullopt,
         const std::function<void(QProcessEnvironment&)>& adjust = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!program.isEmpty()) environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
    // An empty `display`: no window system at all, as over ssh or from a
    // service (the platform left to the app's default).
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XDG_SESSION_TYPE"));
    if (display.isEmpty()) {
      environment.remove(QStringLiteral("DISPLAY"));
      environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    } else {
      environment.insert(QStringLiteral("DISPLAY"), display);
      environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    environment.insert(QStringLiteral("ZOLV_DATA_DIR"), dataDir);
    environment.insert(QStringLiteral("ZOLV_WINDOW_PROBE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("ZOLV_REDUCE_MOTION"), reduceMotion ? QStringLiteral("1") : QStringLiteral("0"));
    // Links the app would open go nowhere outside the test.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(dataDir).filePath(QStringLiteral("xdg")));
    environment.insert(QStringLiteral("HOME"), dataDir);
    if (adjust) adjust(environment);
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    if (fileSizeLimit) {
      process_.setChildProcessModifier([limit = *fileSizeLimit] {
        const rlimit files{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &files);
      });
    }
    process_.start(program.isEmpty() ? QString::fromUtf8(test_paths::appBin()) : program, arguments);
  }
  ~AppRun() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
  }
  AppRun(const AppRun&) = delete;
  AppRun& operator=(const AppRun&) = delete;

  // Waits for a line that matches `pattern` after the lines already taken;
  // the line, or none when the app ended or the bound passed first.
  std::optional<QString> waitFor(const QString& pattern, qint64 boundMs = kStepMs) {
    const QRegularExpression wanted(pattern);
    QElapsedTimer waited;
    waited.start();
    while (true) {
      while (next_ < lines_.size()) {
        const QString& line = lines_[next_++];
        if (wanted.match(line).hasMatch()) return line;
      }
      if (waited.elapsed() > boundMs || !readMore()) return std::nullopt;
    }
  }

  void send(const QString& command) {
    process_.write((command + QStringLiteral("\n")).toUtf8());
    process_.waitForBytesWritten(kStepMs);
  }

  // What the window shows now: the probe's widget lines.
  QStringList tree() {
    send(QStringLiteral("tree"));
    const qsizetype from = next_;
    if (!waitFor(QStringLiteral("^probe: end$"))) return {};
    QStringList widgets;
    for (qsizetype i = from; i < next_; ++i) {
      if (lines_[i].startsWith(QStringLiteral("probe: widget "))) widgets << lines_[i].mid(14);
    }
    return widgets;
  }

  // Asks for the tree until a widget line contains `text` (the window may
  // still be on its way there); false when it never does.
  bool waitForWidget(const QString& text) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kStepMs && process_.state() != QProcess::NotRunning) {
      for (const QString& widget : tree()) {
        if (widget.contains(text)) return true;
      }
      process_.waitForFinished(100);
    }
    return false;
  }

  // Asks for the tree until a widget line contains one of `texts`; the text
  // found, none when none ever shows.
  std::optional<QString> waitForAnyWidget(const QStringList& texts) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kStepMs && process_.state() != QProcess::NotRunning) {
      for (const QString& widget : tree()) {
        for (const QString& text : texts) {
          if (widget.contains(text)) return text;
        }
      }
      process_.waitForFinished(100);
    }
    return std::nullopt;
  }

  bool click(const QString& label) {
    send(QStringLiteral("click ") + label);
    const std::optional<QString> answer = waitFor(QStringLiteral("^probe: (clicked|no) "));
    return answer && answer->startsWith(QStringLiteral("probe: clicked"));
  }

  // Whether the app has ended, waiting up to `ms` for it.
  bool ended(int ms) { return process_.state() == QProcess::NotRunning || process_.waitForFinished(ms); }

  // The exit status once the app has ended by itself; none when it did not.
  std::optional<int> exitCode() {
    QElapsedTimer waited;
    waited.start();
    while (readMore() && waited.elapsed() < kStepMs) {
    }
    if (process_.state() != QProcess::NotRunning || process_.exitStatus() != QProcess::NormalExit) return std::nullopt;
    return process_.exitCode();
  }

  QString output() const { return lines_.join(QStringLiteral("\n")).right(4000); }
  // Whether a line said so far starts with `text`, without waiting for more.
  bool hasSaid(const QString& text) {
    if (process_.state() != QProcess::NotRunning && process_.waitForReadyRead(5)) takeLines(process_.readAll());
    return std::any_of(lines_.begin(), lines_.end(), [&](const QString& line) { return line.startsWith(text); });
  }
  // Every line said so far (read until now).
  QStringList lines() {
    readMore();
    return lines_;
  }
  // The lines said so far that begin with `start`.
  QStringList linesStartingWith(const QString& start) {
    QStringList out;
    for (const QString& line : lines()) {
      if (line.startsWith(start)) out << line;
    }
    return out;
  }

  qint64 pid() const { return process_.processId(); }

  // Sends `signal` to the app, as a logout (TERM), Ctrl+C (INT) or a closed
  // terminal (HUP) does.
  void signal(int number) {
    const qint64 pid = process_.processId();
    if (pid > 0) ::kill(static_cast<pid_t>(pid), number);
  }

  // The window's frame line as the probe tells it ("probe: window ...").
  QString window() {
    send(QStringLiteral("window"));
    return waitFor(QStringLiteral("^probe: window ")).value_or(QString());
  }

  // The frame's margins as the probe tells them (none before the window
  // manager has framed the window).
  QMargins frame() {
    send(QStringLiteral("frame"));
    const QStringList sides =
        waitFor(QStringLiteral("^probe: frame ")).value_or(QString()).mid(13).split(QLatin1Char(' '));
    if (sides.size() != 4) return {};
    return QMargins(sides[0].toInt(), sides[1].toInt(), sides[2].toInt(), sides[3].toInt());
  }

  // The root page stack as the probe tells it ("N class class ...").
  QString pages() {
    send(QStringLiteral("pages"));
    return waitFor(QStringLiteral("^probe: pages ")).value_or(QString()).mid(13);
  }

  // The memory the app holds now (resident set), in KiB; 0 when unknown.
  qint64 residentKiB() const {
    QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
  }

  // Whether the app said "probe: ready" (a window) by the time it ended or
  // showed it.
  bool showedAWindow() { return waitFor(QStringLiteral("^probe: ready$")).has_value(); }

  // The file the running app has mapped for the engine library (as the
  // system's loader opened it), empty when it has none.
  QString engineMapped() const {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process_.processId()));
    if (!maps.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : maps.readAll().split('\n')) {
      const qsizetype path = line.indexOf('/');
      if (path >= 0 && line.endsWith("/libzolv_engine.so")) return QString::fromUtf8(line.mid(path));
    }
    return {};
  }

 private:
  // Reads what the app said since; false once it has ended and said all.
  bool readMore() {
    if (process_.state() == QProcess::NotRunning) {
      takeLines(process_.readAll());
      takeLines("\n");
      return false;
    }
    if (!process_.waitForReadyRead(200) && process_.state() == QProcess::NotRunning) process_.waitForFinished(kStepMs);
    takeLines(process_.readAll());
    return true;
  }
  void takeLines(const QByteArray& bytes) {
    partial_ += bytes;
    qsizetype end = 0;
    while ((end = partial_.indexOf('\n')) >= 0) {
      const QString line = QString::fromUtf8(partial_.left(end));
      partial_.remove(0, end + 1);
      if (!line.isEmpty()) lines_ << line;
    }
  }

  QProcess process_;
  QByteArray partial_;
  QStringList lines_;
  qsizetype next_ = 0;
};

// A copy of the built app in `folder`, where no engine library lies beside
// it (nor in the build folders above it) unless the test puts one there.
QString appCopyIn(const QString& folder) {
  const QString copy = QDir(folder).filePath(QStringLiteral("app"));
  if (!QFile::copy(QString::fromUtf8(test_paths::appBin()), copy)) return {};
  if (!QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner)) return {};
  return copy;
}

// ":N" of an X display that no server serves here: neither its socket nor
// its lock file is there. Empty when every number tried is taken.
QString goneDisplay() {
  for (int number = 987; number < 1087; ++number) {
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
    const QString lock = QStringLiteral("/tmp/.X%1-lock").arg(number);
    if (!QFileInfo::exists(socket) && !QFileInfo::exists(lock)) return QStringLiteral(":%1").arg(number);
  }
  return {};
}

// A go-between for an X display: it listens as another display (":N", a
// socket in /tmp/.X11-unix) and passes each client's connection on to the
// server of `target`, counting the clients connected at once. An X server
// whose last client leaves resets (Xvfb without -noreset, a desktop's server
// with its defaults), and drops or refuses a client that connects
// meanwhile: the count falling to none between two of a run's connections
// is that moment. One thread looks at every socket at once and takes a
// client's leaving before a new client's arrival seen at the same time, so
// a leaving that came first is always counted first. Bytes only: a client
// must not pass file descriptors (no MIT-SHM).
class XDisplayRelay {
 public:
  explicit XDisplayRelay(const QString& target)
      : target_(QStringLiteral("/tmp/.X11-unix/X%1").arg(target.mid(1)).toUtf8()) {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    // Numbers apart from those the tests take for a display no one serves,
    // and from those Xvfb picks for itself (the lowest free).
    for (int number = 1187; number < 1287 && display_.isEmpty(); ++number) {
      const QByteArray path = QStringLiteral("/tmp/.X11-unix/X%1").arg(number).toUtf8();
      if (QFileInfo::exists(QString::fromUtf8(path)) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) {
        continue;
      }
      const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      const sockaddr_un address = addressOf(path);
      if (listening < 0) return;
      if (::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
          ::listen(listening, 16) != 0) {
        ::close(listening);
        continue;
      }
      listen_ = listening;
      path_ = path;
      display_ = QStringLiteral(":%1").arg(number);
    }
    if (!display_.isEmpty()) thread_ = std::thread([this] { run(); });
  }
  ~XDisplayRelay() {
    stop_ = true;
    if (thread_.joinable()) {
      wake();
      thread_.join();
    }
    for (const Link& link : links_) {
      ::close(link.client);
      ::close(link.server);
    }
    if (listen_ >= 0) ::close(listen_);
    if (!display_.isEmpty()) ::unlink(path_.constData());
    for (const int fd : wake_) {
      if (fd >= 0) ::close(fd);
    }
  }
  XDisplayRelay(const XDisplayRelay&) = delete;
  XDisplayRelay& operator=(const XDisplayRelay&) = delete;

  // ":N", empty when it could not listen.
  const QString& display() const { return display_; }
  // Clients taken in all, and the times the last one connected left.
  int clients() const { return clients_; }
  int emptied() const { return emptied_; }
  // Waits until everything the sockets showed before this call has been
  // taken (two whole looks after it); false when that does not come.
  bool settle() {
    const int from = looks_;
    QElapsedTimer waited;
    waited.start();
    while (looks_ < from + 2 && waited.elapsed() < kStepMs) {
      wake();
      QThread::msleep(10);
    }
    return looks_ >= from + 2;
  }

 private:
  struct Link {
    int client = -1;
    int server = -1;
    QByteArray toServer;
    QByteArray toClient;
  };

  static sockaddr_un addressOf(const QByteArray& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::min<std::size_t>(path.size(), sizeof address.sun_path - 1));
    return address;
  }
  void wake() {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(wake_[1], &byte, 1);
  }
  // Reads what `from` has into `into`; false once it has closed.
  static bool take(int from, QByteArray& into) {
    char chunk[65536];
    while (true) {
      const ssize_t got = ::read(from, chunk, sizeof chunk);
      if (got > 0) {
        into.append(chunk, got);
        continue;
      }
      return got < 0 && (errno == EAGAIN || errno == EINTR);
    }
  }
  // Writes what it can of `from` to `to`; false once `to` has closed.
  static bool give(int to, QByteArray& from) {
    while (!from.isEmpty()) {
      const ssize_t put = ::send(to, from.constData(), static_cast<std::size_t>(from.size()), MSG_NOSIGNAL);
      if (put < 0) return errno == EAGAIN || errno == EINTR;
      from.remove(0, put);
    }
    return true;
  }
  void leave(std::size_t index) {
    ::close(links_[index].client);
    ::close(links_[index].server);
    links_.erase(links_.begin() + static_cast<std::ptrdiff_t>(index));
    if (links_.empty()) ++emptied_;
  }
  void run() {
    while (!stop_) {
      std::vector<pollfd> watched;
      for (const Link& link : links_) {
        watched.push_back({link.client, static_cast<short>(POLLIN | (link.toClient.isEmpty() ? 0 : POLLOUT)), 0});
        watched.push_back({link.server, static_cast<short>(POLLIN | (link.toServer.isEmpty() ? 0 : POLLOUT)), 0});
      }
      watched.push_back({wake_[0], POLLIN, 0});
      watched.push_back({listen_, POLLIN, 0});
      if (::poll(watched.data(), watched.size(), 1000) < 0 && errno != EINTR) return;
      char drained[64];
      while (::read(wake_[0], drained, sizeof drained) > 0) {
      }
      // The links first: a client that left before another arrived is
      // counted gone before that one is taken.
      for (std::size_t i = links_.size(); i-- > 0;) {
        Link& link = links_[i];
        const pollfd& client = watched[2 * i];
        const pollfd& server = watched[2 * i + 1];
        bool open = true;
        if (client.revents != 0) open = take(link.client, link.toServer) && open;
        if (server.revents != 0) open = take(link.server, link.toClient) && open;
        open = give(link.server, link.toServer) && give(link.client, link.toClient) && open;
        if (!open) leave(i);
      }
      if (watched.back().revents & POLLIN) {
        for (int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK); client >= 0;
             client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) {
          const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
          const sockaddr_un address = addressOf(target_);
          if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            if (server >= 0) ::close(server);
            ::close(client);
            continue;
          }
          ::fcntl(server, F_SETFL, ::fcntl(server, F_GETFL) | O_NONBLOCK);
          links_.push_back(Link{client, server, {}, {}});
          ++clients_;
        }
      }
      ++looks_;
    }
  }

  QByteArray target_;
  QByteArray path_;
  QString display_;
  int listen_ = -1;
  int wake_[2] = {-1, -1};
  std::vector<Link> links_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> clients_{0};
  std::atomic<int> emptied_{0};
  std::atomic<int> looks_{0};
};

// The key-value file the app of `dataDir` reads.
std::unique_ptr<SettingsKeyValueStore> storeOf(const QString& dataDir) {
  return std::make_unique<SettingsKeyValueStore>(QDir(dataDir).filePath(QStringLiteral("preferences.ini")));
}

// Each test gets a fresh data folder; the virtual screens are shared by the
// tests of the run (one per size, started when first needed).
class AppStartTest : public testing_support::RealEngineTest {
 protected:
  using Screens = std::map<std::pair<int, int>, std::unique_ptr<VirtualScreen>>;
  static Screens& screens() {
    static Screens all;
    return all;
  }
  static const QString& display(QSize size) {
    auto& screen = screens()[{size.width(), size.height()}];
    if (!screen) screen = std::make_unique<VirtualScreen>(size);
    return screen->display();
  }
  // The servers stop while the application object still exists.
  static void TearDownTestSuite() { screens().clear(); }
  void SetUp() override {
    RealEngineTest::SetUp();
    ASSERT_TRUE(data_.isValid());
  }
  QString dataDir() const { return data_.path(); }
  // For a run whose data folder is elsewhere: the rest of the user's folders
  // (home, the desktop entry's) in this test's own folder.
  std::function<void(QProcessEnvironment&)> homeInDataDir() const {
    return [home = dataDir()](QProcessEnvironment& environment) {
      environment.insert(QStringLiteral("HOME"), home);
      environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("xdg")));
    };
  }

  // The home app over `stored` (the lesson done), at the table that
  // "Continue your match" opens; none (with the failure said) when it does
  // not get there.
  std::unique_ptr<AppRun> continueStoredMatch(const OfflineMatchDraft& stored) {
    {
      auto store = storeOf(dataDir());
      store->setString(kTutorialCompletedKey, "1");
      OfflineMatchStore drafts(*store);
      drafts.save(stored).waitForFinished();
    }
    return continueTheMatch();
  }

  // The home app over what this data folder holds, at the table that
  // "Continue your match" opens (the host of the stored match's game).
  std::unique_ptr<AppRun> continueTheMatch() {
    const std::optional<OfflineMatchDraft> stored = storedDraft();
    const char* host = stored && stored->gameType == GameType::yorn ? "zolv::YornPlayerHost" : "zolv::KavroPlayerHost";
    auto app = start({});
    if (!app->waitFor("^probe: ready$") || !app->waitForWidget("| Continue your match") ||
        !app->click("Continue your match") || !app->waitForWidget(host)) {
      ADD_FAILURE() << app->output().toStdString();
      return nullptr;
    }
    return app;
  }

  // Starts the app on a screen of `size`; the run is checked for a display.
  std::unique_ptr<AppRun> start(const QStringList& arguments, QSize size = QSize(1280, 800), bool reduceMotion = true,
                                const QString& program = {}) {
    const QString& screen = display(size);
    EXPECT_FALSE(screen.isEmpty()) << "Xvfb did not start (scripts/setup.sh installs it)";
    return std::make_unique<AppRun>(screen, dataDir(), arguments, reduceMotion, program, fileSizeLimit_);
  }

  // Starts the app with no display at all.
  std::unique_ptr<AppRun> startWithoutDisplay(const QStringList& arguments, const QString& program = {}) {
    return std::make_unique<AppRun>(QString(), dataDir(), arguments, true, program);
  }

  // Starts the app on an X display that no server serves (a server that
  // has gone, as a DISPLAY left from an ended session names).
  std::unique_ptr<AppRun> startOnAGoneDisplay(const QStringList& arguments, const QString& program = {}) {
    const QString gone = goneDisplay();
    EXPECT_FALSE(gone.isEmpty());
    return std::make_unique<AppRun>(gone, dataDir(), arguments, true, program);
  }

  // The draft the app of this data folder has stored, if any.
  std::optional<OfflineMatchDraft> storedDraft() const {
    auto store = storeOf(dataDir());
    OfflineMatchStore drafts(*store);
    drafts.load().waitForFinished();
    return drafts.draft();
  }

  QTemporaryDir data_;
  // The largest file the apps started from here may write (none: no limit).
  std::optional<rlim_t> fileSizeLimit_;
};

TEST_F(AppStartTest, AFirstStartHandsTheSplashOffThenStartAsksForTheAvatarAndOpensTheLesson) {
  auto app = start({}, QSize(1280, 800), /*reduceMotion=*/false);
  ASSERT_TRUE(app->waitFor("^probe: ready$")) << app->output().toStdString();
  EXPECT_TRUE(app->waitFor("^probe: splash shown$")) << app->output().toStdString();
  ASSERT_TRUE(app->waitFor("^probe: splash handed off$")) << app->output().toStdString();
  ASSERT_TRUE(app->waitForWidget("| Start")) << app->output().toStdString();
  // The first run: no tab bar.
  for (const QString& widget : app->tree()) EXPECT_FALSE(widget.contains("main-tab-play")) << widget.toStdString();
  ASSERT_TRUE(app->click("Start"));
  ASSERT_TRUE(app->waitForWidget(kAvatarPickerDialogName)) << app->output().toStdString();
  ASSERT_TRUE(app->click("Continue"));
  EXPECT_TRUE(app->waitForWidget("I know how to play - skip")) << app->output().toStdString();
  EXPECT_TRUE(app->waitForWidget(" tutorial |"));
  app->send("close");
  EXPECT_EQ(app->exitCode(), 0) << app->output().toStdString();
  // The choice of avatar was kept.
  EXPECT_EQ(storeOf(dataDir())->read("kavro:userAvatar").value_or(""), "male_1");
}

TEST_F(AppStartTest, WithTheLessonDoneHomeShowsItsTabsAndTheWindowFitsA720PixelScreen) {
  storeOf(dataDir())->setString(kTutorialCompletedKey, "1");
  auto app = start({}, QSize(1280, 720));
  ASSERT_TRUE(app->waitFor("^probe: ready$")) << app->output().toStdString();
  ASSERT_TRUE(app->waitForWidget("main-tab-settings")) << app->output().toStdString();
  for (const char* shown : {"main-tab-play", "main-tab-friends", "| Play Online", "| 3v3", "| 2v2", "| How to Play"}) {
    EXPECT_TRUE(app->waitForWidget(shown)) << shown;
  }
  for (const QString& widget : app->tree()) EXPECT_FALSE(widget.endsWith("| Start")) << widget.toStdString();
  app->send("window");
  EXPECT_EQ(app->waitFor("^probe: window ").value_or(""), "probe: window 0 0 1280 720 on 0 0 1280 720");
  ASSERT_TRUE(app->click("main-tab-settings"));
  EXPECT_TRUE(app->waitForWidget("main-page-settings"));
  // Closing keeps the placement for the next start.
  app->send("close");
  EXPECT_EQ(app->exitCode(), 0) << app->output().toStdString();
  const std::optional<std::string> placement = storeOf(dataDir())->read(kWindowPlacementKey);
  ASSERT_TRUE(placement);
  const QJsonObject kept = QJsonDocument::fromJson(QByteArray::fromStdString(*placement)).object();
  EXPECT_EQ(kept.value("width").toInt(), 1280);
  EXPECT_EQ(kept.value("height").toInt(), 720);
}

TEST_F(AppStartTest, AStoredPlacementIsRestoredAtTheNextStart) {
  storeOf(dataDir())->setString(kTutorialCompletedKey, "1");
  storeOf(dataDir())->setString(kWindowPlacementKey, R"({"x":100,"y":50,"width":700,"height":660,"maximized":false})");
  auto app = start({});
  ASSERT_TRUE(app->waitFor("^probe: ready$")) << app->output().toStdString();
  app->send("window");
  EXPECT_EQ(app->waitFor("^probe: window ").value_or(""), "probe: window 100 50 700 660 on 0 0 1280 800");
  app->send("close");
  EXPECT_EQ(app->exitCode(), 0) << app->output().toStdString();
}

// A window kept on a larger screen than today's comes back fitted to
// today's, as the first window is: closed at 1280x720, started again with
// the same data folder on a 360x640 screen, it fills that screen (home and
// its buttons within reach) instead of hanging 920 pixels past its edge.
TEST_F(AppStartTest, AWindowKeptOnALargerScreenFitsTheSmallerScreenOfTheNextStart) {
  storeOf(dataDir())->setString(kTutorialCompletedKey, "1");
  auto wide = start({}, QSize(1280, 720));
  ASSERT_TRUE(wide->waitFor("^probe: ready$")) << wide->output().toStdString();
  wide->send("window");
  EXPECT_EQ(wide->waitFor("^probe: window ").value_or(""), "probe: window 0 0 1280 720 on 0 0 1280 720");
  wide->send("close");
  EXPECT_EQ(wide->exitCode(), 0) << wide->output().toStdString();

  auto phone = start({}, QSize(360, 640));
  ASSERT_TRUE(phone->waitFor("^probe: ready$")) << phone->output().toStdString();
  phone->send("window");
  EXPECT_EQ(phone->waitFor("^probe: window ").value_or(""), "probe: window 0 0 360 640 on 0 0 360 640");
  EXPECT_TRUE(phone->waitForWidget("| Play Online")) << phone->output().toStdString();
  ASSERT_TRUE(phone->click("main-tab-settings"));
  EXPECT_TRUE(phone->waitForWidget("main-page-settings"));
  phone->send("close");
  EXPECT_EQ(phone->exitCode(), 0) << phone->output().toStdString();
  // What is kept now is the window as it was on this screen.
  const QJsonObject kept =
      QJsonDocument::fromJson(QByteArray::fromStdString(storeOf(dataDir())->read(kWindowPlacementKey).value_or("")))
          .object();
  EXPECT_EQ(kept.value("width").toInt(), 360);
  EXPECT_EQ(kept.value("height").toInt(), 640);
}

// The line the probe gives for a window whose frame is `frame` on a screen
// whose available area is `area`.
QString windowLine(const QRect& frame, const QRect& area) {
  return QStringLiteral("probe: window %1 %2 %3 %4 on %5 %6 %7 %8")
      .arg(frame.x())
      .arg(frame.y())
      .arg(frame.width())
      .arg(frame.height())
      .arg(area.x())
      .arg(area.y())
      .arg(area.width())
      .arg(area.height());
}

// What the window shows once the window manager has framed it.
struct Framed {
  QMargins frame;  // none: never framed
  QString window;  // the probe's window line, last seen
};

// Asks until the window manager has framed the window (its title bar has a
// height) and the window's frame line is `expected` for that frame (the
// window may still be on its way there); what was last seen.
Framed framedWindow(AppRun& app, const std::function<QString(const QMargins&)>& expected) {
  Framed seen;
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < kStepMs && !app.ended(0)) {
    seen.frame = app.frame();
    if (seen.frame.top() > 0) {
      seen.window = app.window();
      if (seen.window == expected(seen.frame)) break;
    }
    app.ended(100);
  }
  return seen;
}

// Under a window manager, the window's frame (title bar and borders) is what
// fits the screen's available area, so that the title bar can be grabbed: on
// a 1280x720 screen the frame is the screen, not 1282x745 at -1,-20. Where
// the screen is smaller than the minimum window (360x640) with its frame, the
// frame's top left corner, with the title bar, is on the screen. The frame is
// asked of the window manager before the window shows; one that says it only
// once it has drawn it gets the same window, fitted at once. The table tool
// places its window as home does.
TEST_F(AppStartTest, UnderAWindowManagerTheFirstWindowsTitleBarIsOnTheScreen) {
  if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
    GTEST_SKIP() << "openbox is not installed: these cases need a window manager that frames the window "
                    "(scripts/setup.sh installs it)";
  }
  using FrameAt = std::function<QRect(const QMargins&)>;
  const FrameAt theScreen720 = [](const QMargins&) { return QRect(0, 0, 1280, 720); };
  struct Case {
    const char* what;
    QSize screen;
    QStringList arguments;
    bool saysTheFrameBeforehand;
    FrameAt frameAt;
  };
  for (const Case& c : {
           Case{"home", QSize(1280, 720), {}, true, theScreen720},
           Case{"home, a window manager that says the frame once drawn", QSize(1280, 720), {}, false, theScreen720},
           Case{"home, a screen smaller than the minimum with its frame", QSize(360, 640), {}, true,
                [](const QMargins& m) { return QRect(0, 0, 360 + m.left() + m.right(), 640 + m.top() + m.bottom()); }},
           Case{"the table tool", QSize(1280, 720), {"--offline", "kavro"}, true, theScreen720},
           Case{"the table tool, a window manager that says the frame once drawn", QSize(1280, 720),
                {"--offline", "yorn"}, false, theScreen720},
       }) {
    SCOPED_TRACE(c.what);
    ManagedScreen managed(c.screen);
    ASSERT_TRUE(managed.manager.ready()) << managed.manager.said().toStdString();
    if (!c.saysTheFrameBeforehand) {
      ASSERT_TRUE(withdrawFrameRequests(managed.screen.display()));
    }
    QTemporaryDir data;
    AppRun app(managed.screen.display(), data.path(), c.arguments);
    ASSERT_TRUE(app.waitFor("^probe: ready$")) << app.output().toStdString();
    const QRect area(QPoint(0, 0), c.screen);
    const Framed seen = framedWindow(app, [&](const QMargins& m) { return windowLine(c.frameAt(m), area); });
    EXPECT_GT(seen.frame.top(), 0) << "never framed";
    EXPECT_EQ(seen.window.toStdString(), windowLine(c.frameAt(seen.frame), area).toStdString());
    app.send("close");
    EXPECT_EQ(app.exitCode(), 0) << app.output().toStdString();
  }
}

// Under a window manager, a kept placement comes back with its frame on the
// screen: the first start's window at the next start, one kept by a run that
// left its title bar above the screen, one kept off to the lower right (moved
// in the least, the frame at the screen's edges) and one kept maximised
// (maximised again, and kept so).
TEST_F(AppStartTest, UnderAWindowManagerAKeptWindowsTitleBarIsOnTheScreen) {
  if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
    GTEST_SKIP() << "openbox is not installed: these cases need a window manager that frames the window "
                    "(scripts/setup.sh installs it)";
  }
  using FrameAt = std::function<QRect(const QMargins&)>;
  struct Case {
    const char* what;
    QSize screen;
    const char* stored;  // none: kept by a first start on this screen
    FrameAt frameAt;
    bool maximized = false;
  };
  const auto theScreen = [](QSize size) { return [size](const QMargins&) { return QRect(QPoint(0, 0), size); }; };
  for (const Case& c : {
           Case{"kept by the first start", QSize(1280, 720), nullptr, theScreen(QSize(1280, 720))},
           Case{"kept with the title bar above the screen", QSize(1280, 720),
                R"({"x":0,"y":0,"width":1280,"height":720,"maximized":false})", theScreen(QSize(1280, 720))},
           Case{"kept off to the lower right", QSize(1280, 800),
                R"({"x":900,"y":300,"width":700,"height":660,"maximized":false})",
                [](const QMargins& m) {
                  const QSize frame(700 + m.left() + m.right(), 660 + m.top() + m.bottom());
                  return QRect(QPoint(1280 - frame.width(), 800 - frame.height()), frame);
                }},
           Case{"kept maximised", QSize(1280, 800), R"({"x":900,"y":300,"width":700,"height":660,"maximized":true})",
                theScreen(QSize(1280, 800)), true},
       }) {
    SCOPED_TRACE(c.what);
    ManagedScreen managed(c.screen);
    ASSERT_TRUE(managed.manager.ready()) << managed.manager.said().toStdString();
    QTemporaryDir data;
    storeOf(data.path())->setString(kTutorialCompletedKey, "1");
    const QRect area(QPoint(0, 0), c.screen);
    const auto expected = [&](const QMargins& m) { return windowLine(c.frameAt(m), area); };
    if (c.stored != nullptr) {
      storeOf(data.path())->setString(kWindowPlacementKey, c.stored);
    } else {
      AppRun first(managed.screen.display(), data.path(), {});
      ASSERT_TRUE(first.waitFor("^probe: ready$")) << first.output().toStdString();
      EXPECT_EQ(framedWindow(first, expected).window.toStdString(), windowLine(area, area).toStdString());
      first.send("close");
      ASSERT_EQ(first.exitCode(), 0) << first.output().toStdString();
    }
    AppRun app(managed.screen.display(), data.path(), {});
    ASSERT_TRUE(app.waitFor("^probe: ready$")) << app.output().toStdString();
    const Framed seen = framedWindow(app, expected);
    EXPECT_GT(seen.frame.top(), 0) << "never framed";
    EXPECT_EQ(seen.window.toStdString(), expected(seen.frame).toStdString());
    app.send("close");
    EXPECT_EQ(app.exitCode(), 0) << app.output().toStdString();
    // What is kept is the client area inside the frame.
    const QJsonObject kept =
        QJsonDocument::fromJson(QByteArray::fromStdString(storeOf(data.path())->read(kWindowPlacementKey).value_or("")))
            .object();
    EXPECT_EQ(kept.value("maximized").toBool(), c.maximized);
    if (!c.maximized) {
      const QRect client = c.frameAt(seen.frame).marginsRemoved(seen.frame);
      EXPECT_EQ(QRect(kept.value("x").toInt(), kept.value("y").toInt(), kept.value("width").toInt(),
                      kept.value("height").toInt()),
                client);
    }
  }
}

// The local seat's turn in the middle of a trick of a later round: nothing
// moves at the table until the player plays.
OfflineMatchDraft draftMidTrick() {
  OfflineKavroSession session(1, std::string("fox"), std::string("Me"));
  testing_support::StreamRecorder recorder;
  session.setStreamHandler(recorder.handler());
  for (int actions = 0; actions < 20000; ++actions) {
    const MatchViewPayload& payload = recorder.latestPayload();
    const RoundState& round = session.match().round;
    const bool mine = payload.turn && payload.turn->seat == session.mySeat();
    if (!mine) {
      session.setStreamHandler(recorder.handler());
      continue;
    }
    const auto& hand = round.hands.at(static_cast<std::size_t>(session.mySeat()));
    if (round.phase == RoundPhase::playing && session.match().roundNumber >= 2 && !round.currentTrick.plays.empty() &&
        hand.size() < 7) {
      break;
    }
    std::optional<Suit> lead;
    if (!round.currentTrick.plays.empty()) lead = round.currentTrick.plays.front().card.suit;
    switch (round.phase) {
      case RoundPhase::awaitingCut: session.act(CutDeckAction{0}); break;
      case RoundPhase::awaitingTrump: session.act(DeclareTrumpAction{hand.front().suit}); break;
      case RoundPhase::playing: session.act(PlayCardAction{legalMoves(hand, lead).front()}); break;
      default: break;
    }
  }
  return testing_support::draftOf(session, GameType::kavro);
}

TEST_F(AppStartTest, ContinueYourMatchOpensTheTableAtTheStoredTrick) {
  const OfflineMatchDraft stored = draftMidTrick();
  auto app = continueStoredMatch(stored);
  ASSERT_TRUE(app);
  // Leaving stores the open match again: the one it opened, at its trick.
  app->send("close");
  EXPECT_EQ(app->exitCode(), 0) << app->output().toStdString();
  auto store = storeOf(dataDir());
  OfflineMatchStore drafts(*store);
  drafts.load().waitForFinished();
  ASSERT_TRUE(drafts.draft());
  EXPECT_EQ(drafts.draft()->match, stored.match);
  EXPECT_NE(drafts.draft()->savedAt, stored.savedAt);
}

// `--offline GAME --autoplay --matches 1`: a whole self-playing match to its
// banner, then the exit; with --shots the pictures of its phases.
TEST_F(AppStartTest, TheTableToolPlaysAWholeMatchOfEachGameAndPicturesItsPhases) {
  struct Case {
    const char* game;
    QStringList always;   // phases every match shows
    QStringList allowed;  // every picture it may write
  };
  const QStringList kavroPhases{"cut", "trump", "playing", "trick", "cut-replay", "deal", "round-end", "match-end"};
  const QStringList yornPhases{"cut",   "bid-mine", "bid-other", "trump",   "playing",
                               "trick", "cut-replay", "deal",     "hand-end", "match-end"};
  // A match may end with its first round: only these three come every time.
  const QStringList always{"playing", "trick", "match-end"};
  for (const Case& c : {Case{"kavro", always, kavroPhases}, Case{"yorn", always, yornPhases}}) {
    SCOPED_TRACE(c.game);
    const QString shots = QDir(dataDir()).filePath(QStringLiteral("shots-") + c.game);
    auto app = start({"--offline", c.game, "--autoplay", "--matches", "1", "--speed", "40", "--shots", shots});
    // A whole match, not one step: under the sanitizers on a busy core it
    // took longer than one step's bound.
    EXPECT_TRUE(app->waitFor("^match over$", 10 * kStepMs)) << app->output().toStdString();
    EXPECT_EQ(app->exitCode(), 0) << app->output().toStdString();
    const QStringList written = QDir(shots).entryList({"*.png"}, QDir::Files);
    for (const QString& phase : c.always) EXPECT_TRUE(written.contains(phase + ".png")) << phase.toStdString();
    for (const QString& file : written) {
      EXPECT_TRUE(c.allowed.contains(QFileInfo(file).completeBaseName())) << file.toStdString();
      EXPECT_GT(QFileInfo(QDir(shots).filePath(file)).size(), 1000) << file.toStdString();
    }
  }
}

// The table tool's window on a screen lower than 800 pixels: the home
// window's first frame (1280x800 shrunk to the screen, centred), a new match
// or a resumed one; `--size` is taken exactly.
TEST_F(AppStartTest, TheTableToolsWindowFitsTheScreenUnlessASizeIsGiven) {
  {
    auto store = storeOf(dataDir());
    OfflineMatchStore drafts(*store);
    drafts.save(draftMidTrick()).waitForFinished();
  }
  struct Case {
    QStringList arguments;
    QString window;
  };
  for (const Case& c : {
           Case{{"--offline", "kavro", "--resume"}, "probe: window 0 0 1280 720 on 0 0 1280 720"},
           Case{{"--offline", "kavro"}, "probe: window 0 0 1280 720 on 0 0 1280 720"},
           Case{{"--offline", "yorn"}, "probe: window 0 0 1280 720 on 0 0 1280 720"},
           Case{{"--offline", "kavro", "--size", "1000x700"}, "probe: window 0 0 1000 700 on 0 0 1280 720"},
       }) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    auto app = start(c.arguments, QSize(1280, 720));
    ASSERT_TRUE(app->waitFor("^probe: ready$")) << app->output().toStdString();
    app->send("window");
    EXPECT_EQ(app->waitFor("^probe: window ").value_or("").toStdString(), c.window.toStdString());
    app->send("close");
    EXPECT_EQ(app->exitCode(), 0) << app->output().toStdString();
  }
}

// Every start clears the shared pictures an earlier run left behind, the
// table tool's too: the README promises they go at the next start.
TEST_F(AppStartTest, EveryStartClearsThePicturesAnEarlierRunLeft) {
  const QString cache = dataDir() + QStringLiteral("-cache");
  struct Cleanup {
    QString folder;
    ~Cleanup() { QDir(folder).removeRecursively(); }
  } cleanup{cache};
  const QString folder = QDir(cache).filePath(QStringLiteral("share"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString left = QDir(folder).filePath(QStringLiteral("zolv-share-left.png"));
  {
    QFile file(left);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  auto app = start({"--offline", "kavro"});
  ASSERT_TRUE(app->waitFor("^probe: ready$")) << app->output().toStdString();
  EXPECT_FALSE(QFile::exists(left));
  app->send("close");
  EXPECT_EQ(app->exitCode(), 0) << app->output().toStdString();
}

// The app started by these tests runs on the engine of its own build (under
// the sanitizers, the sanitized one), whatever other builds lie around.
// The table tool sits the player down with the avatar chosen in its data
// folder, as a table opened from home does; the catalogue's first one while
// none was chosen.
TEST(TableToolInputs, TheOwnSeatShowsTheAvatarChosenInTheDataFolder) {
  for (const std::optional<QString>& chosen : {std::optional<QString>(QStringLiteral("female_3")),
                                              std::optional<QString>()}) {
    SCOPED_TRACE(chosen.value_or(QStringLiteral("none")).toStdString());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto store = storeOf(dir.path());
    ScopedKeyValueStore scope{store.get()};
    if (chosen) {
      UserAvatarPreference picker;
      picker.setAvatarKey(*chosen).waitForFinished();
    }
    OfflineMatchStore drafts(*store);
    drafts.load().waitForFinished();
    const PlayerHostInputs inputs = tableToolInputs(OfflineTableOptions{}, drafts);
    const std::string id = chosen.value_or(QStringLiteral("male_1")).toStdString();
    EXPECT_EQ(inputs.userAvatarId, id);
    EXPECT_EQ(inputs.userAvatarAsset, QString::fromStdString(avatarCatalogAssetPath(id)));
  }
}

TEST_F(AppStartTest, TheAppLoadsTheEngineOfItsOwnBuild) {
  auto app = start({"--offline", "kavro"});
  ASSERT_TRUE(app->waitFor("^probe: ready$")) << app->output().toStdString();
  // The table's roster came from the engine before the window showed.
  const QString mapped = app->engineMapped();
  EXPECT_FALSE(mapped.isEmpty());
  EXPECT_EQ(QFileInfo(mapped).canonicalFilePath(),
            QFileInfo(QString::fromUtf8(test_paths::engineLib())).canonicalFilePath())
      << mapped.toStdString();
  app->send("close");
  EXPECT_EQ(app->exitCode(), 0) << app->output().toStdString();
}

TEST_F(AppStartTest, HelpAndABadOptionAnswerWithoutAWindow) {
  {
    auto app = start({"--help"});
    EXPECT_EQ(app->exitCode(), 0);
    EXPECT_TRUE(app->output().contains("--offline")) << app->output().toStdString();
    EXPECT_FALSE(app->output().contains("probe: ready"));
  }
  for (const QStringList& bad : {QStringList{"--offline", "chess"}, QStringList{"--no-such-option"},
                                 QStringList{"--offline", "kavro", "--speed", "0"}}) {
    auto app = start(bad);
    EXPECT_EQ(app->exitCode(), 2) << bad.join(' ').toStdString();
    const QString said = app->output().trimmed();
    EXPECT_FALSE(said.isEmpty());
    EXPECT_FALSE(said.contains('\n')) << said.toStdString();
    EXPECT_FALSE(said.contains("probe: ready"));
  }
}

// A later start hands its link to the running app and leaves with status 0,
// also one with no display at all (over ssh, from a service): the handover
// reaches no window system.
TEST_F(AppStartTest, ASecondStartHandsItsLinkToTheFirstAndLeaves) {
  storeOf(dataDir())->setString(kTutorialCompletedKey, "1");
  for (const bool display : {true, false}) {
    SCOPED_TRACE(display ? "with a display" : "without a display");
    auto first = start({});
    ASSERT_TRUE(first->waitFor("^probe: ready$")) << first->output().toStdString();
    ASSERT_TRUE(first->waitForWidget("main-tab-play")) << first->output().toStdString();
    const QString code = display ? QStringLiteral("ab12") : QStringLiteral("cd34");
    const QStringList link{QStringLiteral("playzolv://join?invite=") + code};
    auto second = display ? start(link) : startWithoutDisplay(link);
    EXPECT_EQ(second->exitCode(), 0) << second->output().toStdString();
    EXPECT_FALSE(second->output().contains("probe: ready"));
    // The first opens the online entry with the code.
    EXPECT_TRUE(first->waitForWidget("zolv::MultiplayerEntry")) << first->output().toStdString();
    EXPECT_EQ(first->pages(), QStringLiteral("2 zolv::MainTabShell zolv::MultiplayerEntry:") + code.toUpper());
    first->send("close");
    EXPECT_EQ(first->exitCode(), 0) << first->output().toStdString();
  }
}

// Closing the app during its start-up ends start-up with nothing left
// pending: ended the moment its first home frame is on screen (the stored
// state loading, the link scheme's registration tool still running), or
// TERM as soon as its window shows. It ends with status 0; a sanitized build
// would end it with its leak report's status if anything were left.
TEST_F(AppStartTest, ClosingDuringStartUpLeavesNothingPending) {
  for (const bool signalled : {false, true}) {
    SCOPED_TRACE(signalled ? "TERM when the window shows" : "ended at the first home frame");
    // The start-up benchmark's probe ends the run at its first home frame.
    if (!signalled) qputenv("ZOLV_STARTUP_PROBE", "1");
    auto app = start({});
    qunsetenv("ZOLV_STARTUP_PROBE");
    if (signalled) {
      ASSERT_TRUE(app->waitFor("^probe: ready$")) << app->output().toStdString();
      app->signal(SIGTERM);
    } else {
      EXPECT_TRUE(app->waitFor("^first home frame$")) << app->output().toStdString();
    }
    EXPECT_EQ(app->exitCode(), 0) << app->output().toStdString();
  }
}

// A trick or more of the stored match has been played.
bool pastTheFirstTrick(const OfflineMatchDraft& draft) {
  const MatchState match = draft.checkedKavroMatch();
  return match.roundNumber > 1 || !match.round.trickHistory.empty();
}

// A logout (TERM), Ctrl+C (INT) or a closed terminal (HUP) while the table
// tool plays itself: the match is stored as it stood when the signal came
// (later than the last trick's save), the app ends with status 0, and the
// next `--resume` sits down at exactly that match.
TEST_F(AppStartTest, ATerminationSignalStoresTheTableToolsMatchWhichResumesWhereItStood) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    const QString shots = QDir(dataDir()).filePath(QStringLiteral("shots"));
    QDir(shots).removeRecursively();
    auto app = start({"--offline", "kavro", "--autoplay", "--speed", "20", "--shots", shots});
    // A trick or more has been played.
    ASSERT_TRUE(app->waitFor("^shot: .*trick\\.png$")) << app->output().toStdString();
    const qint64 signalledAt = QDateTime::currentMSecsSinceEpoch();
    app->signal(signal);
    EXPECT_EQ(app->exitCode(), 0) << app->output().toStdString();
    EXPECT_TRUE(app->output().contains(TerminationSignals::signalName(signal) +
                                       QStringLiteral(" received; the open match is stored and the app ends")))
        << app->output().toStdString();
    const std::optional<OfflineMatchDraft> stored = storedDraft();
    ASSERT_TRUE(stored);
    EXPECT_GE(stored->savedAt, signalledAt);
    EXPECT_TRUE(pastTheFirstTrick(*stored));

    auto resumed = start({"--offline", "kavro", "--resume"});
    ASSERT_TRUE(resumed->waitFor("^probe: ready$")) << resumed->output().toStdString();
    ASSERT_TRUE(resumed->waitForWidget("zolv::KavroPlayerHost")) << resumed->output().toStdString();
    EXPECT_FALSE(resumed->output().contains("no stored")) << resumed->output().toStdString();
    resumed->send("close");
    EXPECT_EQ(resumed->exitCode(), 0) << resumed->output().toStdString();
    const std::optional<OfflineMatchDraft> again = storedDraft();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->match, stored->match);
  }
}

// A six-player match at the local player's bid, while 8 may still be bid:
// with the bid of 8 (which wins the bidding at once) the player leads, and
// whatever card leads, a seat that holds none of its suit is asked for the
// kavro within that first trick. Found by playing matches on: the player
// passes every other bid, names spades and plays the first legal card.
OfflineMatchDraft draftAtABidOfEightThatOpensTheAsk() {
  const auto opensTheAsk = [](const yorn::RoundState& round, int seat) {
    if (round.highestBid && round.highestBid->amount >= 8) return false;
    const yorn::RoundActionResult bid = yorn::placeBid(round, seat, 8);
    if (bid.error || !bid.round) return false;
    const std::vector<std::vector<Card>>& hands = bid.round->hands;
    for (const Card& lead : hands.at(static_cast<std::size_t>(seat))) {
      bool someoneVoid = false;
      for (std::size_t other = 0; other < hands.size(); ++other) {
        if (static_cast<int>(other) == seat) continue;
        const std::vector<Card>& hand = hands[other];
        someoneVoid = someoneVoid || std::none_of(hand.begin(), hand.end(),
                                                  [&](const Card& card) { return card.suit == lead.suit; });
      }
      if (!someoneVoid) return false;
    }
    return true;
  };
  for (int matches = 0; matches < 50; ++matches) {
    OfflineYornSession session(1, std::string("fox"), std::string("Me"));
    testing_support::StreamRecorder recorder;
    session.setStreamHandler(recorder.handler());
    for (int actions = 0; actions < 2000 && session.match().status == MatchStatus::inProgress; ++actions) {
      const MatchViewPayload& payload = recorder.latestPayload();
      if (!payload.turn || payload.turn->seat != session.mySeat()) break;
      const yorn::RoundState& round = session.match().round;
      const auto& hand = round.hands.at(static_cast<std::size_t>(session.mySeat()));
      switch (YornSeatRules::ask(round).value_or(YornAsk::card)) {
        case YornAsk::cut: session.act(CutDeckAction{0}); break;
        case YornAsk::bid:
          if (opensTheAsk(round, session.mySeat())) return testing_support::draftOf(session, GameType::yorn);
          session.act(PassBidAction{});
          break;
        case YornAsk::kavro: session.act(DeclareKavroAction{Suit::s}); break;
        case YornAsk::card: {
          std::optional<Suit> lead;
          if (!round.currentTrick.plays.empty()) lead = round.currentTrick.plays.front().card.suit;
          session.act(PlayCardAction{yorn::legalMoves(hand, lead).front()});
          break;
        }
      }
    }
  }
  ADD_FAILURE() << "no six-player deal with a bid of 8 that opens the ask";
  return {};
}

// A crash (SIGKILL: nothing of the app runs) in a 3v3 hand's first trick:
// the player bid 8 and led, and the ask for the trump is open. The match was
// stored at the bid and at the ask, so "Continue your match" opens the table
// at the same ask, the bid kept.
TEST_F(AppStartTest, AKilledAppResumesTheSixPlayerHandWithItsBidAndTheAskOpen) {
  const OfflineMatchDraft before = draftAtABidOfEightThatOpensTheAsk();
  ASSERT_EQ(before.gameType, GameType::yorn);
  const yorn::RoundState bidding = before.checkedYornMatch().round;
  const int raises = 8 - (bidding.highestBid ? bidding.highestBid->amount + 1 : bidding.bidMinimum);
  auto app = continueStoredMatch(before);
  ASSERT_TRUE(app);
  ASSERT_TRUE(app->waitForWidget("zolv::BidPanel")) << app->output().toStdString();
  for (int i = 0; i < raises; ++i) ASSERT_TRUE(app->click("+")) << app->output().toStdString();
  ASSERT_TRUE(app->waitForWidget("| Bid 8")) << app->output().toStdString();
  ASSERT_TRUE(app->click("Bid 8"));
  // The lead: a first tap picks the card up, a second plays it.
  const QString playable = InteractiveHand::kPlayableName;
  ASSERT_TRUE(app->waitForWidget("| " + playable)) << app->output().toStdString();
  ASSERT_TRUE(app->click(playable));
  ASSERT_TRUE(app->click(playable));
  ASSERT_TRUE(app->waitForWidget("zolv::YornKavroPrompt")) << app->output().toStdString();
  app->signal(SIGKILL);
  ASSERT_TRUE(app->ended(kStepMs));

  const std::optional<OfflineMatchDraft> stored = storedDraft();
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->gameType, GameType::yorn);
  const yorn::MatchState match = stored->checkedYornMatch();
  EXPECT_EQ(match.handNumber, before.checkedYornMatch().handNumber);
  EXPECT_EQ(match.round.bidderSeat, std::optional<int>(stored->mySeat));
  ASSERT_TRUE(match.round.highestBid);
  EXPECT_EQ(match.round.highestBid->amount, 8);
  EXPECT_TRUE(match.round.pendingKavroSeat.has_value());
  EXPECT_FALSE(match.round.currentTrick.plays.empty());

  auto resumed = continueTheMatch();
  ASSERT_TRUE(resumed);
  EXPECT_TRUE(resumed->waitForWidget("zolv::YornKavroPrompt")) << resumed->output().toStdString();
  for (const QString& widget : resumed->tree()) EXPECT_FALSE(widget.contains("zolv::BidPanel")) << widget.toStdString();
  resumed->send("close");
  EXPECT_EQ(resumed->exitCode(), 0) << resumed->output().toStdString();
}

// The prompts of the local player's decisions at both tables: the own cut,
// the 2v2 trump, a 3v3 bid, a card to play.
const QStringList kOwnDecisionWidgets = {QStringLiteral("| Cut the deck"), QStringLiteral("zolv::TrumpPrompt"),
                                         QStringLiteral("zolv::BidPanel"),
                                         QStringLiteral("| ") + InteractiveHand::kPlayableName};

// A new offline match of either game, on a fresh data folder, killed
// (SIGKILL: nothing of the app runs) at the player's first decision before
// the player moved: what the computer players did before it (the cut, 3v3's
// bids, 2v2's trump) was stored as the table opened, so `--resume` continues
// at the same decision, and home offers "Continue your match" for it.
TEST_F(AppStartTest, ANewMatchKilledAtThePlayersFirstDecisionContinuesThere) {
  struct Case {
    const char* game;
    const char* host;
  };
  for (const Case& c : {Case{"kavro", "zolv::KavroPlayerHost"}, Case{"yorn", "zolv::YornPlayerHost"}}) {
    SCOPED_TRACE(c.game);
    QDir(dataDir()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dataDir()));
    auto app = start({"--offline", c.game, "--speed", "4"});
    ASSERT_TRUE(app->waitFor("^probe: ready$")) << app->output().toStdString();
    const std::optional<QString> decision = app->waitForAnyWidget(kOwnDecisionWidgets);
    ASSERT_TRUE(decision) << app->output().toStdString();
    app->signal(SIGKILL);
    ASSERT_TRUE(app->ended(kStepMs));

    const std::optional<OfflineMatchDraft> stored = storedDraft();
    ASSERT_TRUE(stored) << "nothing stored before the player's first move";
    EXPECT_EQ(stored->gameType, std::string(c.game) == "yorn" ? GameType::yorn : GameType::kavro);
    const std::optional<int> awaited = stored->gameType == GameType::yorn
                                           ? awaitedPerson<YornSeatRules>(stored->checkedYornMatch())
                                           : awaitedPerson<KavroSeatRules>(stored->checkedKavroMatch());
    EXPECT_EQ(awaited, std::optional<int>(stored->mySeat)) << "not stored at the player's decision";

    auto resumed = start({"--offline", c.game, "--resume"});
    ASSERT_TRUE(resumed->waitFor("^probe: ready$")) << resumed->output().toStdString();
    ASSERT_TRUE(resumed->waitForWidget(c.host)) << resumed->output().toStdString();
    EXPECT_FALSE(resumed->output().contains("no stored")) << resumed->output().toStdString();
    EXPECT_EQ(resumed->waitForAnyWidget({*decision}), decision) << resumed->output().toStdString();
    resumed->send("close");
    EXPECT_EQ(resumed->exitCode(), 0) << resumed->output().toStdString();
    const std::optional<OfflineMatchDraft> again = storedDraft();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->match, stored->match);

    // Home, the lesson done, offers the same match.
    storeOf(dataDir())->setString(kTutorialCompletedKey, "1");
    auto home = continueTheMatch();
    ASSERT_TRUE(home);
    EXPECT_EQ(home->waitForAnyWidget({*decision}), decision) << home->output().toStdString();
    home->send("close");
    EXPECT_EQ(home->exitCode(), 0) << home->output().toStdString();
  }
}

// The home app at a resumed table: TERM stores the open match as closing the
// window does and ends the app with status 0.
TEST_F(AppStartTest, TerminatingTheHomeAppStoresTheOpenMatch) {
  const OfflineMatchDraft before = draftMidTrick();
  auto app = continueStoredMatch(before);
  ASSERT_TRUE(app);
  const qint64 signalledAt = QDateTime::currentMSecsSinceEpoch();
  app->signal(SIGTERM);
  EXPECT_EQ(app->exitCode(), 0) << app->output().toStdString();
  EXPECT_TRUE(app->output().contains("exit: SIGTERM received; the open match is stored and the app ends"))
      << app->output().toStdString();
  const std::optional<OfflineMatchDraft> stored = storedDraft();
  ASSERT_TRUE(stored);
  EXPECT_GE(stored->savedAt, signalledAt);
  EXPECT_EQ(stored->match, before.match);
}

// An open match that cannot be stored (every write over 1 KB refused, as
// under `ulimit -f 1`; a data folder that cannot be written fails the same
// way): the exit's one line says so and why, never that it is stored, and
// the app still ends with status 0; the match stored before stays as it was.
TEST_F(AppStartTest, ATerminationThatCannotStoreTheMatchSaysSo) {
  const OfflineMatchDraft before = draftMidTrick();
  fileSizeLimit_ = 1024;
  auto app = continueStoredMatch(before);
  ASSERT_TRUE(app);
  app->signal(SIGTERM);
  EXPECT_EQ(app->exitCode(), 0) << app->output().toStdString();
  const QStringList said = app->linesStartingWith(QStringLiteral("exit: "));
  ASSERT_EQ(said.size(), 1) << app->output().toStdString();
  EXPECT_TRUE(said[0].startsWith(QStringLiteral("exit: SIGTERM received; the open match could not be stored (")))
      << said[0].toStdString();
  EXPECT_TRUE(said[0].endsWith(QStringLiteral(") and the app ends"))) << said[0].toStdString();
  EXPECT_FALSE(app->output().contains(QStringLiteral("the open match is stored"))) << app->output().toStdString();
  const std::optional<OfflineMatchDraft> stored = storedDraft();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->match, before.match);
  EXPECT_EQ(stored->savedAt, before.savedAt);
}

// A copy of the app in a folder without the engine library (and none where
// its search goes): no window, one line naming the cause and every place
// looked in, exit status 1; the home app and the table tool alike, on a
// display, without one and on one that does not answer (the engine is the
// cause told: with it the app still could not start). The data folder is
// let go.
TEST_F(AppStartTest, WithoutItsEngineTheAppSaysWhereItLookedAndExitsWithStatusOne) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString copy = appCopyIn(folder.path());
  ASSERT_FALSE(copy.isEmpty());
  const QStringList searched = engineLibraryCandidates(folder.path());
  for (const QString& place : searched) ASSERT_FALSE(QFileInfo::exists(place)) << place.toStdString();
  enum class Display { working, none, gone };
  for (const Display display : {Display::working, Display::none, Display::gone}) {
    for (const QStringList& arguments : {QStringList{"--offline", "kavro"}, QStringList{}}) {
      SCOPED_TRACE(arguments.join(' ').toStdString() + " display " + std::to_string(static_cast<int>(display)));
      auto app = display == Display::working ? start(arguments, QSize(1280, 800), true, copy)
                 : display == Display::none  ? startWithoutDisplay(arguments, copy)
                                             : startOnAGoneDisplay(arguments, copy);
      EXPECT_EQ(app->exitCode(), 1) << app->output().toStdString();
      const QStringList said = app->lines();
      ASSERT_EQ(said.size(), 1) << app->output().toStdString();
      EXPECT_TRUE(said[0].startsWith(QStringLiteral("Zolv stopped: the engine library ") + engineLibraryFileName() +
                                     QStringLiteral(" was not found")))
          << said[0].toStdString();
      for (const QString& place : searched) EXPECT_TRUE(said[0].contains(place)) << place.toStdString();
      EXPECT_FALSE(QFileInfo::exists(singleInstanceLockPath(dataDir())));
    }
  }
}

// An engine library beside the app that cannot be loaded (a copy cut short
// after 4096 bytes, as an interrupted copy leaves it, or a file of garbage):
// one line naming the file and why, status 1, no window.
TEST_F(AppStartTest, AnEngineLibraryCutShortOrOfGarbageEndsTheAppWithOneLineAndStatusOne) {
  QFile engine(QString::fromUtf8(test_paths::engineLib()));
  ASSERT_TRUE(engine.open(QIODevice::ReadOnly));
  const QByteArray whole = engine.readAll();
  struct Case {
    const char* name;
    QByteArray content;
    const char* reason;
  };
  const Case cases[] = {
      {"cut short", whole.left(4096), "the file is cut short"},
      // No ELF file at all: the system's loader says why.
      {"garbage", QByteArray(64 * 1024, '\x5a'), "invalid ELF header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString copy = appCopyIn(folder.path());
    ASSERT_FALSE(copy.isEmpty());
    const QString library = QDir(folder.path()).filePath(engineLibraryFileName());
    QFile out(library);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(c.content), c.content.size());
    out.close();
    for (const QStringList& arguments : {QStringList{"--offline", "kavro"}, QStringList{}}) {
      SCOPED_TRACE(arguments.join(' ').toStdString());
      auto app = start(arguments, QSize(1280, 800), true, copy);
      EXPECT_EQ(app->exitCode(), 1) << app->output().toStdString();
      const QStringList said = app->linesStartingWith(QStringLiteral("Zolv stopped: "));
      ASSERT_EQ(said.size(), 1) << app->output().toStdString();
      EXPECT_TRUE(said[0].contains(QStringLiteral("cannot load the engine library ") + library)) << said[0].toStdString();
      EXPECT_TRUE(said[0].contains(QString::fromUtf8(c.reason))) << said[0].toStdString();
      EXPECT_FALSE(app->output().contains("probe: ready"));
    }
  }
}

// The start's look at the X display keeps its connection until the app has
// its own: an X server whose last client leaves resets and drops or refuses
// the next client (a desktop's server with its defaults), so between the
// look's connection and the window the app always has one open. Seen
// through a go-between that counts the app's connections to the display.
TEST_F(AppStartTest, TheLookAtTheDisplayKeepsItsConnectionUntilTheAppHasItsOwn) {
  const QString& screen = display(QSize(1280, 800));
  ASSERT_FALSE(screen.isEmpty());
  XDisplayRelay relay(screen);
  ASSERT_FALSE(relay.display().isEmpty());
  AppRun app(relay.display(), dataDir(), {}, true, {}, std::nullopt, [](QProcessEnvironment& environment) {
    // Shared memory passes file descriptors, which the go-between does not.
    environment.insert(QStringLiteral("QT_XCB_NO_MITSHM"), QStringLiteral("1"));
  });
  ASSERT_TRUE(app.waitFor("^probe: ready$")) << app.output().toStdString();
  ASSERT_TRUE(app.waitForWidget("| Start")) << app.output().toStdString();
  ASSERT_TRUE(relay.settle());
  EXPECT_GE(relay.clients(), 2);  // the look's and the app's own
  EXPECT_EQ(relay.emptied(), 0);
  app.send("close");
  EXPECT_EQ(app.exitCode(), 0) << app.output().toStdString();
}

// Whether this Qt has a platform plugin whose file names Wayland, in the
// folders it searches for them.
bool qtHasAWaylandPlatform() {
  QStringList folders = QCoreApplication::libraryPaths();
  folders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
  for (const QString& folder : folders) {
    const QStringList plugins = QDir(folder + QStringLiteral("/platforms")).entryList(QDir::Files);
    if (std::any_of(plugins.begin(), plugins.end(), [](const QString& file) { return file.contains("wayland"); })) {
      return true;
    }
  }
  return false;
}

// A first start where no window system it can use answers (none is set, as
// over ssh or from a service; the display names a server that has gone; only
// a display answers that this Qt has no platform plugin for, as in a Wayland
// session without X11 beside it; QT_QPA_PLATFORM names a platform this Qt
// lacks): one line naming the cause and status 1, never the toolkit's abort;
// the data folder's lock is let go. The home app and the table tool alike.
TEST_F(AppStartTest, WithoutADisplayThatAnswersAFirstStartSaysSoInOneLineAndExitsOne) {
  const QString gone = goneDisplay();
  ASSERT_FALSE(gone.isEmpty());
  // A Wayland display that takes connections: a socket listening in a
  // runtime folder of the test's own.
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  QLocalServer wayland;
  ASSERT_TRUE(wayland.listen(QDir(runtime.path()).filePath(QStringLiteral("w")))) << wayland.errorString().toStdString();
  const auto waylandSession = [&](const QString& platform) {
    return [&runtime, platform](QProcessEnvironment& environment) {
      environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("w"));
      environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
      if (!platform.isEmpty()) environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    };
  };
  const bool waylandPlugin = qtHasAWaylandPlatform();
  struct Case {
    const char* name;
    QString display;
    QString cause;
    std::function<void(QProcessEnvironment&)> adjust;
    bool needsNoWaylandPlugin = false;
  };
  const Case cases[] = {
      {"no display", QString(), QStringLiteral("DISPLAY is not set"), {}},
      {"a display whose server has gone", gone,
       QStringLiteral("the X display \"%1\" (DISPLAY) cannot be opened").arg(gone), {}},
      {"only a Wayland display answers", QString(),
       QStringLiteral("this Qt has no \"wayland\" platform plugin; DISPLAY is not set"), waylandSession({}), true},
      {"QT_QPA_PLATFORM names Wayland, whose display answers", QString(),
       QStringLiteral("this Qt has no \"wayland\" platform plugin"), waylandSession(QStringLiteral("wayland")), true},
      {"QT_QPA_PLATFORM names a platform this Qt lacks, beside a display that answers", display(QSize(1280, 800)),
       QStringLiteral("this Qt has no \"no-such-platform\" platform plugin"),
       [](QProcessEnvironment& environment) {
         environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform:with=arguments"));
       }},
  };
  for (const Case& c : cases) {
    if (c.needsNoWaylandPlugin && waylandPlugin) {
      std::cout << "[ note ] this Qt has a Wayland platform plugin; not tried: " << c.name << std::endl;
      continue;
    }
    for (const QStringList& arguments : {QStringList{}, QStringList{"--offline", "kavro"}}) {
      SCOPED_TRACE(c.name + (" " + arguments.join(' ').toStdString()));
      AppRun app(c.display, dataDir(), arguments, true, {}, std::nullopt, c.adjust);
      EXPECT_EQ(app.exitCode(), 1) << app.output().toStdString();
      const QStringList said = app.lines();
      ASSERT_EQ(said.size(), 1) << app.output().toStdString();
      EXPECT_EQ(said[0], QStringLiteral("Zolv stopped: no display to show the window on: ") + c.cause);
      EXPECT_FALSE(QFileInfo::exists(singleInstanceLockPath(dataDir())));
    }
  }
}

// The platforms are looked for where this run's toolkit looks: a qt.conf
// beside the program that names its own plugins folder counts (as a bundled
// app has one), so a platform found only elsewhere is not counted, and one
// found only there is.
TEST_F(AppStartTest, APlatformCountsOnlyWhereTheToolkitOfTheRunLooksForIt) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString program = appCopyIn(folder.path());
  ASSERT_FALSE(program.isEmpty());
  ASSERT_TRUE(QFile::copy(QString::fromUtf8(test_paths::engineLib()),
                          QDir(folder.path()).filePath(engineLibraryFileName())));
  // Its own plugins folder holds X11's platform alone.
  const QString platforms = QDir(folder.path()).filePath(QStringLiteral("plugins/platforms"));
  ASSERT_TRUE(QDir().mkpath(platforms));
  const QString xcb = QStringLiteral("libqxcb.so");
  const QString installed = QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath)).filePath(QStringLiteral("platforms/") + xcb);
  ASSERT_TRUE(QFile::link(installed, QDir(platforms).filePath(xcb))) << installed.toStdString();
  QFile conf(QDir(folder.path()).filePath(QStringLiteral("qt.conf")));
  ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
  conf.write("[Paths]\nPlugins = plugins\n");
  conf.close();
  const auto platform = [](const QString& name) {
    return [name](QProcessEnvironment& environment) {
      environment.remove(QStringLiteral("QT_PLUGIN_PATH"));
      environment.remove(QStringLiteral("QT_QPA_PLATFORM_PLUGIN_PATH"));
      environment.insert(QStringLiteral("QT_QPA_PLATFORM"), name);
    };
  };
  {
    SCOPED_TRACE("offscreen, installed with Qt but not in the program's plugins");
    AppRun app(display(QSize(1280, 800)), dataDir(), {}, true, program, std::nullopt, platform("offscreen"));
    EXPECT_EQ(app.exitCode(), 1) << app.output().toStdString();
    EXPECT_EQ(app.lines(), QStringList{QStringLiteral(
                               "Zolv stopped: no display to show the window on: this Qt has no \"offscreen\" platform "
                               "plugin")});
    EXPECT_FALSE(QFileInfo::exists(singleInstanceLockPath(dataDir())));
  }
  {
    SCOPED_TRACE("X11, in the program's plugins");
    AppRun app(display(QSize(1280, 800)), dataDir(), {}, true, program, std::nullopt, platform("xcb"));
    ASSERT_TRUE(app.waitFor("^probe: ready$")) << app.output().toStdString();
    app.send("close");
    EXPECT_EQ(app.exitCode(), 0) << app.output().toStdString();
  }
}

// A data folder that cannot be made (where it belongs no folder can be
// created): the app starts at once, with a line saying that nothing of the
// run is kept; it is not taken for a folder that another app holds.
TEST_F(AppStartTest, ADataFolderThatCannotBeMadeStartsWithAWarning) {
  const QString unmakable = QStringLiteral("/proc/none/data");
  ASSERT_FALSE(QDir().mkpath(unmakable));
  AppRun app(display(QSize(1280, 800)), unmakable, {}, true, {}, std::nullopt, homeInDataDir());
  ASSERT_TRUE(app.waitFor("^probe: ready$")) << app.output().toStdString();
  EXPECT_TRUE(app.waitForWidget("| Start")) << app.output().toStdString();
  EXPECT_TRUE(app.output().contains("data folder: /proc/none/data cannot be made; nothing of this run is kept"))
      << app.output().toStdString();
  for (const char* never : {"already running", "waiting for it to answer"}) {
    EXPECT_FALSE(app.output().contains(QLatin1String(never))) << app.output().toStdString();
  }
  app.send("close");
  EXPECT_EQ(app.exitCode(), 0) << app.output().toStdString();
}

// The same run goes through every page, its choices kept in memory: Start,
// "Pick your avatar", the lesson's skip, home with its tabs, a setting
// changed, an offline match left and continued where it stood. A
// termination there says that the open match could not be stored.
TEST_F(AppStartTest, AStartWithoutItsDataFolderGoesThroughEveryPageWithItsChoicesKeptForTheRun) {
  const QString unmakable = QStringLiteral("/proc/none/data");
  ASSERT_FALSE(QDir().mkpath(unmakable));
  AppRun app(display(QSize(1280, 800)), unmakable, {}, true, {}, std::nullopt, homeInDataDir());
  ASSERT_TRUE(app.waitFor("^probe: ready$")) << app.output().toStdString();
  ASSERT_TRUE(app.waitForWidget("| Start")) << app.output().toStdString();
  ASSERT_TRUE(app.click("Start"));
  ASSERT_TRUE(app.waitForWidget(kAvatarPickerDialogName)) << app.output().toStdString();
  ASSERT_TRUE(app.click("Continue"));
  ASSERT_TRUE(app.waitForWidget("I know how to play - skip")) << app.output().toStdString();
  ASSERT_TRUE(app.click("I know how to play - skip"));
  // Home with its tabs: the finished lesson holds for the run.
  ASSERT_TRUE(app.waitForWidget("main-tab-play")) << app.output().toStdString();
  ASSERT_TRUE(app.click("main-tab-settings"));
  ASSERT_TRUE(app.waitForWidget("| Level 3 · Expert")) << app.output().toStdString();
  ASSERT_TRUE(app.click("1"));
  ASSERT_TRUE(app.click("Use Level 1"));
  ASSERT_TRUE(app.waitForWidget("| Level 1 · Friendly")) << app.output().toStdString();
  ASSERT_TRUE(app.click("main-tab-play"));
  ASSERT_TRUE(app.click("2v2"));
  ASSERT_TRUE(app.waitForWidget("zolv::KavroPlayerHost")) << app.output().toStdString();
  ASSERT_TRUE(app.waitForWidget("| Menu")) << app.output().toStdString();
  ASSERT_TRUE(app.click("Menu"));
  ASSERT_TRUE(app.waitForWidget("| Quit")) << app.output().toStdString();
  ASSERT_TRUE(app.click("Quit"));
  ASSERT_TRUE(app.waitForWidget("| Continue your match")) << app.output().toStdString();
  ASSERT_TRUE(app.click("Continue your match"));
  ASSERT_TRUE(app.waitForWidget("zolv::KavroPlayerHost")) << app.output().toStdString();
  app.signal(SIGTERM);
  EXPECT_TRUE(app.waitFor("^exit: SIGTERM received; the open match could not be stored \\(no data folder: nothing of "
                          "this run is kept\\) and the app ends$"))
      << app.output().toStdString();
  EXPECT_EQ(app.exitCode(), 0) << app.output().toStdString();
}

// The name the app of `dataDir` listens on (its home is that folder too).
QString instanceNameOf(const QString& dataDir) {
  const QByteArray home = qgetenv("HOME");
  qputenv("HOME", dataDir.toUtf8());
  const QString name = singleInstanceName(dataDir);
  qputenv("HOME", home);
  return name;
}

// Hands `link` to the app as a later start does, and waits until the app has
// read it (it closes the connection once it has).
bool handOver(const QString& name, const QString& link) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(kStepMs)) return false;
  socket.write((link + QStringLiteral("\n")).toUtf8());
  socket.flush();
  return socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(kStepMs);
}

// Join links that keep coming to a running app (signed out: each opens the
// sign-in page): the stack keeps one online entry, the latest, the memory
// stays near where it started, and one Esc leads home.
TEST_F(AppStartTest, JoinLinksToARunningAppKeepOneEntryAndTheMemoryItStartedWith) {
  storeOf(dataDir())->setString(kTutorialCompletedKey, "1");
  auto app = start({});
  ASSERT_TRUE(app->waitFor("^probe: ready$")) << app->output().toStdString();
  ASSERT_TRUE(app->waitForWidget("main-tab-play")) << app->output().toStdString();
  const QString name = instanceNameOf(dataDir());
  const qint64 before = app->residentKiB();
  constexpr int kLinks = 300;
  for (int i = 0; i < kLinks; ++i) {
    ASSERT_TRUE(handOver(name, QStringLiteral("playzolv://join?invite=code%1").arg(i))) << i;
  }
  EXPECT_EQ(app->pages(), QStringLiteral("2 zolv::MainTabShell zolv::MultiplayerEntry:CODE%1").arg(kLinks - 1));
  // The replaced pages are deleted by the event loop: let it run once more.
  app->tree();
  const qint64 after = app->residentKiB();
  std::cout << "resident memory: " << before / 1024 << " MiB at home, " << after / 1024 << " MiB after " << kLinks
            << " join links\n";
#ifndef ZOLV_APP_SANITIZED
  EXPECT_GT(before, 0);
  EXPECT_LT(after - before, 20 * 1024) << before << " KiB -> " << after << " KiB";
#endif
  app->send(QStringLiteral("key Escape"));
  ASSERT_TRUE(app->waitFor("^probe: pressed Escape$"));
  EXPECT_TRUE(app->waitForWidget("main-tab-play")) << app->output().toStdString();
  EXPECT_EQ(app->pages(), QStringLiteral("1 zolv::MainTabShell"));
  app->send("close");
  EXPECT_EQ(app->exitCode(), 0) << app->output().toStdString();
}

// Two starts at the same moment on one data folder: one window, and the other
// start hands its link to it and leaves.
TEST_F(AppStartTest, TwoStartsAtTheSameMomentOpenOneWindow) {
  storeOf(dataDir())->setString(kTutorialCompletedKey, "1");
  for (int pair = 0; pair < 5; ++pair) {
    SCOPED_TRACE(pair);
    auto one = start({QStringLiteral("playzolv://join?invite=one%1").arg(pair)});
    auto other = start({QStringLiteral("playzolv://join?invite=two%1").arg(pair)});
    // The one that hands over ends by itself; the first stays until closed.
    AppRun* first = nullptr;
    AppRun* second = nullptr;
    QElapsedTimer waited;
    waited.start();
    while (first == nullptr && waited.elapsed() < kStepMs) {
      if (one->ended(25)) {
        first = other.get();
        second = one.get();
      } else if (other->ended(25)) {
        first = one.get();
        second = other.get();
      }
    }
    ASSERT_NE(first, nullptr) << "both starts still run: two windows\n"
                              << one->output().toStdString() << "\n---\n" << other->output().toStdString();
    EXPECT_EQ(second->exitCode(), 0) << second->output().toStdString();
    EXPECT_FALSE(second->output().contains("probe: ready")) << second->output().toStdString();
    ASSERT_TRUE(first->showedAWindow()) << first->output().toStdString();
    // The first shows both codes' entry in turn; the later one on top.
    EXPECT_TRUE(first->waitForWidget("zolv::MultiplayerEntry")) << first->output().toStdString();
    EXPECT_TRUE(first->pages().startsWith(QStringLiteral("2 zolv::MainTabShell zolv::MultiplayerEntry:")));
    first->send("close");
    EXPECT_EQ(first->exitCode(), 0) << first->output().toStdString();
  }
}

// The data folder's lock file as `dataDir`'s app reads it.
QByteArray lockNoteOf(const QString& dataDir) {
  QFile file(singleInstanceLockPath(dataDir));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A lock file in the app's own form: process id, program, host, machine, boot.
QByteArray lockNote(qint64 pid, const QByteArray& host, const QByteArray& machine, const QByteArray& boot) {
  return QByteArray::number(pid) + "\napp\n" + host + '\n' + machine + '\n' + boot + '\n';
}

// What another computer sharing the folder (a network home) writes.
QByteArray farAwayNote() { return lockNote(4242, "far-away", "0123456789abcdef", "00000000-far-away-boot"); }

// A process id that no process has: the system hands out ids below this.
qint64 pidNoProcessHas() {
  QFile max(QStringLiteral("/proc/sys/kernel/pid_max"));
  const qint64 limit = max.open(QIODevice::ReadOnly) ? max.readAll().trimmed().toLongLong() : 0;
  return limit > 0 ? limit : 4194304;
}

// A start that gives way where there is a display says why in a message
// window as well (a start from a desktop menu has no terminal): it shows
// `refusal` as its text, and once the player closes it with OK the start
// exits 1. False (with what went wrong) when it does not.
testing::AssertionResult showsTheRefusalUntilClosed(AppRun& app, const QString& refusal) {
  if (!app.waitFor("^probe: ready$")) return testing::AssertionFailure() << "no window\n" << app.output().toStdString();
  if (!app.waitForWidget(QStringLiteral("| ") + refusal)) {
    return testing::AssertionFailure() << "the window does not say it\n" << app.output().toStdString();
  }
  if (!app.click(QStringLiteral("OK"))) return testing::AssertionFailure() << "no OK\n" << app.output().toStdString();
  const std::optional<int> status = app.exitCode();
  if (status != 1) return testing::AssertionFailure() << "status " << status.value_or(-1) << "\n" << app.output().toStdString();
  return testing::AssertionSuccess();
}

// The lines of a start that left without a window, saying why.
QStringList refusalsIn(const QStringList& lines) {
  QStringList said;
  for (const QString& line : lines) {
    if (line.startsWith(QStringLiteral("Zolv is already running"))) said << line;
  }
  return said;
}

// A lock file that no live process holds keeps no one out, whatever it says:
// left empty by a power loss, unreadable, naming a process that is gone, or
// written by another computer that shares the folder. The start takes it
// over, writes itself into it, and removes it when it ends.
TEST_F(AppStartTest, ALockFileNoOneHoldsIsTakenOver) {
  struct Case {
    const char* name;
    QByteArray note;
  };
  const Case cases[] = {
      {"empty", QByteArray()},
      {"unreadable", QByteArray("\x00\xff\x13\n\x80 not a lock\n\n\x1b[2J", 21)},
      {"a process that is gone",
       lockNote(pidNoProcessHas(), QSysInfo::machineHostName().toUtf8(), QSysInfo::machineUniqueId(),
                QSysInfo::bootUniqueId())},
      {"another computer", farAwayNote()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      QFile lock(singleInstanceLockPath(dataDir()));
      ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_EQ(lock.write(c.note), c.note.size());
    }
    auto app = start({});
    ASSERT_TRUE(app->waitFor("^probe: ready$")) << app->output().toStdString();
    const LockHolder holder = readLockHolder(lockNoteOf(dataDir()));
    EXPECT_EQ(holder.pid, app->pid());
    EXPECT_FALSE(holder.onAnotherComputer()) << holder.host.toStdString();
    EXPECT_TRUE(app->output().contains("took over the lock an earlier run left")) << app->output().toStdString();
    app->send("close");
    EXPECT_EQ(app->exitCode(), 0) << app->output().toStdString();
    EXPECT_FALSE(QFileInfo::exists(singleInstanceLockPath(dataDir())));
  }
}

// Five starts at the same moment over a lock file that another computer
// left, in the race the start-up must settle: one start here has taken the
// left-over lock and not yet written itself into it, so the others find it
// held under the other computer's note. The test plays that start: it holds
// the lock under that note, and takes the connections of the starts' tries
// to hand over without answering (as a start not yet answering), until every
// start has found the lock so and tried again twice; then it lets go, the
// note left as it was. One start takes it over and opens the one window;
// the four others hand their links to it and leave with status 0. A start
// that believed the note at once would name the other computer and exit 1
// while the test still holds it.
//
// The tries go in rounds: a try is held open until every start has made
// its own, then all are let go together. So starts that a busy machine
// began seconds apart still find the lock held side by side, each within
// the 2 s a start gives a note of another computer before it believes it;
// the waits are for these states, with bounds that only turn a hang into a
// failure.
TEST_F(AppStartTest, FiveStartsOverALeftOverLockOpenOneWindow) {
  storeOf(dataDir())->setString(kTutorialCompletedKey, "1");
  const QByteArray path = QFile::encodeName(singleInstanceLockPath(dataDir()));
  const int held = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  const QByteArray note = farAwayNote();
  ASSERT_EQ(::write(held, note.constData(), static_cast<size_t>(note.size())), note.size());
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const QString name = instanceNameOf(dataDir());
  QLocalServer taker;
  QLocalServer::removeServer(name);
  ASSERT_TRUE(taker.listen(name));
  std::vector<std::unique_ptr<AppRun>> runs;
  for (int i = 0; i < 5; ++i) runs.push_back(start({QStringLiteral("playzolv://join?invite=five%1").arg(i)}));
  const auto output = [&] {
    std::string said;
    for (const auto& run : runs) said += run->output().toStdString() + "\n---\n";
    return said;
  };
  // Each start tries to hand over, then looks at the lock, and again: its
  // third try comes after it found the lock held twice.
  std::map<qint64, QLocalSocket*> tries;  // this round's, held open
  for (int round = 1; round <= 3; ++round) {
    tries.clear();
    QElapsedTimer waited;
    waited.start();
    while (tries.size() < runs.size() && waited.elapsed() < kStepMs) {
      if (taker.waitForNewConnection(20)) {
        while (QLocalSocket* knock = taker.nextPendingConnection()) {
          ucred peer {};
          socklen_t size = sizeof peer;
          if (::getsockopt(static_cast<int>(knock->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
            delete knock;
            continue;
          }
          // A start's try is held until the round ends: a second one of a
          // round is the same start gone on (its own wait ended); it counts.
          if (QLocalSocket* earlier = std::exchange(tries[peer.pid], knock)) delete earlier;
        }
      }
      for (const auto& run : runs) {
        ASSERT_FALSE(run->ended(0) || run->hasSaid(QStringLiteral("Zolv is already running")))
            << "a start gave way while the lock was held (round " << round << ")\n"
            << run->output().toStdString();
      }
    }
    ASSERT_EQ(tries.size(), runs.size()) << "round " << round << ": not every start tried\n" << output();
    for (const auto& run : runs) ASSERT_EQ(tries.count(run->pid()), 1u) << "round " << round << "\n" << output();
    if (round == 3) break;
    // All let go at once: each start finds the lock held and tries again.
    for (auto& [pid, knock] : tries) delete std::exchange(knock, nullptr);
  }
  // No one answers on the name any more, the lock is free (its note left),
  // and then the held tries go: each start finds the folder as an earlier
  // run left it.
  taker.close();
  ::close(held);
  for (auto& [pid, knock] : tries) delete std::exchange(knock, nullptr);
  const auto running = [&] {
    std::vector<AppRun*> still;
    for (const auto& run : runs) {
      if (!run->ended(10)) still.push_back(run.get());
    }
    return still;
  };
  QElapsedTimer settling;
  settling.start();
  while (running().size() > 1 && settling.elapsed() < 2 * kStepMs) {
  }
  const std::vector<AppRun*> left = running();
  ASSERT_EQ(left.size(), 1u) << "windows: " << left.size() << "\n" << output();
  AppRun* first = left.front();
  for (const auto& run : runs) {
    if (run.get() == first) continue;
    EXPECT_EQ(run->exitCode(), 0) << run->output().toStdString();
    EXPECT_FALSE(run->output().contains("probe: ready")) << run->output().toStdString();
  }
  ASSERT_TRUE(first->showedAWindow()) << first->output().toStdString();
  EXPECT_TRUE(first->output().contains("took over the lock an earlier run left")) << first->output().toStdString();
  EXPECT_TRUE(first->waitForWidget("zolv::MultiplayerEntry")) << first->output().toStdString();
  first->send("close");
  EXPECT_EQ(first->exitCode(), 0) << first->output().toStdString();
}

// A run on another computer that shares the folder (its lock held through
// the network file system) cannot be reached through this computer's
// socket: the start names that computer in one line and exits 1; where
// there is a display, a message window says it too until it is closed; a
// display that does not answer shows nothing, and the line is said all
// the same.
TEST_F(AppStartTest, AFolderHeldOnAnotherComputerIsNamedAndTheStartExitsOne) {
  const QByteArray path = QFile::encodeName(singleInstanceLockPath(dataDir()));
  const int held = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  const QByteArray note = farAwayNote();
  ASSERT_EQ(::write(held, note.constData(), static_cast<size_t>(note.size())), note.size());
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const QString refusal = QStringLiteral("Zolv is already running with this data folder on the computer \"far-away\" "
                                         "(process 4242); close it there, then start again.");
  enum class Display { working, none, gone };
  for (const Display display : {Display::working, Display::none, Display::gone}) {
    SCOPED_TRACE(display == Display::working ? "with a display"
                 : display == Display::none  ? "without a display"
                                             : "with a display that does not answer");
    const QStringList link{QStringLiteral("playzolv://join?invite=ab12")};
    auto app = display == Display::working ? start(link)
               : display == Display::none  ? startWithoutDisplay(link)
                                           : startOnAGoneDisplay(link);
    if (display == Display::working) {
      EXPECT_TRUE(showsTheRefusalUntilClosed(*app, refusal));
    } else {
      EXPECT_EQ(app->exitCode(), 1) << app->output().toStdString();
      EXPECT_FALSE(app->output().contains("probe: ready"));
    }
    const QStringList said = refusalsIn(app->lines());
    ASSERT_EQ(said.size(), 1) << app->output().toStdString();
    EXPECT_EQ(said[0], refusal);
    // The holder's note is left as it was.
    EXPECT_EQ(lockNoteOf(dataDir()), note);
  }
  ::close(held);
}

// A first app that is stopped (kill -STOP) still holds the folder, and the
// system still takes connections for it: a later start waits for its answer
// a bounded time, then says that it does not answer and names its process,
// on standard error and in a message window, and exits 1 once that is
// closed. Going on again, the first is still the one window.
TEST_F(AppStartTest, AStartBesideAStoppedAppSaysItDoesNotAnswerAndExitsOne) {
  storeOf(dataDir())->setString(kTutorialCompletedKey, "1");
  auto first = start({});
  ASSERT_TRUE(first->waitFor("^probe: ready$")) << first->output().toStdString();
  ASSERT_TRUE(first->waitForWidget("main-tab-play")) << first->output().toStdString();
  first->signal(SIGSTOP);
  auto second = start({QStringLiteral("playzolv://join?invite=ab12")});
  const QString refusal = QStringLiteral("Zolv is already running with this data folder (process %1) but does not "
                                         "answer; wait for it or end that process, then start again.")
                              .arg(first->pid());
  EXPECT_TRUE(showsTheRefusalUntilClosed(*second, refusal));
  first->signal(SIGCONT);
  const QStringList said = refusalsIn(second->lines());
  ASSERT_EQ(said.size(), 1) << second->output().toStdString();
  EXPECT_EQ(said[0], refusal);
  EXPECT_TRUE(first->waitForWidget("main-tab-play")) << first->output().toStdString();
  first->send("close");
  EXPECT_EQ(first->exitCode(), 0) << first->output().toStdString();
}

// Started with HUP ignored (as `nohup` starts it), the app leaves HUP
// ignored: a closed terminal does not end it; TERM still does, as ever.
TEST_F(AppStartTest, AHangUpIgnoredAtTheStartStaysIgnored) {
  storeOf(dataDir())->setString(kTutorialCompletedKey, "1");
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction before = {};
  ASSERT_EQ(::sigaction(SIGHUP, &ignore, &before), 0);
  auto app = start({});
  ::sigaction(SIGHUP, &before, nullptr);
  ASSERT_TRUE(app->waitFor("^probe: ready$")) << app->output().toStdString();
  app->signal(SIGHUP);
  // The app goes on answering after the hang-up.
  EXPECT_TRUE(app->pages().startsWith(QStringLiteral("1 "))) << app->output().toStdString();
  app->signal(SIGTERM);
  EXPECT_EQ(app->exitCode(), 0) << app->output().toStdString();
  // No match was open: none is claimed stored.
  EXPECT_TRUE(app->output().contains("exit: SIGTERM received; the app ends")) << app->output().toStdString();
  EXPECT_FALSE(app->output().contains("SIGHUP")) << app->output().toStdString();
}

// A link the app cannot use, long and full of control characters, is named
// in a short one-line answer with its control characters escaped.
TEST_F(AppStartTest, AnUnusableLinkIsEchoedShortAndEscaped) {
  QString link = QStringLiteral("playzolv://join?invite=");
  while (link.size() < 60000) link += QStringLiteral("\x1b[2J\x07\tab\r\ncd");
  link.truncate(60000);
  auto app = start({link});
  EXPECT_EQ(app->exitCode(), 2) << app->output().left(400).toStdString();
  const QString said = app->output().trimmed();
  EXPECT_FALSE(said.contains('\n')) << said.left(400).toStdString();
  EXPECT_LT(said.size(), 400) << said.left(400).toStdString();
  EXPECT_TRUE(said.startsWith(QStringLiteral("unknown option playzolv://join?invite=\\x1B[2J\\x07\\tab\\r\\ncd")))
      << said.left(400).toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("... (60000 characters in all)"))) << said.left(400).toStdString();
  for (const QChar ch : said) EXPECT_GE(ch.unicode(), 0x20) << said.left(400).toStdString();
}

// The first window on screens of common sizes: the design size when it fits,
// else the available area, never below the minimum, in the middle.
TEST(FirstWindowGeometry, FitsTheAvailableAreaCentred) {
  const QSize design(KavroApp::kDefaultWidth, KavroApp::kDefaultHeight);
  const QSize minimum(KavroApp::kMinimumWidth, KavroApp::kMinimumHeight);
  struct Case {
    QRect available;
    QRect expected;
  };
  for (const Case& c : {
           Case{QRect(0, 0, 1280, 720), QRect(0, 0, 1280, 720)},
           Case{QRect(0, 0, 1280, 680), QRect(0, 0, 1280, 680)},        // 720 with a 40-px panel at the top
           Case{QRect(0, 27, 1366, 741), QRect(43, 27, 1280, 741)},     // 1366x768 below a 27-px top bar
           Case{QRect(0, 0, 1366, 768), QRect(43, 0, 1280, 768)},
           Case{QRect(0, 0, 1920, 1080), QRect(320, 140, 1280, 800)},
           Case{QRect(1920, 0, 1920, 1040), QRect(2240, 120, 1280, 800)},  // a second screen to the right
           Case{QRect(0, 0, 800, 600), QRect(0, 0, 800, 640)},          // below the minimum: the top stays on it
       }) {
    EXPECT_EQ(firstWindowGeometry(c.available, QMargins(), design, minimum), c.expected)
        << c.available.width() << "x" << c.available.height();
  }
}

// A kept window (without a frame here) is fitted to the available area of
// the screen it lands on, as the first window is: shrunk to the area (never
// below the minimum) and moved in to lie within it; one that fits stays where
// it was.
TEST(FittedWindowGeometry, ShrinksAndMovesAKeptFrameOntoTheScreen) {
  const QSize minimum(KavroApp::kMinimumWidth, KavroApp::kMinimumHeight);
  struct Case {
    QRect kept;
    QRect available;
    QRect expected;
  };
  for (const Case& c : {
           // Kept on a 1280x720 screen, started on a phone-sized one.
           Case{QRect(0, 0, 1280, 720), QRect(0, 0, 360, 640), QRect(0, 0, 360, 640)},
           Case{QRect(100, 50, 700, 660), QRect(0, 0, 1280, 800), QRect(100, 50, 700, 660)},  // fits: stays
           Case{QRect(900, 300, 700, 660), QRect(0, 0, 1280, 800), QRect(580, 140, 700, 660)},  // hangs past the edges
           Case{QRect(-21, 10, 500, 700), QRect(0, 0, 1280, 800), QRect(0, 10, 500, 700)},
           Case{QRect(0, 0, 1920, 1080), QRect(0, 27, 1366, 741), QRect(0, 27, 1366, 741)},  // below a top bar
           Case{QRect(2000, 100, 1280, 800), QRect(1920, 0, 1920, 1040), QRect(2000, 100, 1280, 800)},
           Case{QRect(3000, 500, 1280, 800), QRect(1920, 0, 1920, 1040), QRect(2560, 240, 1280, 800)},
           Case{QRect(100, 100, 1280, 800), QRect(0, 0, 800, 600), QRect(0, 0, 800, 640)},  // below the minimum
       }) {
    EXPECT_EQ(fittedWindowGeometry(c.kept, QMargins(), c.available, minimum), c.expected)
        << c.kept.x() << "," << c.kept.y() << " " << c.kept.width() << "x" << c.kept.height();
  }
}

// "x,y WxH", for a failure's message.
std::string shown(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// Under a window manager the window's frame (the title bar and borders
// around the client area) is what must fit the screen, so that the title bar
// can be grabbed: the first window and a kept one are placed and sized with
// their frame, and where the screen is smaller than the minimum window with
// its frame, the title bar stays on the screen. (1, 20, 1, 5) is openbox's
// frame; (4, 30, 4, 4) a heavier one.
TEST(FittedWindowGeometry, TheFrameWithItsTitleBarFitsTheScreen) {
  const QSize design(KavroApp::kDefaultWidth, KavroApp::kDefaultHeight);
  const QSize minimum(KavroApp::kMinimumWidth, KavroApp::kMinimumHeight);
  const QMargins openbox(1, 20, 1, 5);
  struct Case {
    const char* what;
    std::optional<QRect> kept;  // none: the first window
    QMargins frame;
    QRect available;
    QRect expected;  // the client area
  };
  for (const Case& c : {
           Case{"first, the frame is the screen", {}, openbox, QRect(0, 0, 1280, 720), QRect(1, 20, 1278, 695)},
           Case{"first, the frame is the higher screen", {}, openbox, QRect(0, 0, 1280, 800), QRect(1, 20, 1278, 775)},
           Case{"first, design size centred", {}, openbox, QRect(0, 0, 1920, 1080), QRect(320, 147, 1280, 800)},
           Case{"first, below a top bar", {}, openbox, QRect(0, 27, 1366, 741), QRect(43, 47, 1280, 716)},
           Case{"first, heavier frame", {}, QMargins(4, 30, 4, 4), QRect(0, 0, 1280, 720), QRect(4, 30, 1272, 686)},
           // Smaller than the minimum with its frame: the frame's top left
           // corner, with the title bar, on the screen.
           Case{"first, phone-sized screen", {}, openbox, QRect(0, 0, 360, 640), QRect(1, 20, 360, 640)},
           Case{"first, low screen", {}, openbox, QRect(0, 0, 800, 600), QRect(1, 20, 798, 640)},
           Case{"kept, fits", QRect(100, 50, 700, 660), openbox, QRect(0, 0, 1280, 800), QRect(100, 50, 700, 660)},
           Case{"kept off to the lower right", QRect(900, 300, 700, 660), openbox, QRect(0, 0, 1280, 800),
                QRect(579, 135, 700, 660)},
           Case{"kept off to the left", QRect(-300, 100, 700, 660), openbox, QRect(0, 0, 1280, 800),
                QRect(1, 100, 700, 660)},
           // Kept by a run that set the client area at the screen's top: its
           // title bar was above the screen.
           Case{"kept, title bar above the screen", QRect(200, 0, 700, 660), openbox, QRect(0, 0, 1280, 800),
                QRect(200, 20, 700, 660)},
           Case{"kept, as large as the screen", QRect(0, 0, 1280, 720), openbox, QRect(0, 0, 1280, 720),
                QRect(1, 20, 1278, 695)},
           Case{"kept, larger than the screen below a top bar", QRect(0, 0, 1920, 1080), openbox,
                QRect(0, 27, 1366, 741), QRect(1, 47, 1364, 716)},
           Case{"kept on a second screen, off its lower right", QRect(3000, 500, 1280, 800), openbox,
                QRect(1920, 0, 1920, 1040), QRect(2559, 235, 1280, 800)},
           Case{"kept, phone-sized screen", QRect(100, 100, 1280, 800), openbox, QRect(0, 0, 360, 640),
                QRect(1, 20, 360, 640)},
       }) {
    SCOPED_TRACE(c.what);
    const QRect placed = c.kept ? fittedWindowGeometry(*c.kept, c.frame, c.available, minimum)
                                : firstWindowGeometry(c.available, c.frame, design, minimum);
    EXPECT_EQ(shown(placed), shown(c.expected));
    // The title bar is on the screen, and what is placed stays where it is
    // when fitted again (at the window's first exposure).
    const QRect titleBar(placed.left() - c.frame.left(), placed.top() - c.frame.top(),
                         placed.width() + c.frame.left() + c.frame.right(), c.frame.top());
    EXPECT_TRUE(c.available.contains(titleBar.topLeft()) && c.available.contains(titleBar.bottomLeft()));
    EXPECT_EQ(shown(fittedWindowGeometry(placed, c.frame, c.available, minimum)), shown(placed));
  }
}

// A placement kept on a screen larger than the one the window lands on now
// comes back fitted to it, its maximised state kept.
TEST(WindowPlacement, AKeptPlacementLargerThanTheScreenIsFittedToIt) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  for (const bool maximized : {false, true}) {
    SCOPED_TRACE(maximized ? "maximised" : "normal");
    MemoryKeyValueStore store;
    store.write(kWindowPlacementKey, QStringLiteral(R"({"x":0,"y":0,"width":%1,"height":%2,"maximized":%3})")
                                         .arg(available.width() + 480)
                                         .arg(available.height() + 120)
                                         .arg(maximized ? "true" : "false")
                                         .toStdString());
    QWidget window;
    window.setMinimumSize(KavroApp::kMinimumWidth, KavroApp::kMinimumHeight);
    window.resize(KavroApp::kDefaultWidth, KavroApp::kDefaultHeight);
    restoreWindowPlacement(window, store);
    const QRect expected(available.topLeft(),
                         QSize(available.width(), std::max(available.height(), KavroApp::kMinimumHeight)));
    EXPECT_EQ(window.geometry(), expected);
    showWithPlacement(window);
    EXPECT_EQ(window.isMaximized(), maximized);
  }
}

// A stored placement is taken when readable, large enough and on a screen,
// fractions rounded half away from zero, and fitted to that screen;
// otherwise the window takes the first window's frame. (The window's
// minimum here is lower than the app's, so that the frames fit the tests'
// screen of 800x600 and come back exactly.)
TEST(WindowPlacement, RestoresAGoodPlacementAndRefusesTheRest) {
  const QSize minimum(KavroApp::kMinimumWidth, 400);
  struct Case {
    const char* stored;
    bool taken;
    QRect frame = QRect(20, 10, 500, 500);
  };
  for (const Case& c : {
           Case{R"({"x":20,"y":10,"width":500,"height":500,"maximized":false})", true},
           Case{R"({"x":100.5,"y":10.4,"width":500.5,"height":499.6})", true, QRect(101, 10, 501, 500)},
           // -21 once rounded, then moved in to the screen's edge.
           Case{R"({"x":-20.5,"y":9.5,"width":500,"height":500})", true, QRect(0, 10, 500, 500)},
           Case{R"({"x":20,"y":10,"width":359.5,"height":500})", true, QRect(20, 10, 360, 500)},
           Case{R"({"x":20,"y":10,"width":359.4,"height":500})", false},  // rounds below the minimum
           Case{"{not json", false},
           Case{R"(["x",1])", false},
           Case{R"({"x":"20","y":10,"width":500,"height":500})", false},
           Case{R"({"x":20,"y":10,"width":200,"height":500})", false},    // narrower than the minimum
           Case{R"({"x":20,"y":10,"width":500,"height":300})", false},    // lower than the minimum
           Case{R"({"x":20,"y":10,"width":99999,"height":500})", false},  // beyond any screen
           Case{R"({"x":5000,"y":10,"width":500,"height":500})", false},  // off every screen
           Case{R"({"x":20,"y":-2000,"width":500,"height":500})", false},
           Case{R"({"x":1e300,"y":10,"width":500,"height":500})", false},
       }) {
    SCOPED_TRACE(c.stored);
    MemoryKeyValueStore store;
    store.write(kWindowPlacementKey, c.stored);
    QWidget window;
    window.setMinimumSize(minimum);
    window.resize(KavroApp::kDefaultWidth, KavroApp::kDefaultHeight);
    restoreWindowPlacement(window, store);
    const QRect first = firstWindowGeometry(QGuiApplication::primaryScreen()->availableGeometry(), QMargins(),
                                            QSize(KavroApp::kDefaultWidth, KavroApp::kDefaultHeight), minimum);
    EXPECT_EQ(window.geometry(), c.taken ? c.frame : first);
  }
  // Nothing stored, or a store that cannot be read: the first window's frame.
  MemoryKeyValueStore failing;
  failing.write(kWindowPlacementKey, R"({"x":20,"y":10,"width":500,"height":700})");
  failing.failReads = true;
  QWidget window;
  window.setMinimumSize(KavroApp::kMinimumWidth, KavroApp::kMinimumHeight);
  window.resize(KavroApp::kDefaultWidth, KavroApp::kDefaultHeight);
  restoreWindowPlacement(window, failing);
  EXPECT_EQ(window.geometry(), firstWindowGeometry(QGuiApplication::primaryScreen()->availableGeometry(), QMargins(),
                                                   QSize(KavroApp::kDefaultWidth, KavroApp::kDefaultHeight),
                                                   window.minimumSize()));
}

}  // namespace
}  // namespace zolv::app_start_test
