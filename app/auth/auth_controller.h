#pragma once

// The signed-in state of the whole run: the backend session (or none), kept
// in step with the backend client's auth changes. Screens listen to
// `changed()`; online play reads the access token through
// AccessTokenProvider.

#include <QFuture>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <optional>
#include <stdexcept>

#include "auth/backend_client.h"
#include "platform/access_token_provider.h"

namespace zolv {

// A sign-in that cannot run; its message is shown to the player as is.
class AuthError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The analytics identity calls (the shell passes its own).
struct AuthIdentityHooks {
  std::function<void(const QString&)> identifyUser;
  std::function<void()> resetUser;
};

class AuthController : public QObject, public AccessTokenProvider {
  Q_OBJECT

 public:
  static constexpr const char* kGoogle = "google";

  // `backend` answers the ready client, or null while (or when) there is
  // none; it is asked on each call, since the client appears after the
  // first frame.
  AuthController(std::function<BackendClient*()> backend, AuthIdentityHooks hooks, QObject* parent = nullptr);

  const std::optional<BackendSession>& session() const { return session_; }
  bool hasSession() const { return session_.has_value(); }
  // The signed-in user's id; empty when signed out.
  QString userId() const { return session_ ? session_->user.id : QString(); }

  // Takes the stored session, identifies its user, follows the auth
  // changes; notifies once in any case.
  QFuture<void> start();
  // Opens the browser sign-in; finishes once the browser was asked to open.
  // Fails with AuthError when the backend is not configured.
  QFuture<void> signInWithGoogle();
  // Signs out of the backend, then here; does nothing without a backend.
  QFuture<void> signOut();

  bool isBackendReady() const override { return backend_() != nullptr; }
  QString accessToken() const override { return session_ ? session_->accessToken : QString(); }

 Q_SIGNALS:
  void changed();

 private:
  void onAuthChanged(AuthEvent event);

  std::function<BackendClient*()> backend_;
  AuthIdentityHooks hooks_;
  std::optional<BackendSession> session_;
  QMetaObject::Connection subscription_;
};

// "Supabase is not configured. Add SUPABASE_URL and SUPABASE_ANON_KEY to app/.env"
QString notConfiguredMessage();

}  // namespace zolv
