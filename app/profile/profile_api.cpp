/*
 * Wraps profile reads and writes on the backend client as futures. It also posts account deletion
 * to the game server with the session's bearer token, and clears local keys. Each select turns
 * several rows into a BackendError. deleteAccount settles its own promise from the reply's
 * finished handler.
 */
#include "profile/profile_api.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>

#include <memory>

#include "platform/key_value_store.h"

namespace zolv {

namespace {

const QString kProfiles = QStringLiteral("profiles");

}  // namespace

QFuture<std::optional<Profile>> fetchProfile(BackendClient& backend, const QString& userId) {
  return backend.select(kProfiles, QStringLiteral("id, username, display_name, avatar_url, onboarded"),
                        {{QStringLiteral("id"), QStringLiteral("eq"), userId}})
      .then([](const nlohmann::json& rows) -> std::optional<Profile> {
        // Several rows for one id fail rather than picking the first; zero rows means the user has
        // no profile yet.
        if (rows.size() > 1) {
          throw BackendError(200, QStringLiteral("PGRST116"), QStringLiteral("More than one profile row"));
        }
        if (rows.empty()) {
          return std::nullopt;
        }
        return Profile::fromRow(rows.front());
      });
}

QFuture<bool> isUsernameAvailable(BackendClient& backend, const QString& username, const QString& ownUserId) {
  return backend
      .select(kProfiles, QStringLiteral("id"),
              {{QStringLiteral("username"), QStringLiteral("eq"), username},
               {QStringLiteral("id"), QStringLiteral("neq"), ownUserId}})
      .then([](const nlohmann::json& rows) {
        if (rows.size() > 1) {
          throw BackendError(200, QStringLiteral("PGRST116"), QStringLiteral("More than one row has this username"));
        }
        return rows.empty();
      });
}

QFuture<void> saveProfile(BackendClient& backend, const QString& userId, std::optional<QString> displayName,
                          std::optional<bool> onboarded, std::optional<QString> username) {
  // An ordered object keeps insertion order, so the body lists username, display_name, onboarded;
  // with none given, no request is sent.
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
  if (username) {
    values["username"] = username->toStdString();
  }
  if (displayName) {
    values["display_name"] = displayName->toStdString();
  }
  if (onboarded) {
    values["onboarded"] = *onboarded;
  }
  if (values.empty()) {
    return QtFuture::makeReadyFuture();
  }
  auto update = backend.update(kProfiles, {{QStringLiteral("id"), QStringLiteral("eq"), userId}}, values);
  if (!username) {
    return update;
  }
  // The metadata update runs only after the row update succeeds, and unwrap flattens the nested
  // future so the caller waits for both; a failed row update skips it.
  BackendClient* client = &backend;
  const std::string name = username->toStdString();
  return update.then(client, [client, name] { return client->updateUserMetadata({{"username", name}}); }).unwrap();
}

QFuture<void> deleteAccount(QNetworkAccessManager& network, const std::optional<BackendSession>& session,
                            const QString& gameHttpBase, const std::function<bool(const QString&)>& mayCarryToken) {
  if (!session || session->accessToken.isEmpty()) {
    return QtFuture::makeExceptionalFuture(std::make_exception_ptr(AccountStateError("Not signed in")));
  }
  const QString address = gameHttpBase + QStringLiteral("/v1/account-delete");
  // A null check counts as a refusal, so the token goes nowhere unless the caller approves the
  // address.
  if (!mayCarryToken || !mayCarryToken(address)) {
    return QtFuture::makeExceptionalFuture(
        std::make_exception_ptr(AccountStateError("The game server address is not secure (https needed)")));
  }
  QNetworkRequest request{QUrl(address)};
  request.setRawHeader("Authorization", "Bearer " + session->accessToken.toUtf8());
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
  request.setTransferTimeout(BackendClient::kRequestTimeoutMs);
  // The shared promise outlives this call inside the finished handler, which settles the returned
  // future.
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  auto future = promise->future();
  QNetworkReply* reply = network.post(request, QByteArray("{}"));
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise] {
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 200 && status <= 299) {
      promise->finish();
      return;
    }
    // A body that is not a JSON object reads as empty, so the message falls through to the reason
    // phrase.
    auto body = nlohmann::json::parse(reply->readAll().toStdString(), nullptr, false);
    if (!body.is_object()) {
      body = nlohmann::json::object();
    }
    std::string message;
    if (const auto error = body.find("error"); error != body.end() && error->is_string()) {
      message = error->get<std::string>();
    }
    if (message.empty()) {
      message = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
    }
    if (message.empty()) {
      message = "Delete failed";
    }
    promise->setException(std::make_exception_ptr(AccountStateError(message)));
    promise->finish();
  });
  return future;
}

void clearAppLocalState() { keyValueStore().removeWithPrefix("kavro:"); }

}  // namespace zolv
