#pragma once

// The signed-in user's profile for the whole run, kept in step with the
// account: fetched when a new user signs in, cleared on sign-out.

#include <QFuture>
#include <QObject>

#include <functional>
#include <optional>

#include "auth/auth_controller.h"
#include "profile/profile.h"

namespace zolv {

class ProfileController : public QObject {
  Q_OBJECT

 public:
  // `backend` answers the ready client or null (asked on each fetch).
  ProfileController(AuthController& auth, std::function<BackendClient*()> backend, QObject* parent = nullptr);

  const std::optional<Profile>& profile() const { return profile_; }
  bool loading() const { return loading_; }

  // Fetches the signed-in user's profile unless it was fetched already;
  // when that left no profile, fetches once more.
  QFuture<void> start();
  // Fetches the signed-in user's profile now. A failure is logged
  // ("fetchProfile failed: ...") and leaves no profile.
  QFuture<void> refetch();

 Q_SIGNALS:
  void changed();

 private:
  void onAuthChanged();
  void clear();
  void finishFetch(const QString& userId, QFuture<std::optional<Profile>> done);

  AuthController& auth_;
  std::function<BackendClient*()> backend_;
  std::optional<Profile> profile_;
  bool loading_ = false;
  int fetchesRunning_ = 0;
  QString lastFetchedUserId_;
};

}  // namespace zolv
