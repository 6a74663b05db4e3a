#pragma once

// The signed-in user's row of the backend's `profiles` table as the client
// sees it.

#include <QString>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace zolv {

// A row field of the wrong kind (a null username or display name included).
class ProfileRowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Profile {
  QString id;
  QString username;
  QString displayName;
  bool onboarded = false;

  // "id", "username", "display_name" must be text; "avatar_url" text or null
  // (dropped); "onboarded" a boolean or null (null reads false). Throws
  // ProfileRowError otherwise.
  static Profile fromRow(const nlohmann::json& row);

  bool operator==(const Profile&) const = default;
};

}  // namespace zolv
