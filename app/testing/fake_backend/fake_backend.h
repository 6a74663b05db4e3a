#pragma once

// A stand-in for the hosted backend that tests and the `backend_fixture` tool
// start on loopback: 127.0.0.1 only, a free port, bounded requests, and it
// stops by itself after its lifetime. It speaks the same public HTTP protocol
// as the real service: the browser authorize step (a redirect to the app's
// login link with a one-time code), the PKCE exchange with the S256 check,
// one-time refresh tokens, logout, user metadata, and the `profiles` table
// with its unique username. Scripted answers can be put on any other path.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace zolv {

class FakeBackend : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kMaxRequestBytes = 1 << 20;

  struct Request {
    QByteArray method;
    QString path;
    QString query;  // as sent (percent-encoded)
    std::map<QByteArray, QByteArray> headers;  // lower-case names
    QByteArray body;
  };

  struct Scripted {
    int status = 200;
    QByteArray reason = "OK";
    QByteArray contentType = "application/json";
    QByteArray body;
  };

  // Listens on 127.0.0.1 on a free port; stops after `lifetimeMs`.
  explicit FakeBackend(QString anonKey = QStringLiteral("anon-test-key"), int lifetimeMs = 10 * 60 * 1000,
                       QObject* parent = nullptr);

  QUrl url() const;
  quint16 port() const { return server_.serverPort(); }
  const QString& anonKey() const { return anonKey_; }
  bool listening() const { return server_.isListening(); }
  void stop() { server_.close(); }

  // The user that the next browser sign-in signs in as (created on demand).
  void setNextUser(const QString& id, const QString& email);
  // From now on each browser sign-in is a new person: "player-1",
  // "player-2", ... with an onboarded profile whose display name is the next
  // of `names` ("Player N" once they run out) and whose username is that name
  // in lower case with the number. For the fixtures, where every app window
  // on the machine is another player.
  void signInNewPlayers(QStringList names);
  // Seconds until issued access tokens expire, and the clock they count from.
  qint64 accessLifetimeSeconds = 3600;
  std::function<qint64()> nowSeconds;
  // Answer the next refresh with this status and nothing else (e.g. 503).
  std::optional<int> failNextRefreshWith;

  // A `profiles` row; "id" is the key.
  void putProfile(const nlohmann::json& row);
  std::optional<nlohmann::json> profile(const QString& id) const;
  nlohmann::json userMetadata(const QString& userId) const;

  // Answers `method path` with `answer` (any path outside the fake's own).
  void script(const QByteArray& method, const QString& path, Scripted answer);

  // The user id of a live access token, or none. (The loopback game server
  // checks tokens with this.)
  std::optional<QString> userOfAccessToken(const QString& token) const;

  const std::vector<Request>& requests() const { return requests_; }

 Q_SIGNALS:
  // The lifetime ended and the port is closed.
  void stopped();
  // A request was answered (method and path only: queries can hold codes).
  void served(const QByteArray& method, const QString& path, int status);
  // The browser sign-in step sent `userId` back to the app with `loginLink`
  // (the app's login link with its one-time code).
  void loginLinkIssued(const QString& userId, const QUrl& loginLink);

 public:
  // The requests to `path`.
  std::vector<Request> requestsTo(const QString& path) const;

 private:
  struct Answer {
    int status = 200;
    QByteArray reason = "OK";
    QByteArray contentType = "application/json";
    QByteArray body;
    QByteArray location;
  };
  struct User {
    QString id;
    QString email;
    nlohmann::json metadata = nlohmann::json::object();
  };

  void onConnection();
  Answer handle(const Request& request);
  Answer authorize(const Request& request);
  Answer token(const Request& request);
  Answer logout(const Request& request);
  Answer updateUser(const Request& request);
  Answer selectProfiles(const Request& request);
  Answer patchProfiles(const Request& request);
  Answer issueSession(const QString& userId);
  std::optional<QString> bearerUser(const Request& request) const;
  bool hasApiKey(const Request& request) const { return request.headers.count("apikey") != 0 &&
                                                        request.headers.at("apikey") == anonKey_.toUtf8(); }
  nlohmann::json userJson(const QString& id) const;
  qint64 now() const;

  QString anonKey_;
  QTcpServer server_;
  QTimer lifetime_;
  QString nextUserId_ = QStringLiteral("user-1");
  std::optional<QStringList> newPlayerNames_;
  int playersSignedIn_ = 0;
  std::map<QString, User> users_;
  struct PendingCode {
    QByteArray challenge;
    QString userId;
  };
  std::map<QString, PendingCode> codes_;
  std::map<QString, QString> accessTokens_;   // token -> user
  std::map<QString, qint64> accessExpiry_;    // token -> expiry
  std::map<QString, QString> refreshTokens_;  // token -> user
  std::map<QString, nlohmann::json> profiles_;
  std::map<std::pair<QByteArray, QString>, Scripted> scripted_;
  std::vector<Request> requests_;
};

// The names the fixtures give the players who sign in, in turn.
QStringList fixturePlayerNames();

// The player's browser against the fake: loads `address` (the authorize
// address the app opened) without following redirects and answers where the
// fake sent it (the app's login link), or an empty address when no answer
// came within `limitMs`.
QUrl followInFakeBrowser(const QUrl& address, int limitMs = 5000);

}  // namespace zolv
