/*
 * Talks to the backend's auth and REST endpoints over HTTP through send, which sets the anon key
 * or the user's access token and turns each network reply into an HttpReply future. Sign-in uses
 * PKCE: beginOAuthSignIn keeps a verifier, handleLoginLink accepts only a matching redirect that
 * carries a code, and exchangeCode trades that code for a session. setSession stores or clears a
 * session and arms the refresh timer that refreshIfDue and refreshNow follow. Failed replies
 * become a BackendError with the server's code and message.
 */
#include "auth/backend_client.h"

#include <QDateTime>
#include <QDebug>
#include <QNetworkReply>
#include <QPromise>
#include <QUrlQuery>

#include <memory>

#include "auth/pkce.h"

namespace zolv {

namespace {

// Adds the code only when there is one: message "Bad token" with code "401" reads "Bad token (code
// 401)".
QString describe(const QString& code, const QString& message) {
  return code.isEmpty() ? message : message + QStringLiteral(" (code ") + code + QStringLiteral(")");
}

// Returns the first key whose value is a non-empty string or an integer; absent keys, empty
// strings and other types are skipped, and if nothing matches the result is empty.
QString jsonText(const nlohmann::json& object, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const auto it = object.find(key);
    if (it == object.end()) {
      continue;
    }
    if (it->is_string() && !it->get<std::string>().empty()) {
      return QString::fromStdString(it->get<std::string>());
    }
    if (it->is_number_integer()) {
      return QString::number(it->get<qint64>());
    }
  }
  return {};
}

// Percent-encodes reserved characters so that values cannot break the query's & and = structure.
QByteArray encode(const QString& text) { return QUrl::toPercentEncoding(text); }

bool isSuccess(int status) { return status >= 200 && status <= 299; }

}  // namespace

BackendError::BackendError(int status, QString code, QString message)
    : std::runtime_error(describe(code, message).toStdString()),
      status_(status),
      code_(std::move(code)),
      message_(std::move(message)) {}

BackendError backendErrorFrom(const HttpReply& reply) {
  // Status 0 means no HTTP answer arrived, so the network error text, or a fixed message, is used.
  if (reply.status == 0) {
    return BackendError(0, QStringLiteral("network"),
                        reply.networkError.isEmpty() ? QStringLiteral("No answer from the server") : reply.networkError);
  }
  // Parsed without exceptions: a body that is not JSON gives a discarded value, not an object, and
  // the code falls back to the reason phrase.
  const auto json = nlohmann::json::parse(reply.body.toStdString(), nullptr, false);
  QString code;
  QString message;
  if (json.is_object()) {
    // "error" is the last choice for both the code and the message, so a body of only
    // {"error":"x"} gives x for both.
    code = jsonText(json, {"code", "error_code", "error"});
    message = jsonText(json, {"message", "msg", "error_description", "error"});
  }
  if (message.isEmpty()) {
    message = QString::fromUtf8(reply.reason);
  }
  // Last resort: a 502 with no body and no reason gives "HTTP 502".
  if (message.isEmpty()) {
    message = QStringLiteral("HTTP ") + QString::number(reply.status);
  }
  return BackendError(reply.status, code, message);
}

QString restQuery(const QString& columns, const std::vector<RestFilter>& filters) {
  // Columns "id,name" with the filter id eq 7 give select=id%2Cname&id=eq.7.
  QByteArray query = "select=" + encode(columns);
  for (const auto& filter : filters) {
    query += '&' + encode(filter.column) + '=' + encode(filter.op) + '.' + encode(filter.value);
  }
  return QString::fromLatin1(query);
}

BackendClient::BackendClient(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {
  // Throws when no address check is given or the address fails it, so tokens go only to an address
  // the check accepts.
  if (!options_.mayCarryToken || !options_.mayCarryToken(options_.url.toString())) {
    throw std::invalid_argument("backend address may not carry the access token (https or loopback only)");
  }
  // Redirects are not followed automatically, so a request that carries the token is not resent
  // elsewhere.
  network_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  // A request that stalls past kRequestTimeoutMs is aborted and reaches send's handler with status
  // 0.
  network_.setTransferTimeout(kRequestTimeoutMs);
  refreshTimer_.setSingleShot(true);
  connect(&refreshTimer_, &QTimer::timeout, this, &BackendClient::refreshIfDue);
  if (options_.store != nullptr) {
    if (auto stored = options_.store->load()) {
      auto restored = sessionFromStoredText(*stored);
      // An unreadable stored session is cleared rather than kept, so the next start does not hit
      // it again.
      if (!restored) {
        qWarning().noquote() << "auth: stored session unreadable; signed out";
        options_.store->clear();
      } else {
        session_ = std::move(restored);
        if (options_.addSecret) {
          options_.addSecret(session_->accessToken);
          options_.addSecret(session_->refreshToken);
        }
        scheduleRefresh();
      }
    }
  }
}

BackendClient::~BackendClient() = default;

qint64 BackendClient::now() const {
  return options_.nowSeconds ? options_.nowSeconds() : QDateTime::currentSecsSinceEpoch();
}

QNetworkRequest BackendClient::makeRequest(const QString& path, const QString& query, bool asUser) const {
  QUrl url = options_.url;
  // Joins the base path and the endpoint without a doubled slash: base /x/ and /auth/v1/token give
  // /x/auth/v1/token.
  url.setPath(url.path().chopped(url.path().endsWith('/') ? 1 : 0) + path);
  url.setQuery(query, QUrl::StrictMode);
  QNetworkRequest request(url);
  request.setRawHeader("apikey", options_.anonKey.toUtf8());
  // User calls carry the access token when signed in; in every other case the anon key is the
  // bearer.
  const QString bearer = asUser && session_ ? session_->accessToken : options_.anonKey;
  request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
  request.setRawHeader("Accept", "application/json");
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
  return request;
}

QFuture<HttpReply> BackendClient::send(const QByteArray& method, const QString& path, const QString& query,
                                       const QByteArray& body, bool asUser) {
  auto promise = std::make_shared<QPromise<HttpReply>>();
  promise->start();
  auto future = promise->future();
  QNetworkReply* reply = network_.sendCustomRequest(makeRequest(path, query, asUser), method, body);
  connect(reply, &QNetworkReply::finished, this, [reply, promise] {
    HttpReply out;
    // The status stays 0 when no HTTP answer came, for a network failure or a timeout.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    out.body = reply->readAll();
    if (out.status == 0) {
      out.networkError = reply->errorString();
    }
    reply->deleteLater();
    // The future gets a result rather than an exception; callers judge the status themselves.
    promise->addResult(std::move(out));
    promise->finish();
  });
  return future;
}

QUrl BackendClient::beginOAuthSignIn(const QString& provider) {
  // A new verifier replaces any pending one, so only the link from the latest sign-in can
  // complete.
  pendingVerifier_ = makePkceVerifier();
  QUrl url = options_.url;
  url.setPath(url.path().chopped(url.path().endsWith('/') ? 1 : 0) + QStringLiteral("/auth/v1/authorize"));
  // Only the challenge goes to the browser; the verifier stays here until the code exchange.
  const QByteArray query = "provider=" + encode(provider) + "&redirect_to=" + encode(options_.redirectTo) +
                           "&flow_type=pkce&code_challenge=" + pkceChallenge(pendingVerifier_) +
                           "&code_challenge_method=s256";
  url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
  return url;
}

QFuture<void> BackendClient::signInWithOAuth(const QString& provider) {
  const QUrl url = beginOAuthSignIn(provider);
  if (options_.openUrl) {
    options_.openUrl(url);
  }
  return QtFuture::makeReadyFuture();
}

void BackendClient::handleLoginLink(const QUrl& link) {
  const QUrl expected(options_.redirectTo);
  // Links with another scheme or host are not login links and are ignored without a log line.
  if (link.scheme() != expected.scheme() || link.host() != expected.host()) {
    return;
  }
  // With no pending verifier, no sign-in is open in this run (none was started, or it was already
  // used).
  if (pendingVerifier_.isEmpty()) {
    qInfo().noquote() << "auth: login link ignored (no sign-in pending)";
    return;
  }
  const QUrlQuery query(link);
  const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
  if (code.isEmpty()) {
    // Also the answer to a link with tokens in it: we only trust a code
    // that our own verifier can exchange.
    qInfo().noquote() << "auth: login link without a code ignored";
    return;
  }
  // The verifier is used up before the exchange, so any later link is ignored.
  const QByteArray verifier = std::exchange(pendingVerifier_, QByteArray());
  exchangeCode(code, verifier);
}

void BackendClient::exchangeCode(const QString& code, const QByteArray& verifier) {
  const nlohmann::json body = {{"auth_code", code.toStdString()}, {"code_verifier", verifier.toStdString()}};
  send("POST", QStringLiteral("/auth/v1/token"), QStringLiteral("grant_type=pkce"),
       QByteArray::fromStdString(body.dump()), false)
      .then(this, [this](const HttpReply& reply) {
        if (!isSuccess(reply.status)) {
          qWarning().noquote() << "auth: sign-in code refused:" << backendErrorFrom(reply).what();
          return;
        }
        auto session = sessionFromTokenReply(nlohmann::json::parse(reply.body.toStdString(), nullptr, false), now());
        if (!session) {
          qWarning().noquote() << "auth: sign-in answer unreadable";
          return;
        }
        setSession(std::move(session));
        // Listeners hear of the sign-in only after the session is stored and its refresh is armed.
        Q_EMIT authChanged(AuthEvent::signedIn);
      });
}

void BackendClient::setSession(std::optional<BackendSession> session) {
  session_ = std::move(session);
  refreshTimer_.stop();
  retryAt_ = 0;
  if (!session_) {
    // Signing out also removes the stored copy, so the next start comes up signed out.
    if (options_.store != nullptr) {
      options_.store->clear();
    }
    return;
  }
  if (options_.addSecret) {
    options_.addSecret(session_->accessToken);
    options_.addSecret(session_->refreshToken);
  }
  if (options_.store != nullptr) {
    options_.store->save(sessionToStoredText(*session_));
  }
  scheduleRefresh();
}

void BackendClient::scheduleRefresh() {
  if (!session_) {
    return;
  }
  // A pending retry time takes priority over the normal due time, which is kRefreshLeadSeconds
  // before expiry.
  const qint64 dueAt = retryAt_ != 0 ? retryAt_ : session_->expiresAt - kRefreshLeadSeconds;
  // A due time in the past waits 0 ms; the wait is then capped at one day so that 86,400,000 ms
  // fits QTimer's int.
  const qint64 waitSeconds = std::max<qint64>(0, dueAt - now());
  // QTimer takes an int of milliseconds; a far expiry is re-checked later.
  refreshTimer_.start(static_cast<int>(std::min<qint64>(waitSeconds, 24 * 3600) * 1000));
}

void BackendClient::refreshIfDue() {
  // Nothing happens without a session, or while a refresh is already in flight.
  if (!session_ || refreshing_) {
    return;
  }
  const qint64 dueAt = retryAt_ != 0 ? retryAt_ : session_->expiresAt - kRefreshLeadSeconds;
  // The one-day cap can make the timer fire before the due time, so the due time is checked again.
  if (now() < dueAt) {
    scheduleRefresh();
    return;
  }
  refreshNow();
}

void BackendClient::refreshNow() {
  // Set before sending so that a timer firing during the request starts no second refresh.
  refreshing_ = true;
  const nlohmann::json body = {{"refresh_token", session_->refreshToken.toStdString()}};
  send("POST", QStringLiteral("/auth/v1/token"), QStringLiteral("grant_type=refresh_token"),
       QByteArray::fromStdString(body.dump()), false)
      .then(this, [this](const HttpReply& reply) {
        // Cleared first so that every outcome below may start or schedule the next refresh.
        refreshing_ = false;
        if (!session_) {
          return;  // signed out meanwhile
        }
        // A 4xx means the refresh token itself was refused, so the session is dropped and a
        // sign-out is announced.
        if (reply.status >= 400 && reply.status <= 499) {
          qWarning().noquote() << "auth: session refresh refused; signed out:" << backendErrorFrom(reply).what();
          setSession(std::nullopt);
          Q_EMIT authChanged(AuthEvent::signedOut);
          return;
        }
        // Any other non-2xx status, including 0 for a network failure, or an unreadable 2xx answer
        // keeps the session and retries after kRefreshRetrySeconds.
        auto session = isSuccess(reply.status)
                           ? sessionFromTokenReply(nlohmann::json::parse(reply.body.toStdString(), nullptr, false), now())
                           : std::nullopt;
        if (!session) {
          qWarning().noquote() << "auth: session refresh failed; trying again in" << kRefreshRetrySeconds << "s:"
                               << backendErrorFrom(reply).what();
          // retryAt_ overrides the expiry-based due time until setSession clears it.
          retryAt_ = now() + kRefreshRetrySeconds;
          scheduleRefresh();
          return;
        }
        setSession(std::move(session));
        Q_EMIT authChanged(AuthEvent::tokenRefreshed);
      });
}

QFuture<void> BackendClient::signOut() {
  if (!session_) {
    return QtFuture::makeReadyFuture();
  }
  return send("POST", QStringLiteral("/auth/v1/logout"), QString(), QByteArray("{}"), true)
      .then(this, [this](const HttpReply& reply) {
        // These statuses mean the server no longer knows the session, so the local sign-out still
        // goes ahead.
        const bool serverForgot = reply.status == 401 || reply.status == 403 || reply.status == 404;
        if (!isSuccess(reply.status) && !serverForgot) {
          throw backendErrorFrom(reply);
        }
        // Checked again because the session may have ended while the request was out.
        if (session_) {
          setSession(std::nullopt);
          Q_EMIT authChanged(AuthEvent::signedOut);
        }
      });
}

QFuture<void> BackendClient::updateUserMetadata(const nlohmann::json& data) {
  const nlohmann::json body = {{"data", data}};
  return send("PUT", QStringLiteral("/auth/v1/user"), QString(), QByteArray::fromStdString(body.dump()), true)
      .then(this, [this](const HttpReply& reply) {
        if (!isSuccess(reply.status)) {
          throw backendErrorFrom(reply);
        }
        auto user = userFromJson(nlohmann::json::parse(reply.body.toStdString(), nullptr, false));
        // Applied only when the answer names the signed-in user; a missing or different user
        // leaves the session unchanged, and the future still succeeds.
        if (user && session_ && user->id == session_->user.id) {
          auto updated = *session_;
          updated.user = std::move(*user);
          setSession(std::move(updated));
          Q_EMIT authChanged(AuthEvent::userUpdated);
        }
      });
}

QFuture<nlohmann::json> BackendClient::select(const QString& table, const QString& columns,
                                              const std::vector<RestFilter>& filters) {
  return send("GET", QStringLiteral("/rest/v1/") + QString::fromLatin1(encode(table)), restQuery(columns, filters),
              QByteArray(), true)
      .then(this, [](const HttpReply& reply) {
        if (!isSuccess(reply.status)) {
          throw backendErrorFrom(reply);
        }
        auto rows = nlohmann::json::parse(reply.body.toStdString(), nullptr, false);
        // A 2xx body that is not a JSON array fails with the code bad_reply.
        if (!rows.is_array()) {
          throw BackendError(reply.status, QStringLiteral("bad_reply"), QStringLiteral("The server's answer is not a list of rows"));
        }
        return rows;
      });
}

QFuture<void> BackendClient::update(const QString& table, const std::vector<RestFilter>& filters,
                                    const nlohmann::ordered_json& values) {
  QString query = restQuery(QString(), filters);
  // restQuery always starts with "select="; with empty columns, cutting "select=&" leaves only the
  // filters, so id eq 7 gives id=eq.7.
  query.remove(0, QStringLiteral("select=&").size());
  if (filters.empty()) {
    // An update without a filter would change every row the user may write.
    return QtFuture::makeExceptionalFuture(std::make_exception_ptr(std::invalid_argument("update without a row filter")));
  }
  return send("PATCH", QStringLiteral("/rest/v1/") + QString::fromLatin1(encode(table)), query,
              QByteArray::fromStdString(values.dump()), true)
      .then(this, [](const HttpReply& reply) {
        if (!isSuccess(reply.status)) {
          throw backendErrorFrom(reply);
        }
      });
}

}  // namespace zolv
