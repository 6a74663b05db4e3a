/*
 * Turns the auth service's JSON into BackendSession and BackendUser values and back.
 * sessionFromTokenReply checks the tokens, then the lifetime, then the user, and gives up at the
 * first failure, with userFromJson supplying the user. The stored form written by
 * sessionToStoredText is read back through that same token-reply parser, so a fresh reply and a
 * saved file pass the same checks.
 */
#include "auth/backend_session.h"

namespace zolv {

namespace {

// An absent key and a value of another JSON type both come back as an empty string, which the
// callers treat as missing.
QString text(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) {
    return {};
  }
  return QString::fromStdString(it->get<std::string>());
}

}  // namespace

std::optional<BackendUser> userFromJson(const nlohmann::json& user) {
  if (!user.is_object()) {
    return std::nullopt;
  }
  BackendUser result;
  result.id = text(user, "id");
  // A user without a non-empty string id is refused as a whole, while an absent email just stays
  // empty.
  if (result.id.isEmpty()) {
    return std::nullopt;
  }
  result.email = text(user, "email");
  const auto metadata = user.find("user_metadata");
  if (metadata != user.end() && metadata->is_object()) {
    result.metadata = *metadata;
  }
  return result;
}

std::optional<BackendSession> sessionFromTokenReply(const nlohmann::json& reply, qint64 nowSeconds) {
  if (!reply.is_object()) {
    return std::nullopt;
  }
  BackendSession session;
  session.accessToken = text(reply, "access_token");
  session.refreshToken = text(reply, "refresh_token");
  if (session.accessToken.isEmpty() || session.refreshToken.isEmpty()) {
    return std::nullopt;
  }
  // A token goes into every request's header: one beyond any real token's
  // size is refused rather than sent.
  if (session.accessToken.size() > kMaxTokenChars || session.refreshToken.size() > kMaxTokenChars) {
    return std::nullopt;
  }
  const auto expiresAt = reply.find("expires_at");
  const auto expiresIn = reply.find("expires_in");
  // An integer expires_at wins over expires_in; a lifetime given as a float or a string refuses
  // the reply. Example: expires_in 3600 with nowSeconds 1000 gives expiresAt 4600.
  if (expiresAt != reply.end() && expiresAt->is_number_integer()) {
    session.expiresAt = expiresAt->get<qint64>();
  } else if (expiresIn != reply.end() && expiresIn->is_number_integer()) {
    session.expiresAt = nowSeconds + expiresIn->get<qint64>();
  } else {
    return std::nullopt;
  }
  const auto user = reply.find("user");
  if (user == reply.end()) {
    return std::nullopt;
  }
  auto parsed = userFromJson(*user);
  if (!parsed) {
    return std::nullopt;
  }
  session.user = std::move(*parsed);
  return session;
}

std::string sessionToStoredText(const BackendSession& session) {
  nlohmann::ordered_json out;
  out["access_token"] = session.accessToken.toStdString();
  out["refresh_token"] = session.refreshToken.toStdString();
  out["expires_at"] = session.expiresAt;
  out["user"] = {{"id", session.user.id.toStdString()},
                 {"email", session.user.email.toStdString()},
                 {"user_metadata", session.user.metadata}};
  return out.dump();
}

std::optional<BackendSession> sessionFromStoredText(const std::string& stored) {
  // Parsing with exceptions off turns malformed text into a discarded value instead of a throw.
  const auto json = nlohmann::json::parse(stored, nullptr, false);
  if (json.is_discarded()) {
    return std::nullopt;
  }
  // The zero clock matters only for a text without expires_at, and sessionToStoredText always
  // writes one.
  return sessionFromTokenReply(json, 0);
}

}  // namespace zolv
