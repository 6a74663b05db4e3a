#pragma once

// The voice room's address and access token, from the game server's token
// call: POST <gameHttpBase>/v1/livekit-token with the user's bearer token and
// {"matchId": ...}, answered by {"url": ..., "token": ...}. Tokens are never
// logged, and the bearer goes only to an address that may carry it (https, or
// the loopback host).

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "platform/access_token_provider.h"

class QNetworkAccessManager;

namespace zolv {

struct VoiceCredentials {
  QString token;
  QString url;
};

class VoiceTokenSource {
 public:
  // Either credentials or an error text.
  using Done = std::function<void(std::optional<VoiceCredentials>, const QString& error)>;
  virtual ~VoiceTokenSource() = default;
  // `done` is called once, later, on the event loop.
  virtual void fetch(const QString& matchId, Done done) = 0;
};

class HttpVoiceTokenSource final : public QObject, public VoiceTokenSource {
  Q_OBJECT

 public:
  struct Config {
    QString gameHttpBase;
    // The user's backend access token, or an error text ("Not signed in",
    // "Supabase is not configured") with an empty token.
    std::function<QString(QString& error)> accessToken;
    // Whether an address may carry a bearer token (default: the link rule,
    // https or the loopback host).
    std::function<bool(const QString& url)> mayCarryToken;
  };

  // The account's token for `Config::accessToken`: "Supabase is not
  // configured" without a backend, "Not signed in" without a session. The
  // provider must outlive the source.
  static std::function<QString(QString& error)> accessTokenOf(const AccessTokenProvider& account);

  explicit HttpVoiceTokenSource(Config config, QObject* parent = nullptr);

  void fetch(const QString& matchId, Done done) override;

 private:
  void failLater(Done done, const QString& error);

  Config config_;
  QNetworkAccessManager* network_;
};

}  // namespace zolv
