/*
 * Fetches voice-room credentials over HTTP: it builds the bearer, checks the address, POSTs the
 * match id and parses url and token from the JSON reply. Every path reports through `done` exactly
 * once, and errors found before sending are deferred to the event loop.
 */
#include "multiplayer/voice_token_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <utility>

#include "multiplayer/protocol/link_policy.h"

namespace zolv {

namespace {

// The transfer timeout, 15 s.
constexpr int kTokenCallTimeoutMs = 15000;

}  // namespace

HttpVoiceTokenSource::HttpVoiceTokenSource(Config config, QObject* parent)
    : QObject(parent), config_(std::move(config)), network_(new QNetworkAccessManager(this)) {
  if (!config_.mayCarryToken) config_.mayCarryToken = [](const QString& url) { return zolv::mayCarryToken(url); };
}

void HttpVoiceTokenSource::failLater(Done done, const QString& error) {
  // A zero-delay timer defers the failure, so `done` never runs inside fetch() itself.
  QTimer::singleShot(0, this, [done = std::move(done), error] { done(std::nullopt, error); });
}

std::function<QString(QString& error)> HttpVoiceTokenSource::accessTokenOf(const AccessTokenProvider& account) {
  // The account is captured by reference, so it must outlive the returned function.
  return [&account](QString& error) {
    if (!account.isBackendReady()) {
      error = QStringLiteral("Supabase is not configured");
      return QString();
    }
    const QString token = account.accessToken();
    if (token.isEmpty()) error = QStringLiteral("Not signed in");
    return token;
  };
}

void HttpVoiceTokenSource::fetch(const QString& matchId, Done done) {
  QString error;
  const QString bearer = config_.accessToken ? config_.accessToken(error) : QString();
  if (bearer.isEmpty()) {
    // An empty bearer with no error text is reported as "Not signed in".
    failLater(std::move(done), error.isEmpty() ? QStringLiteral("Not signed in") : error);
    return;
  }
  QString base = config_.gameHttpBase;
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  const QString address = base + QStringLiteral("/v1/livekit-token");
  if (!config_.mayCarryToken(address)) {
    failLater(std::move(done), QStringLiteral("livekit-token failed (insecure address)"));
    return;
  }
  QNetworkRequest request{QUrl(address)};
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
  request.setTransferTimeout(kTokenCallTimeoutMs);
  // No redirects: the bearer must not follow the call to another address.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("matchId"), matchId}}).toJson(QJsonDocument::Compact);
  QNetworkReply* reply = network_->post(request, body);
  connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
    reply->deleteLater();
    // With no HTTP response at all (a timeout or a network failure), the status reads 0, giving
    // "failed (0)".
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status >= 300) {
      done(std::nullopt, QStringLiteral("livekit-token failed (%1)").arg(status));
      return;
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &parseError);
    const QJsonObject object = doc.object();
    const QJsonValue url = object.value(QStringLiteral("url"));
    const QJsonValue token = object.value(QStringLiteral("token"));
    // A reply that is not JSON gives an empty object, so a missing or non-string url or token also
    // lands here.
    if (parseError.error != QJsonParseError::NoError || !url.isString() || !token.isString()) {
      done(std::nullopt, QStringLiteral("livekit-token failed (bad response)"));
      return;
    }
    done(VoiceCredentials{token.toString(), url.toString()}, QString());
  });
}

}  // namespace zolv
