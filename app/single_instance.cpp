#include "single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>
#include <QUrl>
#include <QtDebug>

namespace zolv {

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

bool handOffToRunningInstance(const QString& name, const std::optional<QString>& link) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(1000)) return false;
  QByteArray line = link && isHandableLink(*link) ? link->toUtf8() : QByteArray();
  line.append('\n');
  socket.write(line);
  socket.flush();
  socket.waitForBytesWritten(1000);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(1000);
  return true;
}

SingleInstanceServer::SingleInstanceServer(const QString& name, LinkSource& links, const QString& lockPath,
                                           QObject* parent)
    : QObject(parent), name_(name), links_(links) {
  if (!lockPath.isEmpty()) {
    lock_ = std::make_unique<QLockFile>(lockPath);
    // The lock is held for the whole run: only a holder that is gone makes
    // it stale, never its age.
    lock_->setStaleLockTime(0);
  }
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
    locked = lock_->isLocked() || lock_->tryLock(0);
    if (!locked && lock_->error() == QLockFile::LockFailedError) return Claim::another;
    if (!locked) {
      qWarning("single instance: the data folder's lock cannot be made; a start at the same moment may not be "
               "noticed");
    }
  }
  // With access options Qt puts the new socket in place of any old one, so
  // whether another instance answers is asked first.
  QLocalSocket probe;
  probe.connectToServer(name_);
  if (probe.waitForConnected(500)) {
    probe.abort();
    if (locked) lock_->unlock();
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

bool SingleInstanceServer::listen() { return claim() != Claim::another && server_.isListening(); }

StartRole startAsFirstOrHandOff(SingleInstanceServer& server, const QString& name, const std::optional<QString>& link,
                                int waitMs) {
  const QDeadlineTimer deadline(waitMs);
  bool said = false;
  while (true) {
    if (handOffToRunningInstance(name, link)) return StartRole::handedOff;
    if (server.claim() != SingleInstanceServer::Claim::another) return StartRole::first;
    // The lock's holder is between taking it and listening: ask again soon.
    if (!said) {
      qInfo("single instance: another start holds the data folder; waiting for it to answer");
      said = true;
    }
    if (deadline.hasExpired()) return StartRole::unanswered;
    QThread::msleep(50);
  }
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
