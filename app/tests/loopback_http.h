#pragma once

// A small HTTP server on 127.0.0.1 (a free port) for tests of the clients
// that POST to outside services: it records each request (head and body)
// and answers every one with `status` and `body`. It listens for as long as
// the test keeps it: a timer of its own would end a slow test's wait on a
// busy machine (a report that took long to make met a closed port).

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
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
  }

  quint16 port() const { return server_.serverPort(); }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

  std::vector<RecordedRequest> requests;
  QByteArray status;
  QByteArray body;

 private:
  // What one connection has sent so far: the head is looked for only in
  // what came since the last look, so a large body is read in linear time.
  struct Reading {
    QByteArray bytes;
    qsizetype headEnd = -1;
    qsizetype length = 0;
  };

  void serve(QTcpSocket* socket) {
    auto reading = std::make_shared<Reading>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, reading] {
      const qsizetype before = reading->bytes.size();
      reading->bytes.append(socket->readAll());
      if (reading->headEnd < 0) {
        reading->headEnd = reading->bytes.indexOf("\r\n\r\n", std::max<qsizetype>(0, before - 3));
        if (reading->headEnd < 0) return;
        for (const QByteArray& line : reading->bytes.left(reading->headEnd).split('\n')) {
          if (line.toLower().startsWith("content-length:")) reading->length = line.mid(15).trimmed().toLongLong();
        }
      }
      const qsizetype end = reading->headEnd;
      if (reading->bytes.size() < end + 4 + reading->length) return;
      requests.push_back({reading->bytes.left(end), reading->bytes.mid(end + 4, reading->length)});
      socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
      socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }

  QTcpServer server_;
};

}  // namespace zolv
