#include "single_instance.h"

#include "platform/stored_files.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>
#include <QUrl>
#include <QtDebug>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace zolv {

namespace {

// What the running app answers once it has taken a handed-over line.
constexpr char kHandOverConfirmation[] = "ok\n";

}  // namespace

QString singleInstanceName(const QString& dataFolder) {
  QString user = qEnvironmentVariable("USER");
  if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
  const QByteArray key = (user + u'\n' + QDir::cleanPath(dataFolder) + u'\n' + QDir::homePath()).toUtf8();
  return QStringLiteral("zolv-") + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(20));
}

QString singleInstanceLockPath(const QString& dataFolder) {
  return QDir(dataFolder).filePath(QStringLiteral("instance.lock"));
}

QString shortEcho(const QString& text, int maxChars) {
  QString echo;
  qsizetype taken = 0;
  for (qsizetype i = 0; i < text.size() && taken < maxChars; ++taken) {
    char32_t code = text.at(i).unicode();
    qsizetype width = 1;
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
      width = 2;
    }
    switch (code) {
      case u'\n': echo += QStringLiteral("\\n"); break;
      case u'\r': echo += QStringLiteral("\\r"); break;
      case u'\t': echo += QStringLiteral("\\t"); break;
      case u'\\': echo += QStringLiteral("\\\\"); break;
      default: {
        const QChar::Category category = QChar::category(code);
        const bool hidden = category == QChar::Other_Control || category == QChar::Other_Format ||
                            category == QChar::Other_Surrogate || category == QChar::Separator_Line ||
                            category == QChar::Separator_Paragraph;
        if (!hidden) {
          echo += text.mid(i, width);
        } else {
          const QString digits = QString::number(static_cast<uint>(code), 16).toUpper();
          echo += code < 0x100 ? QStringLiteral("\\x") + digits.rightJustified(2, u'0')
                               : QStringLiteral("\\u") + digits.rightJustified(4, u'0');
        }
      }
    }
    i += width;
  }
  if (taken >= maxChars && text.size() > 0) {
    // Counted in whole characters, as taken above.
    const qsizetype all = text.toUcs4().size();
    if (all > taken) echo += QStringLiteral("... (%1 characters in all)").arg(all);
  }
  return echo;
}

bool isHandableLink(const QString& link) {
  if (link.isEmpty() || link.toUtf8().size() > kMaxHandedLinkBytes) return false;
  if (link.contains(u'\n') || link.contains(u'\r')) return false;
  const QUrl url(link, QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme();
  return scheme == QLatin1String("playzolv") || scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

std::optional<QString> linkFromArguments(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (isHandableLink(arguments.at(i))) return arguments.at(i);
  }
  return std::nullopt;
}

bool handOffToRunningInstance(const QString& name, const std::optional<QString>& link, int waitMs) {
  const QDeadlineTimer deadline(waitMs);
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 1000)))) return false;
  QByteArray line = link && isHandableLink(*link) ? link->toUtf8() : QByteArray();
  line.append('\n');
  socket.write(line);
  socket.flush();
  // The system takes a connection for a listener that is stopped or hung
  // too: only the running app's answer tells that it took the link.
  while (!socket.canReadLine() && !deadline.hasExpired() && socket.state() == QLocalSocket::ConnectedState) {
    socket.waitForReadyRead(static_cast<int>(qMax<qint64>(deadline.remainingTime(), 1)));
  }
  const bool confirmed = socket.canReadLine() && socket.readLine(16) == kHandOverConfirmation;
  socket.abort();
  return confirmed;
}

bool LockHolder::onAnotherComputer() const {
  const QByteArray ourBoot = QSysInfo::bootUniqueId();
  if (!bootId.isEmpty() && !ourBoot.isEmpty()) return bootId != ourBoot;
  if (!host.isEmpty()) return host != QSysInfo::machineHostName();
  return false;
}

QByteArray lockFileContents() {
  const QString program = QCoreApplication::instance() != nullptr
                              ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                              : QStringLiteral("zolv");
  return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + program.toUtf8() + '\n' +
         QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
         QSysInfo::bootUniqueId() + '\n';
}

LockHolder readLockHolder(const QByteArray& contents) {
  LockHolder holder;
  const QList<QByteArray> lines = contents.left(4096).split('\n');
  bool ok = false;
  const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
  // The rest is believed only of a file whose first line is a process id:
  // anything else is a file that was never written whole.
  if (!ok || pid <= 0) return holder;
  holder.pid = pid;
  holder.host = QString::fromUtf8(lines.value(2).trimmed());
  holder.bootId = lines.value(4).trimmed();
  return holder;
}

InstanceLock::InstanceLock(QString path) : path_(std::move(path)) {}

InstanceLock::~InstanceLock() { release(); }

void InstanceLock::noteFailure(const QString& cause) {
  // Every claim tries again; only a new cause is said.
  if (cause == failure_) return;
  failure_ = cause;
  qWarning("single instance: cannot take the data folder's lock %s (%s); a start at the same moment may not be "
           "noticed",
           qUtf8Printable(path_), qUtf8Printable(cause));
}

#ifdef Q_OS_UNIX

namespace {

// "process 12 on "host"", for the log; the file's words are echoed escaped,
// since anyone may have written them.
QString describeHolder(const LockHolder& holder) {
  if (holder.pid <= 0) return QStringLiteral("an unreadable note");
  QString text = QStringLiteral("process %1").arg(holder.pid);
  if (!holder.host.isEmpty()) text += QStringLiteral(" on \"%1\"").arg(shortEcho(holder.host, 64));
  return text;
}

// Who the lock file open at `fd` names; a note over 4 KiB is none of ours.
LockHolder holderIn(int fd) {
  const std::optional<StoredFileRead> note = readOpenStoredFile(fd, 4096);
  return readLockHolder(note ? note->bytes : QByteArray());
}

}  // namespace

InstanceLock::Take InstanceLock::tryTake() {
  if (fd_ >= 0) return Take::taken;
  // A few turns: a holder may let the file go (and remove it) between this
  // start opening it and locking it.
  for (int turn = 0; turn < 5; ++turn) {
    const FileLockTry attempt = tryLockFile(path_, LockOpen::create);
    switch (attempt.outcome) {
      case FileLockTry::Outcome::gone:
        continue;
      case FileLockTry::Outcome::failed:
        noteFailure(attempt.notAFile ? QStringLiteral("it is not a plain file")
                                     : QString::fromLocal8Bit(std::strerror(attempt.error)));
        return Take::failed;
      case FileLockTry::Outcome::held:
        holder_ = holderIn(attempt.fd);
        ::close(attempt.fd);
        return Take::held;
      case FileLockTry::Outcome::locked:
        break;
    }
    const int fd = attempt.fd;
    const bool created = attempt.created;
    if (!created) {
      // No live process holds it: an earlier run ended without letting go
      // (killed, a power loss, another computer sharing the folder).
      qInfo("single instance: took over the lock an earlier run left in the data folder (%s)",
            qUtf8Printable(describeHolder(holderIn(fd))));
    }
    const QByteArray note = lockFileContents();
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, note.constData(), static_cast<size_t>(note.size()), 0) != static_cast<ssize_t>(note.size())) {
      // The lock stands without its note; a later start only cannot name it.
      qWarning("single instance: the data folder's lock could not be written: %s", std::strerror(errno));
    }
    fd_ = fd;
    holder_ = {};
    failure_.clear();
    return Take::taken;
  }
  holder_ = {};
  return Take::held;
}

bool InstanceLock::isTaken() const { return fd_ >= 0; }

void InstanceLock::release() {
  if (fd_ < 0) return;
  // Removed while still locked, and only when it is still this file: a
  // start that opened it meanwhile finds it gone once it locks it, and
  // opens the path again.
  const QByteArray file = QFile::encodeName(path_);
  struct stat opened = {};
  struct stat named = {};
  if (::fstat(fd_, &opened) == 0 && ::lstat(file.constData(), &named) == 0 && named.st_dev == opened.st_dev &&
      named.st_ino == opened.st_ino) {
    ::unlink(file.constData());
  }
  ::close(fd_);
  fd_ = -1;
}

#else

InstanceLock::Take InstanceLock::tryTake() {
  if (!fallback_) {
    fallback_ = std::make_unique<QLockFile>(path_);
    // Held for the whole run: only a holder that is gone makes it stale,
    // never its age.
    fallback_->setStaleLockTime(0);
  }
  if (fallback_->isLocked()) return Take::taken;
  if (fallback_->tryLock(0)) {
    failure_.clear();
    return Take::taken;
  }
  if (fallback_->error() != QLockFile::LockFailedError) {
    noteFailure(fallback_->error() == QLockFile::PermissionError ? QStringLiteral("no rights to make it")
                                                                 : QStringLiteral("it cannot be made"));
    return Take::failed;
  }
  holder_ = {};
  qint64 pid = 0;
  QString host;
  QString program;
  if (fallback_->getLockInfo(&pid, &host, &program)) {
    holder_.pid = pid;
    holder_.host = host;
  }
  return Take::held;
}

bool InstanceLock::isTaken() const { return fallback_ && fallback_->isLocked(); }

void InstanceLock::release() {
  if (fallback_) fallback_->unlock();
}

#endif

SingleInstanceServer::SingleInstanceServer(const QString& name, LinkSource& links, const QString& lockPath,
                                           QObject* parent, std::unique_ptr<InstanceLock> taken)
    : QObject(parent), name_(name), links_(links), lock_(std::move(taken)) {
  if (!lock_ && !lockPath.isEmpty()) lock_ = std::make_unique<InstanceLock>(lockPath);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstanceServer::accept);
}

SingleInstanceServer::~SingleInstanceServer() {
  // The socket goes before the lock: a start that takes the lock next finds
  // no one answering on the name.
  server_.close();
  lock_.reset();
}

SingleInstanceServer::Claim SingleInstanceServer::claim() {
  if (server_.isListening()) return Claim::first;
  bool locked = false;
  if (lock_) {
    switch (lock_->tryTake()) {
      case InstanceLock::Take::taken:
        locked = true;
        break;
      case InstanceLock::Take::held:
        return lock_->holder().onAnotherComputer() ? Claim::elsewhere : Claim::another;
      case InstanceLock::Take::failed:
        // Said by the lock; listening alone decides.
        break;
    }
  }
  // With access options Qt puts the new socket in place of any old one, so
  // whether another instance answers is asked first.
  QLocalSocket probe;
  probe.connectToServer(name_);
  if (probe.waitForConnected(500)) {
    probe.abort();
    if (locked) lock_->release();
    return Claim::another;
  }
  // A name no one answers on is a socket left by a run that crashed.
  QLocalServer::removeServer(name_);
  if (!server_.listen(name_)) {
    // This start stays the first (it holds the lock); only links of later
    // starts cannot reach it.
    qWarning("single instance: cannot listen; links from later starts will not arrive");
  }
  return locked || !lock_ ? Claim::first : Claim::unlockable;
}

bool SingleInstanceServer::listen() {
  const Claim claimed = claim();
  return (claimed == Claim::first || claimed == Claim::unlockable) && server_.isListening();
}

std::unique_ptr<InstanceLock> SingleInstanceServer::giveUpLock() {
  server_.close();
  return std::move(lock_);
}

LockHolder SingleInstanceServer::holder() const { return lock_ ? lock_->holder() : LockHolder{}; }

StartRole startAsFirstOrHandOff(SingleInstanceServer& server, const QString& name, const std::optional<QString>& link,
                                int waitMs) {
  const QDeadlineTimer deadline(waitMs);
  QDeadlineTimer elsewhereSettled;
  bool elsewhereSeen = false;
  bool said = false;
  while (true) {
    // A holder that is starting answers once its event loop runs: the
    // handover waits for that answer up to the start's own limit.
    if (handOffToRunningInstance(name, link, static_cast<int>(qMax<qint64>(deadline.remainingTime(), 250)))) {
      return StartRole::handedOff;
    }
    switch (server.claim()) {
      case SingleInstanceServer::Claim::first:
      case SingleInstanceServer::Claim::unlockable:
        return StartRole::first;
      case SingleInstanceServer::Claim::elsewhere:
        if (!elsewhereSeen) {
          elsewhereSeen = true;
          elsewhereSettled.setRemainingTime(kElsewhereSettleMs);
        } else if (elsewhereSettled.hasExpired()) {
          return StartRole::elsewhere;
        }
        break;
      case SingleInstanceServer::Claim::another:
        elsewhereSeen = false;
        break;
    }
    // The lock's holder is between taking it and listening: ask again soon.
    if (!said) {
      qInfo("single instance: another start holds the data folder; waiting for it to answer");
      said = true;
    }
    if (deadline.hasExpired()) return elsewhereSeen ? StartRole::elsewhere : StartRole::unanswered;
    QThread::msleep(50);
  }
}

QString startRefusal(StartRole role, const LockHolder& holder) {
  const QString process = holder.pid > 0 ? QStringLiteral(" (process %1)").arg(holder.pid) : QString();
  switch (role) {
    case StartRole::first:
    case StartRole::handedOff:
      return {};
    case StartRole::unanswered:
      return QStringLiteral("Zolv is already running with this data folder%1 but does not answer; wait for it or end "
                            "that process, then start again.")
          .arg(process);
    case StartRole::elsewhere: {
      const QString computer = holder.host.isEmpty()
                                   ? QStringLiteral("another computer")
                                   : QStringLiteral("the computer \"%1\"").arg(shortEcho(holder.host, 64));
      return QStringLiteral("Zolv is already running with this data folder on %1%2; close it there, then start again.")
          .arg(computer, process);
    }
  }
  return {};
}

void SingleInstanceServer::accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const auto readLink = [this, socket] {
      if (!socket->canReadLine()) {
        // Without a line end within the limit the peer is not one of ours.
        if (socket->bytesAvailable() > kMaxHandedLinkBytes + 1) {
          qWarning("single instance: an over-long handover was dropped");
          socket->abort();
        }
        return;
      }
      const QString link = QString::fromUtf8(socket->readLine(kMaxHandedLinkBytes + 2)).trimmed();
      // Taken: the later start may leave (it waits for this answer).
      socket->write(kHandOverConfirmation);
      socket->disconnectFromServer();
      Q_EMIT activationRequested();
      if (link.isEmpty()) return;
      if (!isHandableLink(link)) {
        qWarning("single instance: a handed-over link was not a playzolv or web link; ignored");
        return;
      }
      links_.deliver(link);
    };
    connect(socket, &QLocalSocket::readyRead, this, readLink);
    if (socket->bytesAvailable() > 0) readLink();
  }
}

}  // namespace zolv
