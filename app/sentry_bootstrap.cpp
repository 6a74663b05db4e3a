#include "sentry_bootstrap.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QTimer>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>
#include <utility>

#include "config/env.h"
#include "platform/key_value_store.h"
#include "platform/stored_files.h"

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

// Calls `visit` with every text (string value) in `json`.
template <typename Visit>
void forEachText(nlohmann::ordered_json& json, const Visit& visit) {
  if (json.is_string()) {
    visit(json.get_ref<std::string&>());
  } else if (json.is_structured()) {
    for (nlohmann::ordered_json& child : json) forEachText(child, visit);
  }
}

// The longest text anywhere in `json`, or null when it holds none.
std::string* longestText(nlohmann::ordered_json& json) {
  std::string* longest = nullptr;
  forEachText(json, [&longest](std::string& value) {
    if (longest == nullptr || value.size() > longest->size()) longest = &value;
  });
  return longest;
}

// What stands where a text was cut to fit the report.
const std::string kCutMark = " [cut]";

// The bytes one byte of a text takes in the written JSON.
std::size_t writtenBytes(unsigned char c) {
  if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') return 2;
  return c < 0x20 ? 6 : 1;  // other control bytes take a six-byte escape; UTF-8 is written as it is
}

// The bytes `value` takes in the written JSON (its quotes left out).
std::size_t writtenSize(const std::string& value) {
  std::size_t written = 0;
  for (const char c : value) written += writtenBytes(static_cast<unsigned char>(c));
  return written;
}

// Cuts `value` so that, written, it takes at least `excess` bytes less (the
// mark included), at the end of a character.
void cutText(std::string& value, std::size_t excess) {
  const std::size_t written = writtenSize(value);
  const std::size_t room = written > excess + kCutMark.size() ? written - excess - kCutMark.size() : 0;
  std::size_t keep = 0;
  for (std::size_t used = 0; keep < value.size(); ++keep) {
    used += writtenBytes(static_cast<unsigned char>(value[keep]));
    if (used > room) break;
  }
  while (keep > 0 && keep < value.size() && (static_cast<unsigned char>(value[keep]) & 0xC0) == 0x80) --keep;
  value.resize(keep);
  value += kCutMark;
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
  // A text this short is no secret, and replacing it would blank out ordinary
  // words of every report and log line.
  if (secret.size() < kMinRedactedChars) return;
  secrets_.insert(secret);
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
  send(std::move(event));
}

nlohmann::ordered_json CrashReporter::exceptionEvent(const QString& type, const QString& value,
                                                 SentryLevel level) const {
  nlohmann::ordered_json event;
  event["level"] = levelName(level);
  nlohmann::ordered_json exception{{"type", text(type)}, {"value", text(redact(value))}};
  event["exception"] = {{"values", nlohmann::ordered_json::array({exception})}};
  return event;
}

void CrashReporter::captureException(const QString& type, const QString& value, SentryLevel level,
                                     const std::map<QString, QString>& tags) {
  nlohmann::ordered_json event = exceptionEvent(type, value, level);
  event["tags"] = tagsJson(*this, tags);
  send(std::move(event));
}

void CrashReporter::addBreadcrumb(const QString& category, const QString& message) {
  breadcrumbs_.push_back({QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), category, message});
  while (breadcrumbs_.size() > static_cast<std::size_t>(kBreadcrumbLimit)) breadcrumbs_.pop_front();
}

QByteArray CrashReporter::envelope(nlohmann::ordered_json event, const char* itemType) const {
  const std::string id = QUuid::createUuid().toString(QUuid::Id128).toStdString();
  event["event_id"] = id;
  event["timestamp"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
  event["platform"] = "native";
  event["release"] = "zolv@" + text(clientVersion());
  // The only personal data sent unasked: where the executable lives, and
  // the labels of the controls tapped just before.
  event["contexts"]["app"] = {{"app_name", "Zolv"},
                              {"executable", text(redact(QCoreApplication::applicationFilePath()))}};
  if (!breadcrumbs_.empty()) {
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (const Breadcrumb& crumb : breadcrumbs_) {
      values.push_back({{"timestamp", text(crumb.timestamp)},
                        {"category", text(crumb.category)},
                        {"message", text(redact(crumb.message))}});
    }
    event["breadcrumbs"] = {{"values", values}};
  }
  const nlohmann::ordered_json header{{"event_id", id},
                                      {"sent_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()}};
  const auto wrapped = [&header, itemType](const std::string& payload) {
    const nlohmann::ordered_json item{{"type", itemType}, {"length", payload.size()}};
    return QByteArray::fromStdString(header.dump() + "\n" + item.dump() + "\n" + payload + "\n");
  };
  // A report never outgrows what the outbox of the next start reads (and
  // what the service takes): the longest text (a long cause, as a rule) is
  // cut at a character's end and marked, until the envelope fits (one cut
  // does it unless the longest text is shorter than the excess). A text that
  // alone is over the bound is cut to it before anything is written, so a
  // huge cause is not escaped and written whole only to be cut.
  constexpr auto bound = static_cast<std::size_t>(kMaxOutboxEnvelopeBytes);
  forEachText(event, [](std::string& value) {
    if (value.size() <= bound / 6) return;  // even all escaped, it fits
    const std::size_t written = writtenSize(value);
    if (written > bound) cutText(value, written - bound);
  });
  QByteArray out = wrapped(event.dump());
  for (int cuts = 0; out.size() > kMaxOutboxEnvelopeBytes && cuts < 64; ++cuts) {
    std::string* longest = longestText(event);
    if (longest == nullptr || longest->size() <= kCutMark.size()) break;
    cutText(*longest, static_cast<std::size_t>(out.size() - kMaxOutboxEnvelopeBytes));
    out = wrapped(event.dump());
  }
  return out;
}

QFuture<void> CrashReporter::sendFeedback(const UserFeedback& feedback) {
  auto promise = std::make_shared<QPromise<void>>();
  QFuture<void> future = promise->future();
  promise->start();
  const auto fail = [promise](const QString& message) {
    promise->setException(std::make_exception_ptr(FeedbackError(message.toStdString())));
    promise->finish();
  };
  const QString message = feedback.message.trimmed();
  std::optional<QString> refused;
  if (!dsn_) {
    refused = QString::fromUtf8(kFeedbackUnavailable);
  } else if (message.isEmpty()) {
    refused = QStringLiteral("Please write your feedback first.");
  }
  if (refused) {
    // Delivered through the event loop, as a network answer would be.
    QTimer::singleShot(0, this, [fail, text = *refused] { fail(text); });
    return future;
  }
  nlohmann::ordered_json details{{"message", text(redact(message))}, {"source", "settings"}};
  if (!feedback.name.trimmed().isEmpty()) details["name"] = text(redact(feedback.name.trimmed()));
  if (!feedback.email.trimmed().isEmpty()) details["contact_email"] = text(redact(feedback.email.trimmed()));
  nlohmann::ordered_json event;
  event["type"] = "feedback";
  event["level"] = "info";
  event["contexts"] = {{"feedback", details}};
  QNetworkReply* reply = post(envelope(std::move(event), "feedback"));
  connect(reply, &QNetworkReply::finished, this, [reply, promise, fail] {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 200 && status < 300) {
      promise->finish();
    } else if (status == 0) {
      qWarning("crash reports: feedback not sent (%s)", qUtf8Printable(reply->errorString()));
      fail(QStringLiteral("Feedback could not be sent. Check your connection and try again."));
    } else {
      fail(QStringLiteral("Feedback could not be sent (%1).").arg(status));
    }
  });
  return future;
}

void CrashReporter::keepFatalInOutbox(const QString& type, const QString& value) {
  if (!dsn_ || outbox_.isEmpty()) return;
  nlohmann::ordered_json event = exceptionEvent(type, value, SentryLevel::fatal);
  // This runs inside a fatal handler, where logging would re-enter it: an
  // outbox folder that is a link is simply not written through. A new file
  // (never an existing name) takes the envelope.
  if (storedFileThroughLink(outbox_, {})) return;
  QDir().mkpath(outbox_);
  // What the outbox would remove unread is not written (the envelope cuts
  // its longest texts to fit, so this holds for any cause).
  const QByteArray bytes = envelope(std::move(event));
  if (bytes.size() > kMaxOutboxEnvelopeBytes) return;
  QFile file(QDir(outbox_).filePath(QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".envelope")));
  if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) file.write(bytes);
}

int CrashReporter::sendOutbox() {
  if (!dsn_ || outbox_.isEmpty()) return 0;
  // Only what this app wrote is sent: a linked outbox folder or a linked
  // envelope would post some other file's bytes to the report address. The
  // links go unread (their targets untouched).
  if (!removeStoredFileLinks(outbox_, {}, QStringLiteral("crash reports"))) return 0;
  if (storedFileKind(outbox_) != StoredFileKind::folder) return 0;
  const QDir dir(outbox_);
  // Newest first: the report of the last run's end goes out before older
  // ones; those over the count wait for later starts.
  const QStringList names =
      dir.entryList({QStringLiteral("*.envelope")}, QDir::Files | QDir::System | QDir::Hidden, QDir::Time);
  int count = 0;
  int removed = 0;
  for (const QString& name : names) {
    if (count >= kMaxOutboxSendsPerStart) break;
    const QString path = dir.filePath(name);
    // A link, a FIFO (whose open would wait for a writer for good), a
    // device, a file with another name elsewhere (a hard link to some other
    // file) or one larger than any report is not of this app: it goes
    // unread.
    const StoredFileKind kind = storedFileKind(path);
    if (kind == StoredFileKind::folder || kind == StoredFileKind::missing) continue;
    std::optional<StoredFileRead> read;
    if (kind == StoredFileKind::regular) read = readStoredFile(path, kMaxOutboxEnvelopeBytes, OtherNames::notRead);
    if (!read || read->otherNames || read->tooLarge) {
      if (QFile::remove(path)) ++removed;
      continue;
    }
    QFile::remove(path);
    post(read->bytes);
    ++count;
  }
  if (removed > 0) {
    qWarning("crash reports: %d file(s) in the outbox were not reports of this app (a link, not a regular file, "
             "or over %lld bytes); removed unread",
             removed, static_cast<long long>(kMaxOutboxEnvelopeBytes));
  }
  return count;
}

void CrashReporter::send(nlohmann::ordered_json event) {
  if (!dsn_) return;
  post(envelope(std::move(event)));
}

QNetworkReply* CrashReporter::post(const QByteArray& envelopeBytes) {
  QNetworkRequest request(dsn_->envelopeUrl);
  request.setTransferTimeout(kFeedbackTimeoutMs);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-sentry-envelope"));
  request.setRawHeader("X-Sentry-Auth", (QStringLiteral("Sentry sentry_version=7, sentry_client=zolv-desktop/") +
                                         clientVersion() + QStringLiteral(", sentry_key=") + dsn_->publicKey)
                                            .toUtf8());
  QNetworkReply* reply = network_.post(request, envelopeBytes);
  connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
  Q_EMIT sent();
  return reply;
}

CrashReporter& crashReporter() {
  static CrashReporter reporter(SentryDsn::parse(QStringLiteral(ZOLV_BUILD_SENTRY_DSN)));
  return reporter;
}

QFuture<void> sendFeedback(const UserFeedback& feedback) { return crashReporter().sendFeedback(feedback); }

std::function<void(const QString&)> secretRedactor() {
  return [](const QString& secret) { crashReporter().addRedaction(secret); };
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
CrashReporter* handlersReporter = nullptr;

void redactingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const QString clean = handlersReporter != nullptr ? handlersReporter->redact(message) : message;
  if (type == QtFatalMsg && handlersReporter != nullptr) {
    handlersReporter->keepFatalInOutbox(QStringLiteral("qFatal"), clean);
  }
  if (previousHandler != nullptr) previousHandler(type, context, clean);
}

// The line a fatal end leaves on standard error, through the redaction
// list: a player who started the app from a terminal, or a launcher's log,
// learns why it ended even when no report leaves the machine.
void sayStopped(const QString& cause) {
  const QString clean = handlersReporter != nullptr ? handlersReporter->redact(cause) : cause;
  QString line = clean.simplified();
  if (line.isEmpty()) line = QStringLiteral("an unknown error");
  const QByteArray text = (QStringLiteral("Zolv stopped: ") + line + QStringLiteral("\n")).toUtf8();
  std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
  std::fflush(stderr);
}

void terminateHandler() {
  QString what = QStringLiteral("std::terminate was called");
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& error) {
      what = QString::fromUtf8(error.what());
    } catch (...) {
      what = QStringLiteral("a non-standard exception");
    }
  }
  sayStopped(what);
  if (handlersReporter != nullptr) handlersReporter->keepFatalInOutbox(QStringLiteral("terminate"), what);
  // Said and kept: the app ends with the status of a failure, without the
  // abort's core dump.
  std::_Exit(1);
}

}  // namespace

void installReportingHandlers(CrashReporter& reporter) {
  const bool first = handlersReporter == nullptr;
  handlersReporter = &reporter;
  if (!first) return;
  previousHandler = qInstallMessageHandler(redactingHandler);
  std::set_terminate(terminateHandler);
}

int stopOnError(const QString& cause) {
  sayStopped(cause);
  if (handlersReporter != nullptr) handlersReporter->keepFatalInOutbox(QStringLiteral("StartupError"), cause);
  return 1;
}

void bootstrapSentry() {
  CrashReporter& reporter = crashReporter();
  reporter.setOutbox(QDir(appDataFolder()).filePath(QStringLiteral("crash-outbox")));
  reporter.sendOutbox();
  installReportingHandlers(reporter);
  setCrashReports(&reporter);
}

}  // namespace zolv
