#pragma once

// The signed-in session of the hosted backend: who is signed in and the
// tokens that prove it. Tokens are secrets: this type never prints them, and
// its JSON form is written only to the owner-only session file.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace zolv {

struct BackendUser {
  QString id;
  QString email;
  nlohmann::json metadata = nlohmann::json::object();
};

struct BackendSession {
  QString accessToken;
  QString refreshToken;
  // Seconds since the epoch when the access token stops being accepted.
  qint64 expiresAt = 0;
  BackendUser user;
};

// The longest access or refresh token taken (real ones are a few hundred
// characters to a few kilobytes).
inline constexpr qsizetype kMaxTokenChars = 16 * 1024;

// A session from the token endpoint's answer ("access_token",
// "refresh_token", "expires_in" or "expires_at", "user"); `nowSeconds` turns a
// relative lifetime into an expiry. None when a required field is missing or
// of the wrong kind, or a token is longer than kMaxTokenChars.
std::optional<BackendSession> sessionFromTokenReply(const nlohmann::json& reply, qint64 nowSeconds);

// The user object of the auth endpoints ("id", "email", "user_metadata").
std::optional<BackendUser> userFromJson(const nlohmann::json& user);

// The stored form of a session, and back (none for anything unreadable).
std::string sessionToStoredText(const BackendSession& session);
std::optional<BackendSession> sessionFromStoredText(const std::string& text);

}  // namespace zolv
