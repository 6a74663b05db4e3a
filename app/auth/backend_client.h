#pragma once

// Our client for the hosted backend's public HTTP protocol: the auth service
// (browser sign-in with PKCE, code exchange, refresh, sign-out, the user's
// metadata) and the REST access to tables. Every request carries the
// project's anonymous key as "apikey" and, once signed in, the user's access
// token as the bearer.
//
// The session is kept in a SessionStore, refreshed 60 s before it expires (a
// network failure is tried again 10 s later; a refusal signs out) and every
// change is reported on `authChanged`. Tokens, codes and verifiers never
// reach a log line; each token is handed to the redaction hook as it arrives.

#include <QFuture>
#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "auth/backend_session.h"
#include "auth/session_store.h"

namespace zolv {

// An answer of the backend that is not a success, or no answer at all
// (status 0, code "network"). Its text holds both the message and the code.
class BackendError : public std::runtime_error {
 public:
  BackendError(int status, QString code, QString message);
  int status() const { return status_; }
  const QString& code() const { return code_; }
  const QString& message() const { return message_; }

 private:
  int status_;
  QString code_;
  QString message_;
};

enum class AuthEvent { signedIn, signedOut, tokenRefreshed, userUpdated };

// One row filter of a REST call: column, operator ("eq", "neq") and value.
// The value is percent-encoded, so any text is safe in it.
struct RestFilter {
  QString column;
  QString op;
  QString value;
};

// A raw HTTP answer; status 0 when none came (network error, timeout).
struct HttpReply {
  int status = 0;
  QByteArray reason;
  QByteArray body;
  QString networkError;
};

class BackendClient : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kRefreshLeadSeconds = 60;
  static constexpr qint64 kRefreshRetrySeconds = 10;
  static constexpr int kRequestTimeoutMs = 30000;

  struct Options {
    QUrl url;
    QString anonKey;
    QString redirectTo = QStringLiteral("playzolv://login-callback");
    // Opens an address in the player's browser (the URL launcher).
    std::function<void(const QUrl&)> openUrl;
    // Whether the access token may travel to `url` (https, or loopback).
    // Required: an address that fails it is refused at construction.
    std::function<bool(const QString&)> mayCarryToken;
    // Receives every token as it arrives, for the log redaction list.
    std::function<void(const QString&)> addSecret;
    // Seconds since the epoch; the wall clock when not set.
    std::function<qint64()> nowSeconds;
    // Where the session is kept between runs (not owned; may be null).
    SessionStore* store = nullptr;
  };

  // Throws std::invalid_argument for an address the token may not go to.
  explicit BackendClient(Options options, QObject* parent = nullptr);
  ~BackendClient() override;

  const QUrl& url() const { return options_.url; }
  const std::optional<BackendSession>& session() const { return session_; }

  // The browser sign-in address for `provider` with a new PKCE challenge.
  // The verifier stays in memory until the login link comes back.
  QUrl beginOAuthSignIn(const QString& provider);
  // Builds the address and asks the launcher to open it; finishes then, not
  // when the player has signed in (that comes on `authChanged`).
  QFuture<void> signInWithOAuth(const QString& provider);
  bool signInPending() const { return !pendingVerifier_.isEmpty(); }

  // An incoming app link. Only a login-callback link while a sign-in of this
  // run is pending counts, and only its "code" is read: a link that carries
  // tokens itself is ignored.
  void handleLoginLink(const QUrl& link);

  // Ends the session on the server and here. A 401, 403 or 404 answer means
  // the server no longer knows the session: it is dropped here too. Any
  // other failure leaves the session and reaches the caller.
  QFuture<void> signOut();

  // Sets the signed-in user's metadata ({"data": data}).
  QFuture<void> updateUserMetadata(const nlohmann::json& data);

  // GET /rest/v1/<table>?select=<columns>&<filters>: the rows (an array).
  QFuture<nlohmann::json> select(const QString& table, const QString& columns,
                                 const std::vector<RestFilter>& filters);
  // PATCH /rest/v1/<table>?<filters> with `values`.
  QFuture<void> update(const QString& table, const std::vector<RestFilter>& filters,
                       const nlohmann::ordered_json& values);

  // Refreshes the session when it is 60 s or less from expiry (or a retry
  // is due). The client's own timer calls this; tests call it after moving
  // their clock.
  void refreshIfDue();
  bool refreshInFlight() const { return refreshing_; }

 Q_SIGNALS:
  void authChanged(zolv::AuthEvent event);

 private:
  QFuture<HttpReply> send(const QByteArray& method, const QString& path, const QString& query,
                          const QByteArray& body, bool asUser);
  QNetworkRequest makeRequest(const QString& path, const QString& query, bool asUser) const;
  void exchangeCode(const QString& code, const QByteArray& verifier);
  void refreshNow();
  void setSession(std::optional<BackendSession> session);
  void scheduleRefresh();
  qint64 now() const;

  Options options_;
  QNetworkAccessManager network_;
  std::optional<BackendSession> session_;
  QByteArray pendingVerifier_;
  QTimer refreshTimer_;
  bool refreshing_ = false;
  qint64 retryAt_ = 0;
};

// The error of a non-success answer: the service's code ("code",
// "error_code" or "error") and message ("message", "msg",
// "error_description", "error", else the reason phrase).
BackendError backendErrorFrom(const HttpReply& reply);

// A REST query string: "select=..." and each filter as column=op.value,
// every part percent-encoded.
QString restQuery(const QString& columns, const std::vector<RestFilter>& filters);

}  // namespace zolv
