/*
 * Keeps a copy of the backend client's session, refreshed on start, on each auth change and after
 * sign-out, and emits changed() as it updates; the analytics identity hooks run on sign-in and
 * sign-out.
 */
#include "auth/auth_controller.h"

namespace zolv {

QString notConfiguredMessage() {
  return QStringLiteral("Supabase is not configured. Add SUPABASE_URL and SUPABASE_ANON_KEY to app/.env");
}

AuthController::AuthController(std::function<BackendClient*()> backend, AuthIdentityHooks hooks, QObject* parent)
    : QObject(parent), backend_(std::move(backend)), hooks_(std::move(hooks)) {}

QFuture<void> AuthController::start() {
  if (BackendClient* client = backend_()) {
    session_ = client->session();
    if (session_ && !session_->user.id.isEmpty() && hooks_.identifyUser) {
      hooks_.identifyUser(session_->user.id);
    }
    // Drops any earlier subscription so that a second start does not connect the signal twice.
    QObject::disconnect(subscription_);
    subscription_ = connect(client, &BackendClient::authChanged, this, &AuthController::onAuthChanged);
  }
  Q_EMIT changed();
  return QtFuture::makeReadyFuture();
}

void AuthController::onAuthChanged(AuthEvent event) {
  BackendClient* client = backend_();
  // Re-reads the session from the client instead of trusting the event, and clears it when no
  // client is ready.
  session_ = client != nullptr ? client->session() : std::nullopt;
  if (event == AuthEvent::signedIn && session_ && !session_->user.id.isEmpty()) {
    if (hooks_.identifyUser) {
      hooks_.identifyUser(session_->user.id);
    }
  } else if (event == AuthEvent::signedOut && hooks_.resetUser) {
    hooks_.resetUser();
  }
  Q_EMIT changed();
}

QFuture<void> AuthController::signInWithGoogle() {
  BackendClient* client = backend_();
  if (client == nullptr) {
    return QtFuture::makeExceptionalFuture(std::make_exception_ptr(AuthError(notConfiguredMessage().toStdString())));
  }
  return client->signInWithOAuth(QString::fromLatin1(kGoogle));
}

QFuture<void> AuthController::signOut() {
  BackendClient* client = backend_();
  if (client == nullptr) {
    return QtFuture::makeReadyFuture();
  }
  // Runs only if the backend sign-out succeeded; a failure passes through the returned future and
  // leaves the local session in place.
  return client->signOut().then(this, [this] {
    if (session_) {
      session_.reset();
      Q_EMIT changed();
    }
  });
}

}  // namespace zolv
