#pragma once

// Our own crash-report client over the public envelope protocol: each report
// is one envelope POSTed to the DSN's "/api/<project>/envelope/" with the
// project's public key in X-Sentry-Auth. Without a DSN nothing leaves the
// machine. Every text of a report passes a redaction list first, fed with
// every token the account code holds, so no secret is ever sent.

#include <QApplication>
#include <QFuture>
#include <QNetworkReply>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "platform/crash_reports.h"

namespace zolv {

struct SentryDsn {
  QUrl envelopeUrl;
  QString publicKey;
  QString projectId;

  // "https://<key>@<host>[:port]/<project>"; none for anything else.
  static std::optional<SentryDsn> parse(const QString& dsn);
};

using SentryLevel = CrashReportLevel;

// What the player writes in the feedback form. Only the message is required;
// name and e-mail are what the player chose to give.
struct UserFeedback {
  QString message;
  QString name;
  QString email;
};

// Why feedback did not go out; the text is shown to the player as it is.
class FeedbackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CrashReporter : public QObject, public CrashReportSink {
  Q_OBJECT

 public:
  explicit CrashReporter(std::optional<SentryDsn> dsn, QObject* parent = nullptr);

  // Shorter texts are never listed as secrets.
  static constexpr qsizetype kMinRedactedChars = 8;

  // Replaces each listed secret by "[redacted]" in every report (and in the
  // app's log lines, through `redact`). Texts shorter than kMinRedactedChars
  // are not listed: they would blank out ordinary words everywhere.
  void addRedaction(const QString& secret);
  QString redact(QString text) const;

  void captureMessage(const QString& message, SentryLevel level = SentryLevel::info,
                      const std::map<QString, QString>& tags = {}) override;
  void captureException(const QString& type, const QString& value, SentryLevel level = SentryLevel::error,
                        const std::map<QString, QString>& tags = {});

  // Something the player did just before a report (a tapped control's
  // label, a page shown); the last kBreadcrumbLimit go with every report.
  static constexpr int kBreadcrumbLimit = 30;
  void addBreadcrumb(const QString& category, const QString& message);

  // Sends the player's feedback as one "feedback" envelope. The future
  // finishes when the service took it and fails with a FeedbackError
  // otherwise: no DSN in this build, an empty message, a network failure
  // or a refusal.
  static constexpr int kFeedbackTimeoutMs = 15000;
  // What the player reads where this build has no crash-report address.
  static constexpr const char* kFeedbackUnavailable = "Feedback can't be sent from this build.";
  bool canSendFeedback() const { return dsn_.has_value(); }
  QFuture<void> sendFeedback(const UserFeedback& feedback);

  // The envelope a report becomes (for the outbox and the tests); `itemType`
  // is the envelope item's type ("event" or "feedback"). It is never over
  // kMaxOutboxEnvelopeBytes: the longest texts of the report (a long cause)
  // are cut, with " [cut]" where they end.
  QByteArray envelope(nlohmann::ordered_json event, const char* itemType = "event") const;

  // Reports kept for the next start: a fatal end (std::terminate, qFatal)
  // cannot wait for the network, so its envelope goes into `folder` and
  // `sendOutbox` posts (and removes) what an earlier run left there: the
  // newest kMaxOutboxSendsPerStart envelopes, the rest waiting for later
  // starts (a run leaves at most one). Only regular files of this app are
  // sent: a link (symbolic, or a file with another name), a FIFO, a device
  // or an envelope over kMaxOutboxEnvelopeBytes is removed unread.
  static constexpr qint64 kMaxOutboxEnvelopeBytes = 1024 * 1024;
  static constexpr int kMaxOutboxSendsPerStart = 20;
  void setOutbox(const QString& folder) { outbox_ = folder; }
  void keepFatalInOutbox(const QString& type, const QString& value);
  int sendOutbox();

 Q_SIGNALS:
  // One per envelope handed to the network (tests wait for it).
  void sent();

 private:
  void send(nlohmann::ordered_json event);
  nlohmann::ordered_json exceptionEvent(const QString& type, const QString& value, SentryLevel level) const;

  QNetworkReply* post(const QByteArray& envelope);

  struct Breadcrumb {
    QString timestamp;
    QString category;
    QString message;
  };

  std::optional<SentryDsn> dsn_;
  QString outbox_;
  std::set<QString> secrets_;
  std::deque<Breadcrumb> breadcrumbs_;
  QNetworkAccessManager network_;
};

// The app's reporter with this build's DSN (ZOLV_SENTRY_DSN), made on first use.
CrashReporter& crashReporter();

// The feedback form's submission through the app's reporter.
QFuture<void> sendFeedback(const UserFeedback& feedback);

// Where the account code hands every token it holds (BackendSetup::addSecret):
// each is then replaced in every report and log line.
std::function<void(const QString&)> secretRedactor();

// Runs one event delivery; an exception escaping it is reported and the app
// goes on (the delivery counts as not handled).
bool deliverReporting(CrashReporter& reporter, const std::function<bool()>& deliver);

// The app whose event handlers run inside the crash reporter.
class ReportingApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
};

// From now on every log line passes `reporter`'s redaction list, and
// std::terminate and qFatal leave their report in its outbox.
void installReportingHandlers(CrashReporter& reporter);

// An error that ends the app: one line on standard error, "Zolv stopped: "
// and its cause (redacted), and a fatal report kept in the outbox; returns
// the exit status 1. std::terminate says the same line and exits with 1.
int stopOnError(const QString& cause);

// Starts crash reporting for the run: the app's reporter takes the explicit
// reports (`captureCrashMessage`), the outbox in the data folder is sent,
// std::terminate and qFatal leave their report there, and every log line
// passes the redaction list.
void bootstrapSentry();

}  // namespace zolv
