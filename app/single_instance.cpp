#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QUrl>
#include <QtDebug>

namespace zolv {

QString singleInstanceName(const QString& dataFolder) {
  QString user = qEnvironmentVariable("USER");
  if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
  const QByteArray key = (user + u'\n' + QDir::cleanPath(dataFolder) + u'\n' + QDir::homePath()).toUtf8();
  return QStringLiteral("zolv-") + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(20));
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

SingleInstanceServer::SingleInstanceServer(const QString& name, LinkSource& links, QObject* parent)
    : QObject(parent), name_(name), links_(links) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstanceServer::accept);
}

bool SingleInstanceServer::listen() {
  // With access options Qt puts the new socket in place of any old one, so
  // whether another instance answers is asked first.
  QLocalSocket probe;
  probe.connectToServer(name_);
  if (probe.waitForConnected(500)) {
    probe.abort();
    return false;
  }
  // A name no one answers on is a socket left by a run that crashed.
  QLocalServer::removeServer(name_);
  return server_.listen(name_);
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
