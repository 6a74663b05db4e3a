#pragma once

// Reading and writing the signed-in user's `profiles` row through the
// backend client, deleting the account on the game server, and clearing what
// the app stored locally.

#include <QFuture>
#include <QString>

#include <optional>
#include <stdexcept>

#include "auth/backend_client.h"
#include "profile/profile.h"

class QNetworkAccessManager;

namespace zolv {

// An account call that cannot go on (not signed in, refused deletion); its
// message is for the player.
class AccountStateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The user's row, or none when there is no row. More than one row fails.
QFuture<std::optional<Profile>> fetchProfile(BackendClient& backend, const QString& userId);

// True when no other user has `username` (so the user's own name is free).
QFuture<bool> isUsernameAvailable(BackendClient& backend, const QString& username, const QString& ownUserId);

// Writes only the given fields ("username", "display_name", "onboarded", in
// that order); then, when a username was given, the auth user's metadata
// {"username": ...}. Nothing given: nothing sent.
QFuture<void> saveProfile(BackendClient& backend, const QString& userId, std::optional<QString> displayName,
                          std::optional<bool> onboarded, std::optional<QString> username);

// POST `gameHttpBase` + "/v1/account-delete" with the session's token. The
// token goes only where `mayCarryToken` allows. A failure carries the
// answer's "error", else its reason phrase, else "Delete failed".
QFuture<void> deleteAccount(QNetworkAccessManager& network, const std::optional<BackendSession>& session,
                            const QString& gameHttpBase, const std::function<bool(const QString&)>& mayCarryToken);

// Removes every stored "kavro:" key; other keys stay.
void clearAppLocalState();

}  // namespace zolv
