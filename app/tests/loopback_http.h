#pragma once

// A small HTTP server on 127.0.0.1 (a free port) for tests of the clients
// that POST to outside services: it records each request (head and body)
// and answers every one with `status` and `body`. It stops listening by
// itself after 10 s.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <vector>

namespace zolv {

struct RecordedRequest {
  QByteArray head;
  QByteArray body;
};

class LoopbackHttp : public QObject {
 public:
  explicit LoopbackHttp(QByteArray status = "200 OK", QByteArray body = {})
      : status(std::move(status)), body(std::move(body)) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
    });
    QTimer::singleShot(10000, &server_, [this] { server_.close(); });
  }

  quint16 port() const { return server_.serverPort(); }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

  std::vector<RecordedRequest> requests;
  QByteArray status;
  QByteArray body;

 private:
  void serve(QTcpSocket* socket) {
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      buffer->append(socket->readAll());
      const qsizetype end = buffer->indexOf("\r\n\r\n");
      if (end < 0) return;
      const QByteArray head = buffer->left(end);
      qsizetype length = 0;
      for (const QByteArray& line : head.split('\n')) {
        if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
      }
      if (buffer->size() < end + 4 + length) return;
      requests.push_back({head, buffer->mid(end + 4, length)});
      socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
      socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }

  QTcpServer server_;
};

}  // namespace zolv
