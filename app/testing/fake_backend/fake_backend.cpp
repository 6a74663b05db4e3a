/*
 * Serves the fake backend's HTTP on a loopback QTcpServer: onConnection buffers each socket's
 * bytes until one whole request has arrived, records it in requests_, and passes it to handle,
 * which picks a scripted answer or one of the auth and profiles handlers; one response is written
 * and the connection closed. Sign-in state moves through the maps: authorize stores a one-time
 * code with its PKCE challenge and user, token trades that code or a refresh token for a new pair
 * through issueSession, and bearerUser maps an access token back to its user for logout,
 * updateUser and patchProfiles. Token expiry counts from nowSeconds when a test sets it.
 */
#include "fake_backend/fake_backend.h"

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QUrlQuery>

#include <memory>

#include "auth/pkce.h"

namespace zolv {

namespace {

// The prefix ("code-", "at-", "rt-") lets codes, access tokens and refresh tokens be told apart by
// sight; the rest comes from makePkceVerifier.
QString randomToken(const char* prefix) {
  return QString::fromLatin1(prefix) + QString::fromLatin1(makePkceVerifier());
}

QByteArray jsonBody(const nlohmann::json& json) { return QByteArray::fromStdString(json.dump()); }

// With exceptions turned off, bad JSON yields a discarded value instead of throwing, so callers
// see is_object() false and refuse the request.
nlohmann::json parseBody(const QByteArray& body) { return nlohmann::json::parse(body.toStdString(), nullptr, false); }

// Returns an empty string for a non-object, a missing key or a non-string value, so a numeric
// column reads as empty.
std::string jsonString(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) {
    return {};
  }
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Decoded query items, in order.
std::vector<std::pair<QString, QString>> queryItems(const QString& query) {
  // Splits on '&' and then on the first '=' only, and decodes afterwards, so an encoded '&' or '='
  // survives inside a value; a part without '=' gets an empty value, and '+' is not turned into a
  // space.
  std::vector<std::pair<QString, QString>> items;
  for (const auto& part : query.split('&', Qt::SkipEmptyParts)) {
    const auto eq = part.indexOf('=');
    const QString name = eq < 0 ? part : part.left(eq);
    const QString value = eq < 0 ? QString() : part.mid(eq + 1);
    items.emplace_back(QUrl::fromPercentEncoding(name.toLatin1()), QUrl::fromPercentEncoding(value.toLatin1()));
  }
  return items;
}

}  // namespace

// Port 0 lets the system pick a free port, which url() and port() then report; when the
// single-shot lifetime ends, the server closes and stopped is emitted once.
FakeBackend::FakeBackend(QString anonKey, int lifetimeMs, QObject* parent)
    : QObject(parent), anonKey_(std::move(anonKey)) {
  connect(&server_, &QTcpServer::newConnection, this, &FakeBackend::onConnection);
  server_.listen(QHostAddress::LocalHost, 0);
  lifetime_.setSingleShot(true);
  connect(&lifetime_, &QTimer::timeout, this, [this] {
    server_.close();
    Q_EMIT stopped();
  });
  lifetime_.start(lifetimeMs);
}

QUrl FakeBackend::url() const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

qint64 FakeBackend::now() const { return nowSeconds ? nowSeconds() : QDateTime::currentSecsSinceEpoch(); }

QStringList fixturePlayerNames() {
  return {QStringLiteral("Ada"),  QStringLiteral("Ben"), QStringLiteral("Cleo"),
          QStringLiteral("Dev"),  QStringLiteral("Eli"), QStringLiteral("Fay")};
}

// Any list, even an empty one, switches authorize into new-player mode; an empty list names
// everyone "Player N".
void FakeBackend::signInNewPlayers(QStringList names) { newPlayerNames_ = std::move(names); }

// Overwrites id and email but keeps any metadata the user already has.
void FakeBackend::setNextUser(const QString& id, const QString& email) {
  nextUserId_ = id;
  users_[id].id = id;
  users_[id].email = email;
}

// Replaces the whole row held under its "id".
void FakeBackend::putProfile(const nlohmann::json& row) {
  profiles_[QString::fromStdString(jsonString(row, "id"))] = row;
}

std::optional<nlohmann::json> FakeBackend::profile(const QString& id) const {
  const auto it = profiles_.find(id);
  return it == profiles_.end() ? std::nullopt : std::optional<nlohmann::json>(it->second);
}

nlohmann::json FakeBackend::userMetadata(const QString& userId) const {
  const auto it = users_.find(userId);
  return it == users_.end() ? nlohmann::json::object() : it->second.metadata;
}

// Keyed by exact method and path; handle checks this table first, so scripting a built-in route
// overrides it and also skips the API key check.
void FakeBackend::script(const QByteArray& method, const QString& path, Scripted answer) {
  scripted_[{method, path}] = std::move(answer);
}

// A token is live only while its expiry is strictly after now(): issued at 1000 with a lifetime of
// 3600, it is refused from 4600 on. Tokens removed by logout are no longer in accessTokens_.
std::optional<QString> FakeBackend::userOfAccessToken(const QString& token) const {
  const auto it = accessTokens_.find(token);
  if (it == accessTokens_.end() || accessExpiry_.at(token) <= now()) {
    return std::nullopt;
  }
  return it->second;
}

std::vector<FakeBackend::Request> FakeBackend::requestsTo(const QString& path) const {
  std::vector<Request> out;
  for (const auto& request : requests_) {
    if (request.path == path) {
      out.push_back(request);
    }
  }
  return out;
}

void FakeBackend::onConnection() {
  // Drains every pending connection; each socket gets its own buffer, shared with its readyRead
  // handler across reads.
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
      buffer->append(socket->readAll());
      // The cap is checked before any parsing, so a huge header section or body aborts the socket
      // instead of growing the buffer.
      if (buffer->size() > kMaxRequestBytes) {
        socket->abort();
        return;
      }
      // Nothing is parsed until the blank line that ends the headers has arrived.
      const auto headerEnd = buffer->indexOf("\r\n\r\n");
      if (headerEnd < 0) {
        return;
      }
      Request request;
      // Lines are split on '\n' and trimmed, which removes the '\r' of each CRLF.
      const auto lines = buffer->left(headerEnd).split('\n');
      const auto requestLine = lines.value(0).trimmed().split(' ');
      if (requestLine.size() < 2) {
        socket->abort();
        return;
      }
      request.method = requestLine[0];
      const QByteArray target = requestLine[1];
      const auto question = target.indexOf('?');
      request.path = QString::fromLatin1(question < 0 ? target : target.left(question));
      request.query = question < 0 ? QString() : QString::fromLatin1(target.mid(question + 1));
      qint64 length = 0;
      // Names are trimmed and lower-cased; a repeated header keeps its last value.
      for (qsizetype i = 1; i < lines.size(); ++i) {
        const auto colon = lines[i].indexOf(':');
        if (colon > 0) {
          request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
      }
      if (request.headers.count("content-length") != 0) {
        // toLongLong gives 0 for a non-numeric value, so a garbled Content-Length reads as an
        // empty body.
        length = request.headers["content-length"].toLongLong();
      }
      if (length < 0 || length > kMaxRequestBytes) {
        socket->abort();
        return;
      }
      // Waits for the whole body: with the blank line at 100 and a length of 20, 124 bytes are
      // needed.
      if (buffer->size() < headerEnd + 4 + length) {
        return;
      }
      request.body = buffer->mid(headerEnd + 4, length);
      // Bytes past the body are dropped: each connection carries one request, matching the
      // Connection: close reply.
      buffer->clear();
      requests_.push_back(request);
      const Answer answer = handle(request);
      QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
      if (!answer.location.isEmpty()) {
        out += "Location: " + answer.location + "\r\n";
      }
      // Content-Type is only sent with a body, so 204 and 302 answers carry none.
      if (!answer.body.isEmpty()) {
        out += "Content-Type: " + answer.contentType + "\r\n";
      }
      out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body;
      socket->write(out);
      // Only method and path are reported, since queries can hold one-time codes.
      Q_EMIT served(request.method, request.path, answer.status);
      // The write is flushed before closing; disconnected then deletes the socket.
      socket->disconnectFromHost();
    });
  }
}

// Order matters: scripted answers first, then authorize, which needs no API key because the
// browser sends none, then the key check that guards every other route, and 404 last.
FakeBackend::Answer FakeBackend::handle(const Request& request) {
  const auto scripted = scripted_.find({request.method, request.path});
  if (scripted != scripted_.end()) {
    const auto& s = scripted->second;
    return {s.status, s.reason, s.contentType, s.body, {}};
  }
  if (request.method == "GET" && request.path == QLatin1String("/auth/v1/authorize")) {
    return authorize(request);
  }
  if (!hasApiKey(request)) {
    return {401, "Unauthorized", "application/json", jsonBody({{"message", "Invalid API key"}}), {}};
  }
  if (request.method == "POST" && request.path == QLatin1String("/auth/v1/token")) {
    return token(request);
  }
  if (request.method == "POST" && request.path == QLatin1String("/auth/v1/logout")) {
    return logout(request);
  }
  if (request.method == "PUT" && request.path == QLatin1String("/auth/v1/user")) {
    return updateUser(request);
  }
  if (request.method == "GET" && request.path == QLatin1String("/rest/v1/profiles")) {
    return selectProfiles(request);
  }
  if (request.method == "PATCH" && request.path == QLatin1String("/rest/v1/profiles")) {
    return patchProfiles(request);
  }
  return {404, "Not Found", "application/json", jsonBody({{"message", "no such route"}}), {}};
}

// Takes the last value of each parameter; the method check ignores case, so "S256" and "s256" both
// pass.
FakeBackend::Answer FakeBackend::authorize(const Request& request) {
  QString provider, redirect, challenge, method;
  for (const auto& [name, value] : queryItems(request.query)) {
    if (name == QLatin1String("provider")) provider = value;
    if (name == QLatin1String("redirect_to")) redirect = value;
    if (name == QLatin1String("code_challenge")) challenge = value;
    if (name == QLatin1String("code_challenge_method")) method = value;
  }
  if (provider != QLatin1String("google") || redirect.isEmpty() || challenge.isEmpty() ||
      method.toLower() != QLatin1String("s256")) {
    return {400, "Bad Request", "application/json", jsonBody({{"error", "invalid_request"}}), {}};
  }
  // Each sign-in takes the next number: with fixturePlayerNames, the third is "player-3", shown as
  // "Cleo" with username "cleo3"; the seventh becomes "Player 7" with username "player77".
  if (newPlayerNames_) {
    const int number = ++playersSignedIn_;
    const QString id = QStringLiteral("player-%1").arg(number);
    const QString name = number <= newPlayerNames_->size() ? newPlayerNames_->at(number - 1)
                                                            : QStringLiteral("Player %1").arg(number);
    setNextUser(id, id + QStringLiteral("@example.test"));
    putProfile({{"id", id.toStdString()},
                {"username", (name.toLower().remove(QLatin1Char(' ')) + QString::number(number)).toStdString()},
                {"display_name", name.toStdString()},
                {"avatar_url", nullptr},
                {"onboarded", true}});
  }
  // The default "user-1", or whoever setNextUser named, is created with an example.test email if
  // missing.
  if (users_.count(nextUserId_) == 0) {
    setNextUser(nextUserId_, nextUserId_ + QStringLiteral("@example.test"));
  }
  // The code records the challenge and the user it will sign in; setQuery replaces any query on
  // the redirect, so the link carries only the code.
  const QString code = randomToken("code-");
  codes_[code] = {challenge.toLatin1(), nextUserId_};
  QUrl location(redirect);
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("code"), code);
  location.setQuery(query);
  Q_EMIT loginLinkIssued(nextUserId_, location);
  return {302, "Found", "text/html", {}, location.toEncoded()};
}

// Each call adds a new pair; earlier tokens of the same user stay valid until they expire or the
// user logs out.
FakeBackend::Answer FakeBackend::issueSession(const QString& userId) {
  const QString access = randomToken("at-");
  const QString refresh = randomToken("rt-");
  accessTokens_[access] = userId;
  accessExpiry_[access] = now() + accessLifetimeSeconds;
  refreshTokens_[refresh] = userId;
  const nlohmann::json body = {{"access_token", access.toStdString()},
                               {"token_type", "bearer"},
                               {"expires_in", accessLifetimeSeconds},
                               {"expires_at", now() + accessLifetimeSeconds},
                               {"refresh_token", refresh.toStdString()},
                               {"user", userJson(userId)}};
  return {200, "OK", "application/json", jsonBody(body), {}};
}

// The grant is chosen by the exact query string; any other query is refused with invalid_grant.
FakeBackend::Answer FakeBackend::token(const Request& request) {
  const auto body = parseBody(request.body);
  const Answer refused{400, "Bad Request", "application/json",
                       jsonBody({{"code", "invalid_grant"}, {"msg", "Invalid grant"}}), {}};
  if (request.query == QLatin1String("grant_type=pkce")) {
    const QString code = QString::fromStdString(jsonString(body, "auth_code"));
    const QByteArray verifier = QByteArray::fromStdString(jsonString(body, "code_verifier"));
    const auto it = codes_.find(code);
    if (it == codes_.end()) {
      return refused;
    }
    const PendingCode pending = it->second;
    codes_.erase(it);  // one-time, even when the verifier is wrong
    // The stored challenge is compared with the one computed from the presented verifier, so a
    // verifier that does not match its challenge gets invalid_grant.
    if (pkceChallenge(verifier) != pending.challenge) {
      return refused;
    }
    return issueSession(pending.userId);
  }
  if (request.query == QLatin1String("grant_type=refresh_token")) {
    // The scripted failure is used up before the refresh token is looked at, so that token stays
    // valid for the next try.
    if (failNextRefreshWith) {
      const int status = *std::exchange(failNextRefreshWith, std::nullopt);
      return {status, "Failing", "application/json", jsonBody({{"message", "scripted failure"}}), {}};
    }
    const QString refresh = QString::fromStdString(jsonString(body, "refresh_token"));
    const auto it = refreshTokens_.find(refresh);
    if (it == refreshTokens_.end()) {
      return refused;
    }
    const QString userId = it->second;
    // Refresh tokens work once: the used one is removed before the new pair is issued.
    refreshTokens_.erase(it);
    return issueSession(userId);
  }
  return refused;
}

// The "Bearer " prefix is case-sensitive and seven characters long; a missing, expired or unknown
// token gives none.
std::optional<QString> FakeBackend::bearerUser(const Request& request) const {
  const auto it = request.headers.find("authorization");
  if (it == request.headers.end() || !it->second.startsWith("Bearer ")) {
    return std::nullopt;
  }
  return userOfAccessToken(QString::fromLatin1(it->second.mid(7)));
}

// Revokes every access and refresh token of that user, not only the one presented, and answers
// 204.
FakeBackend::Answer FakeBackend::logout(const Request& request) {
  const auto user = bearerUser(request);
  if (!user) {
    return {401, "Unauthorized", "application/json", jsonBody({{"message", "invalid JWT"}}), {}};
  }
  for (auto it = accessTokens_.begin(); it != accessTokens_.end();) {
    it = it->second == *user ? accessTokens_.erase(it) : std::next(it);
  }
  for (auto it = refreshTokens_.begin(); it != refreshTokens_.end();) {
    it = it->second == *user ? refreshTokens_.erase(it) : std::next(it);
  }
  return {204, "No Content", {}, {}, {}};
}

// An unknown id still yields an object, with an empty email and empty metadata.
nlohmann::json FakeBackend::userJson(const QString& id) const {
  const auto it = users_.find(id);
  const QString email = it == users_.end() ? QString() : it->second.email;
  return {{"id", id.toStdString()},
          {"email", email.toStdString()},
          {"user_metadata", it == users_.end() ? nlohmann::json::object() : it->second.metadata}};
}

// The body's "data" keys are merged one level deep into the metadata; a null value is stored as
// null rather than removing the key.
FakeBackend::Answer FakeBackend::updateUser(const Request& request) {
  const auto user = bearerUser(request);
  if (!user) {
    return {401, "Unauthorized", "application/json", jsonBody({{"message", "invalid JWT"}}), {}};
  }
  const auto body = parseBody(request.body);
  if (!body.is_object() || !body.contains("data") || !body["data"].is_object()) {
    return {422, "Unprocessable Entity", "application/json", jsonBody({{"message", "data must be an object"}}), {}};
  }
  auto& metadata = users_[*user].metadata;
  for (const auto& [key, value] : body["data"].items()) {
    metadata[key] = value;
  }
  return {200, "OK", "application/json", jsonBody(userJson(*user)), {}};
}

// "select" lists the returned columns and every other parameter is a filter such as
// "username=eq.ada1" or "id=neq.player-2", compared as text; rows come back in id order, and
// without select each row is an empty object.
FakeBackend::Answer FakeBackend::selectProfiles(const Request& request) {
  std::vector<QString> columns;
  std::vector<std::pair<QString, QString>> filters;
  for (const auto& [name, value] : queryItems(request.query)) {
    if (name == QLatin1String("select")) {
      for (const auto& column : value.split(',', Qt::SkipEmptyParts)) {
        columns.push_back(column.trimmed());
      }
    } else {
      filters.emplace_back(name, value);
    }
  }
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& [id, row] : profiles_) {
    bool keep = true;
    for (const auto& [column, condition] : filters) {
      const QString actual = QString::fromStdString(jsonString(row, column.toStdString().c_str()));
      if (condition.startsWith(QLatin1String("eq."))) {
        keep = keep && actual == condition.mid(3);
      } else if (condition.startsWith(QLatin1String("neq."))) {
        keep = keep && actual != condition.mid(4);
      } else {
        // Operators are checked while rows are tested, so with no rows at all any filter yields
        // 200 and an empty array.
        return {400, "Bad Request", "application/json", jsonBody({{"code", "PGRST100"}, {"message", "bad filter"}}), {}};
      }
    }
    if (!keep) {
      continue;
    }
    nlohmann::json out = nlohmann::json::object();
    for (const auto& column : columns) {
      const auto key = column.toStdString();
      // A selected column that a row lacks comes back as null.
      out[key] = row.contains(key) ? row[key] : nlohmann::json();
    }
    rows.push_back(out);
  }
  return {200, "OK", "application/json", jsonBody(rows), {}};
}

// The row comes from the last "id=eq." parameter; other filters are ignored. A missing or expired
// token gives 401.
FakeBackend::Answer FakeBackend::patchProfiles(const Request& request) {
  const auto user = bearerUser(request);
  if (!user) {
    return {401, "Unauthorized", "application/json", jsonBody({{"message", "JWT expired"}}), {}};
  }
  QString id;
  for (const auto& [name, value] : queryItems(request.query)) {
    if (name == QLatin1String("id") && value.startsWith(QLatin1String("eq."))) {
      id = value.mid(3);
    }
  }
  const auto values = parseBody(request.body);
  if (id.isEmpty() || !values.is_object()) {
    return {400, "Bad Request", "application/json", jsonBody({{"message", "bad update"}}), {}};
  }
  // Row-level rule: a user writes only their own row.
  if (id != *user || profiles_.count(id) == 0) {
    // An update aimed at someone else's row, or a row that does not exist, answers 204 and changes
    // nothing.
    return {204, "No Content", {}, {}, {}};
  }
  // Usernames are compared as exact JSON values, case included; the caller's own row is skipped,
  // so saving an unchanged username passes.
  if (values.contains("username")) {
    for (const auto& [otherId, row] : profiles_) {
      if (otherId != id && row.contains("username") && row["username"] == values["username"]) {
        return {409, "Conflict", "application/json",
                jsonBody({{"code", "23505"},
                          {"details", nullptr},
                          {"hint", nullptr},
                          {"message", "duplicate key value violates unique constraint \"profiles_username_key\""}}),
                {}};
      }
    }
  }
  // Only the given keys change; the row's other columns are kept.
  for (const auto& [key, value] : values.items()) {
    profiles_[id][key] = value;
  }
  return {204, "No Content", {}, {}, {}};
}

// Redirects are not followed, so the 302's Location, the app's login link, is read directly; an
// answer without a Location, or none within limitMs, gives an empty address.
QUrl followInFakeBrowser(const QUrl& address, int limitMs) {
  QNetworkAccessManager browser;
  browser.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  std::unique_ptr<QNetworkReply> reply(browser.get(QNetworkRequest(address)));
  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec();
  if (!reply->isFinished()) return {};
  return QUrl::fromEncoded(reply->rawHeader("Location"));
}

}  // namespace zolv
