#include "sentry_bootstrap.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "config/env.h"
#include "platform/key_value_store.h"

namespace zolv {

namespace {

const char* levelName(SentryLevel level) {
  switch (level) {
    case SentryLevel::debug: return "debug";
    case SentryLevel::info: return "info";
    case SentryLevel::warning: return "warning";
    case SentryLevel::error: return "error";
    case SentryLevel::fatal: return "fatal";
  }
  return "error";
}

std::string text(const QString& value) { return value.toStdString(); }

nlohmann::ordered_json tagsJson(const CrashReporter& reporter, const std::map<QString, QString>& tags) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const auto& [key, value] : tags) json[text(key)] = text(reporter.redact(value));
  return json;
}

}  // namespace

std::optional<SentryDsn> SentryDsn::parse(const QString& dsn) {
  const QUrl url(dsn, QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
    return std::nullopt;
  }
  const QString key = url.userName();
  QString project = url.path();
  if (project.startsWith(u'/')) project.remove(0, 1);
  if (key.isEmpty() || url.host().isEmpty() || project.isEmpty() || project.contains(u'/')) return std::nullopt;
  bool numeric = false;
  project.toLongLong(&numeric);
  if (!numeric) return std::nullopt;
  QUrl endpoint;
  endpoint.setScheme(url.scheme());
  endpoint.setHost(url.host());
  endpoint.setPort(url.port());
  endpoint.setPath(QStringLiteral("/api/") + project + QStringLiteral("/envelope/"));
  return SentryDsn{endpoint, key, project};
}

CrashReporter::CrashReporter(std::optional<SentryDsn> dsn, QObject* parent) : QObject(parent), dsn_(std::move(dsn)) {}

void CrashReporter::addRedaction(const QString& secret) {
  if (!secret.isEmpty()) secrets_.insert(secret);
}

QString CrashReporter::redact(QString value) const {
  for (const QString& secret : secrets_) value.replace(secret, QStringLiteral("[redacted]"));
  return value;
}

void CrashReporter::captureMessage(const QString& message, SentryLevel level, const std::map<QString, QString>& tags) {
  nlohmann::ordered_json event;
  event["level"] = levelName(level);
  event["message"] = {{"formatted", text(redact(message))}};
  event["tags"] = tagsJson(*this, tags);
  send(QByteArray::fromStdString(event.dump()));
}

void CrashReporter::captureException(const QString& type, const QString& value, SentryLevel level,
                                     const std::map<QString, QString>& tags) {
  nlohmann::ordered_json event;
  event["level"] = levelName(level);
  event["exception"] = {{"values", nlohmann::ordered_json::array({{{"type", text(type)}, {"value", text(redact(value))}}})}};
  event["tags"] = tagsJson(*this, tags);
  send(QByteArray::fromStdString(event.dump()));
}

QByteArray CrashReporter::envelope(const QByteArray& eventJson) const {
  nlohmann::ordered_json event = nlohmann::ordered_json::parse(eventJson.toStdString());
  const std::string id = QUuid::createUuid().toString(QUuid::Id128).toStdString();
  event["event_id"] = id;
  event["timestamp"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
  event["platform"] = "native";
  event["release"] = "zolv@" + text(clientVersion());
  // The only personal data sent: where the executable lives.
  event["contexts"] = {{"app", {{"app_name", "Zolv"}, {"executable", text(redact(QCoreApplication::applicationFilePath()))}}}};
  const std::string payload = event.dump();
  nlohmann::ordered_json header{{"event_id", id},
                                {"sent_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()}};
  nlohmann::ordered_json item{{"type", "event"}, {"length", payload.size()}};
  return QByteArray::fromStdString(header.dump() + "\n" + item.dump() + "\n" + payload + "\n");
}

void CrashReporter::keepFatalInOutbox(const QString& type, const QString& value) {
  if (!dsn_ || outbox_.isEmpty()) return;
  nlohmann::ordered_json event;
  event["level"] = "fatal";
  event["exception"] = {{"values", nlohmann::ordered_json::array({{{"type", text(type)}, {"value", text(redact(value))}}})}};
  QDir().mkpath(outbox_);
  QFile file(QDir(outbox_).filePath(QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".envelope")));
  if (file.open(QIODevice::WriteOnly)) file.write(envelope(QByteArray::fromStdString(event.dump())));
}

int CrashReporter::sendOutbox() {
  if (!dsn_ || outbox_.isEmpty()) return 0;
  int count = 0;
  const QDir dir(outbox_);
  for (const QString& name : dir.entryList({QStringLiteral("*.envelope")}, QDir::Files)) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = file.readAll();
    file.close();
    file.remove();
    post(bytes);
    ++count;
  }
  return count;
}

void CrashReporter::send(const QByteArray& eventJson) {
  if (!dsn_) return;
  post(envelope(eventJson));
}

void CrashReporter::post(const QByteArray& envelopeBytes) {
  if (!dsn_) return;
  QNetworkRequest request(dsn_->envelopeUrl);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-sentry-envelope"));
  request.setRawHeader("X-Sentry-Auth", (QStringLiteral("Sentry sentry_version=7, sentry_client=zolv-desktop/") +
                                         clientVersion() + QStringLiteral(", sentry_key=") + dsn_->publicKey)
                                            .toUtf8());
  QNetworkReply* reply = network_.post(request, envelopeBytes);
  connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
  Q_EMIT sent();
}

CrashReporter& crashReporter() {
  static CrashReporter reporter(SentryDsn::parse(QStringLiteral(ZOLV_BUILD_SENTRY_DSN)));
  return reporter;
}

bool deliverReporting(CrashReporter& reporter, const std::function<bool()>& deliver) {
  try {
    return deliver();
  } catch (const std::exception& error) {
    reporter.captureException(QString::fromLatin1(typeid(error).name()), QString::fromUtf8(error.what()));
  } catch (...) {
    reporter.captureException(QStringLiteral("unknown"), QStringLiteral("a non-standard exception"));
  }
  qWarning("crash reports: an exception escaped an event handler; reported, the app goes on");
  return false;
}

bool ReportingApplication::notify(QObject* receiver, QEvent* event) {
  return deliverReporting(crashReporter(), [&] { return QApplication::notify(receiver, event); });
}

namespace {

QtMessageHandler previousHandler = nullptr;

void redactingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const QString clean = crashReporter().redact(message);
  if (type == QtFatalMsg) crashReporter().keepFatalInOutbox(QStringLiteral("qFatal"), clean);
  if (previousHandler != nullptr) previousHandler(type, context, clean);
}

void terminateHandler() {
  QString what = QStringLiteral("std::terminate");
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& error) {
      what = QString::fromUtf8(error.what());
    } catch (...) {
    }
  }
  crashReporter().keepFatalInOutbox(QStringLiteral("terminate"), what);
  std::abort();
}

}  // namespace

void bootstrapSentry() {
  CrashReporter& reporter = crashReporter();
  reporter.setOutbox(QDir(appDataFolder()).filePath(QStringLiteral("crash-outbox")));
  reporter.sendOutbox();
  previousHandler = qInstallMessageHandler(redactingHandler);
  std::set_terminate(terminateHandler);
}

}  // namespace zolv
