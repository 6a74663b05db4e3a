#include "profile/profile_controller.h"

#include <QDebug>
#include <QPointer>

#include "profile/profile_api.h"

namespace zolv {

ProfileController::ProfileController(AuthController& auth, std::function<BackendClient*()> backend, QObject* parent)
    : QObject(parent), auth_(auth), backend_(std::move(backend)) {
  connect(&auth_, &AuthController::changed, this, &ProfileController::onAuthChanged);
}

void ProfileController::clear() {
  profile_.reset();
  lastFetchedUserId_.clear();
  loading_ = false;
  Q_EMIT changed();
}

void ProfileController::onAuthChanged() {
  const QString userId = auth_.userId();
  if (userId.isEmpty()) {
    clear();
  } else if (userId != lastFetchedUserId_) {
    refetch();
  }
}

QFuture<void> ProfileController::start() {
  onAuthChanged();
  if (auth_.hasSession() && !profile_ && fetchesRunning_ == 0) {
    return refetch();
  }
  return QtFuture::makeReadyFuture();
}

QFuture<void> ProfileController::refetch() {
  const QString userId = auth_.userId();
  BackendClient* backend = backend_();
  if (userId.isEmpty() || backend == nullptr) {
    clear();
    return QtFuture::makeReadyFuture();
  }
  loading_ = true;
  ++fetchesRunning_;
  Q_EMIT changed();
  // The controller may be gone when the answer comes (the account page and
  // its services close while a fetch runs): the continuation is tied to it
  // through a guard, and the returned future still finishes.
  return fetchProfile(*backend, userId)
      .then(QtFuture::Launch::Sync,
            [guard = QPointer<ProfileController>(this), userId](QFuture<std::optional<Profile>> done) {
              if (guard) guard->finishFetch(userId, done);
            });
}

void ProfileController::finishFetch(const QString& userId, QFuture<std::optional<Profile>> done) {
  --fetchesRunning_;
  // A fetch for a user who is no longer signed in would show that user's
  // profile to the next one: dropped.
  if (auth_.userId() != userId) {
    return;
  }
  try {
    profile_ = done.result();
    lastFetchedUserId_ = userId;
  } catch (const std::exception& error) {
    qWarning().noquote() << "fetchProfile failed:" << error.what();
    profile_.reset();
  }
  loading_ = false;
  Q_EMIT changed();
}

}  // namespace zolv
