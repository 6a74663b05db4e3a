/*
 * Turns a backend JSON row into a Profile, checking the kind of each field it reads and throwing
 * ProfileRowError that names the field when the kind is wrong.
 */
#include "profile/profile.h"

namespace zolv {

namespace {

// A missing key fails the same way as a wrong kind, so a null or absent username throws.
QString requiredText(const nlohmann::json& row, const char* key) {
  const auto it = row.find(key);
  if (it == row.end() || !it->is_string()) {
    throw ProfileRowError(std::string("profile row: \"") + key + "\" is not text");
  }
  return QString::fromStdString(it->get<std::string>());
}

}  // namespace

Profile Profile::fromRow(const nlohmann::json& row) {
  if (!row.is_object()) {
    throw ProfileRowError("profile row: not an object");
  }
  Profile profile;
  profile.id = requiredText(row, "id");
  profile.username = requiredText(row, "username");
  profile.displayName = requiredText(row, "display_name");
  const auto avatar = row.find("avatar_url");
  if (avatar != row.end() && !avatar->is_string() && !avatar->is_null()) {
    throw ProfileRowError("profile row: \"avatar_url\" is neither text nor null");
  }
  const auto onboarded = row.find("onboarded");
  if (onboarded != row.end() && !onboarded->is_boolean() && !onboarded->is_null()) {
    throw ProfileRowError("profile row: \"onboarded\" is neither a boolean nor null");
  }
  // Onboarded holds only when the key exists and is true; a missing or null value reads false. The
  // avatar is checked but never stored.
  profile.onboarded = onboarded != row.end() && onboarded->is_boolean() && onboarded->get<bool>();
  return profile;
}

}  // namespace zolv
