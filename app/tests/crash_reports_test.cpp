// Crash reports against a loopback HTTP server the test starts (127.0.0.1,
// closes itself after 10 s).

#include <gtest/gtest.h>

#include "event_loop_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <vector>

#include "sentry_bootstrap.h"

namespace zolv {
namespace {

struct Request {
  QByteArray head;
  QByteArray body;
};

class LoopbackHttp : public QObject {
 public:
  LoopbackHttp() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto* buffer = new QByteArray;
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
          socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
          socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
          delete buffer;
          socket->deleteLater();
        });
      }
    });
    QTimer::singleShot(10000, &server_, [this] { server_.close(); });
  }
  quint16 port() const { return server_.serverPort(); }
  std::vector<Request> requests;

 private:
  QTcpServer server_;
};

const QString kKey = QStringLiteral("0123456789abcdef0123456789abcdef");

TEST(CrashReports, DsnReading) {
  const auto dsn = SentryDsn::parse("https://" + kKey + "@o1.ingest.example/42");
  ASSERT_TRUE(dsn);
  EXPECT_EQ(dsn->publicKey, kKey);
  EXPECT_EQ(dsn->envelopeUrl.toString(), "https://o1.ingest.example/api/42/envelope/");
  EXPECT_FALSE(SentryDsn::parse(""));
  EXPECT_FALSE(SentryDsn::parse("https://o1.ingest.example/42"));
  EXPECT_FALSE(SentryDsn::parse("https://k@h/notanumber"));
  EXPECT_FALSE(SentryDsn::parse("ftp://k@h/1"));
}

TEST(CrashReports, OneEnvelopePerReportWithTheKeyAndNoSecret) {
  LoopbackHttp http;
  CrashReporter reporter(SentryDsn::parse(QStringLiteral("http://%1@127.0.0.1:%2/7").arg(kKey).arg(http.port())));
  const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.secret-access-token");
  reporter.addRedaction(token);
  reporter.captureMessage("fatal: voice join failed with " + token, SentryLevel::fatal, {{"area", "voice"}});
  reporter.captureException("std::runtime_error", "bad state", SentryLevel::error, {{"token", token}});
  spinUntil([&] { return http.requests.size() >= 2; });
  ASSERT_EQ(http.requests.size(), 2u);
  for (const Request& request : http.requests) {
    EXPECT_TRUE(request.head.startsWith("POST /api/7/envelope/ HTTP/1.1"));
    EXPECT_TRUE(request.head.contains("sentry_key=" + kKey.toUtf8()));
    EXPECT_FALSE(request.body.contains(token.toUtf8()));
    const QList<QByteArray> lines = request.body.split('\n');
    ASSERT_GE(lines.size(), 3);
    const auto item = nlohmann::json::parse(lines[1].toStdString());
    EXPECT_EQ(item["type"], "event");
    EXPECT_EQ(item["length"].get<qsizetype>(), lines[2].size());
  }
  const auto first = nlohmann::json::parse(http.requests[0].body.split('\n')[2].toStdString());
  EXPECT_EQ(first["level"], "fatal");
  EXPECT_EQ(first["message"]["formatted"], "fatal: voice join failed with [redacted]");
  EXPECT_EQ(first["tags"]["area"], "voice");
  EXPECT_EQ(reporter.redact("Bearer " + token), "Bearer [redacted]");
}

TEST(CrashReports, WithoutADsnNothingLeaves) {
  LoopbackHttp http;
  CrashReporter reporter(std::nullopt);
  int sent = 0;
  QObject::connect(&reporter, &CrashReporter::sent, [&] { ++sent; });
  reporter.captureMessage("nothing leaves");
  QCoreApplication::processEvents();
  EXPECT_EQ(sent, 0);
  EXPECT_TRUE(http.requests.empty());
}

TEST(CrashReports, AnExceptionInAHandlerIsReportedAndTheAppGoesOn) {
  LoopbackHttp http;
  CrashReporter reporter(SentryDsn::parse(QStringLiteral("http://%1@127.0.0.1:%2/7").arg(kKey).arg(http.port())));
  EXPECT_FALSE(deliverReporting(reporter, []() -> bool { throw std::runtime_error("slot broke"); }));
  EXPECT_TRUE(deliverReporting(reporter, [] { return true; }));
  spinUntil([&] { return !http.requests.empty(); });
  ASSERT_EQ(http.requests.size(), 1u);
  EXPECT_TRUE(http.requests[0].body.contains("slot broke"));
}

TEST(CrashReports, AFatalEndLeavesAnOutboxTheNextStartSends) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  LoopbackHttp http;
  const auto dsn = SentryDsn::parse(QStringLiteral("http://%1@127.0.0.1:%2/7").arg(kKey).arg(http.port()));
  {
    CrashReporter dying(dsn);
    dying.setOutbox(dir.path());
    dying.keepFatalInOutbox("qFatal", "fatal: the table state is \"broken\" — line 1\nline 2");
  }
  EXPECT_TRUE(http.requests.empty());
  CrashReporter next(dsn);
  next.setOutbox(dir.path());
  EXPECT_EQ(next.sendOutbox(), 1);
  spinUntil([&] { return !http.requests.empty(); });
  ASSERT_EQ(http.requests.size(), 1u);
  const auto event = nlohmann::json::parse(http.requests[0].body.split('\n')[2].toStdString());
  EXPECT_EQ(event["exception"]["values"][0]["value"], "fatal: the table state is \"broken\" — line 1\nline 2");
  EXPECT_EQ(next.sendOutbox(), 0);
}

}  // namespace
}  // namespace zolv
