/*
 * Builds the run's session store (a file in the data folder, or memory when there is none), then
 * the AuthController and ProfileController, which ask for the backend client on each call, and the
 * online account, which is made on first request. Login links that reach the link source are
 * handed to the ready backend client. Account deletion chains the server deletion, the clearing of
 * local state and the sign-out into one future that fails at the first failing step.
 */
#include "auth/account_services.h"

#include <QDir>
#include <QPointer>
#include <QPromise>
#include <QUrl>

#include "auth/auth_scope.h"
#include "auth/supabase_bootstrap.h"
#include "config/env.h"
#include "multiplayer/protocol/link_policy.h"
#include "online_account.h"
#include "platform/analytics.h"
#include "profile/profile_api.h"
#include "shell_services.h"

namespace zolv {

AccountServices::AccountServices(LinkSource& links, const QString& dataFolder) {
  if (dataFolder.isEmpty()) {
    store_ = std::make_unique<MemorySessionStore>();
  } else {
    store_ = std::make_unique<FileSessionStore>(QDir(dataFolder).filePath(QString::fromLatin1(kSessionFileName)),
                                                 dataFolder);
  }
  auth_ = std::make_unique<AuthController>([] { return readyBackend(); },
                                           AuthIdentityHooks{[](const QString& id) { identifyUser(id); },
                                                             [] { resetUser(); }});
  profiles_ = std::make_unique<ProfileController>(*auth_, [] { return readyBackend(); });
  // The browser comes back through the app's link: a later start hands it
  // over. (A start *by* such a link has no sign-in of its own pending, so
  // the initial link never signs anyone in.)
  linkConnection_ = QObject::connect(&links, &LinkSource::linkReceived, auth_.get(),
                                     [this](const QString& link) { onLink(link); });
}

AccountServices::~AccountServices() { QObject::disconnect(linkConnection_); }

OnlineAccount& AccountServices::onlineAccount() {
  // Made on the first call and kept, so later calls return the same object.
  if (!online_) online_ = std::make_unique<ShellOnlineAccount>(*auth_, *profiles_, [] { return readyBackend(); });
  return *online_;
}

void AccountServices::provideTo(QWidget* root) { AuthScope::provide(root, auth_.get()); }

bool AccountServices::bootstrap() { return bootstrap(ShellServices::backendSetup(store_.get())); }

bool AccountServices::bootstrap(BackendSetup setup) {
  // The caller's store is overwritten so the client always uses this run's store.
  setup.store = store_.get();
  return bootstrapSupabase(setup);
}

void AccountServices::onLink(const QString& link) {
  // The link is dropped when no backend client is ready yet.
  if (BackendClient* client = readyBackend()) client->handleLoginLink(QUrl(link, QUrl::StrictMode));
}

QFuture<void> AccountServices::deleteAccount() {
  BackendClient* client = readyBackend();
  const std::optional<BackendSession> session = client != nullptr ? client->session() : std::nullopt;
  // With no ready client or no session, the call fails at once, before any request is sent.
  if (!session) return QtFuture::makeExceptionalFuture(std::make_exception_ptr(AccountStateError("Not signed in")));
  QString base;
  try {
    base = Env::gameHttpBase();
  } catch (const std::exception& error) {
    return QtFuture::makeExceptionalFuture(std::make_exception_ptr(AccountStateError(error.what())));
  }
  // A shared promise lets both levels of continuation finish or fail it after this method has
  // returned.
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> done = promise->future();
  auto fail = [promise](std::exception_ptr failure) {
    promise->setException(failure);
    promise->finish();
  };
  // Held weakly: if the controller is gone when the deletion ends, the sign-out is skipped and the
  // future still finishes.
  const QPointer<AuthController> auth(auth_.get());
  zolv::deleteAccount(network_, session, base, [](const QString& url) { return mayCarryToken(url); })
      .then([=](QFuture<void> deleted) {
        try {
          // Rethrows the deletion's failure here, so local state is cleared only after the server
          // has deleted the account.
          deleted.waitForFinished();
          clearAppLocalState();
        } catch (...) {
          fail(std::current_exception());
          return;
        }
        if (auth == nullptr) {
          promise->finish();
          return;
        }
        auth->signOut().then([=](QFuture<void> signedOut) {
          try {
            signedOut.waitForFinished();
          } catch (...) {
            fail(std::current_exception());
            return;
          }
          promise->finish();
        });
      });
  return done;
}

}  // namespace zolv
