#pragma once

// Our own crash-report client over the public envelope protocol: each report
// is one envelope POSTed to the DSN's "/api/<project>/envelope/" with the
// project's public key in X-Sentry-Auth. Without a DSN nothing leaves the
// machine. Every text of a report passes a redaction list first, fed with
// every token the account code holds, so no secret is ever sent.

#include <QApplication>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace zolv {

struct SentryDsn {
  QUrl envelopeUrl;
  QString publicKey;
  QString projectId;

  // "https://<key>@<host>[:port]/<project>"; none for anything else.
  static std::optional<SentryDsn> parse(const QString& dsn);
};

enum class SentryLevel { debug, info, warning, error, fatal };

class CrashReporter : public QObject {
  Q_OBJECT

 public:
  explicit CrashReporter(std::optional<SentryDsn> dsn, QObject* parent = nullptr);

  // Replaces each listed secret by "[redacted]" in every report (and in the
  // app's log lines, through `redact`). Empty texts are not listed.
  void addRedaction(const QString& secret);
  QString redact(QString text) const;

  void captureMessage(const QString& message, SentryLevel level = SentryLevel::info,
                      const std::map<QString, QString>& tags = {});
  void captureException(const QString& type, const QString& value, SentryLevel level = SentryLevel::error,
                        const std::map<QString, QString>& tags = {});

  // The envelope a report becomes (for the outbox and the tests).
  QByteArray envelope(const QByteArray& eventJson) const;

  // Reports kept for the next start: a fatal end (std::terminate, qFatal)
  // cannot wait for the network, so its envelope goes into `folder` and
  // `sendOutbox` posts (and removes) what an earlier run left there.
  void setOutbox(const QString& folder) { outbox_ = folder; }
  void keepFatalInOutbox(const QString& type, const QString& value);
  int sendOutbox();

 Q_SIGNALS:
  // One per envelope handed to the network (tests wait for it).
  void sent();

 private:
  void send(const QByteArray& eventJson);

  void post(const QByteArray& envelope);

  std::optional<SentryDsn> dsn_;
  QString outbox_;
  std::set<QString> secrets_;
  QNetworkAccessManager network_;
};

// The app's reporter with this build's DSN (ZOLV_SENTRY_DSN), made on first use.
CrashReporter& crashReporter();

// Runs one event delivery; an exception escaping it is reported and the app
// goes on (the delivery counts as not handled).
bool deliverReporting(CrashReporter& reporter, const std::function<bool()>& deliver);

// The app whose event handlers run inside the crash reporter.
class ReportingApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
};

// Starts crash reporting for the run: the outbox in the data folder is sent,
// std::terminate and qFatal leave their report there, and every log line
// passes the redaction list.
void bootstrapSentry();

}  // namespace zolv
