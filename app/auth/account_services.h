#pragma once

// The account objects of the whole run, made once by the start-up runner:
// the session file in the data folder, the AuthController and the
// ProfileController, the hookup of login links to the backend client, and
// the account deletion the account view runs.
//
// The runner's order:
//   AccountServices accounts(services.links());   // before the root widget
//   accounts.provideTo(root);                     // AuthScope above every page
//   inputs.account = &accounts.onlineAccount();   // the online entry's account
//   ... after the first frame:
//   accounts.bootstrap();                         // the backend client (or none)
//   accounts.auth().start();                      // with the other loads
//   ... once every load is done:
//   accounts.profiles().start();

#include <QNetworkAccessManager>
#include <QString>

#include <memory>

#include "auth/auth_controller.h"
#include "auth/session_store.h"
#include "platform/link_source.h"
#include "profile/profile_controller.h"

class QWidget;

namespace zolv {

struct BackendSetup;
class OnlineAccount;

class AccountServices {
 public:
  static constexpr const char* kSessionFileName = "session.json";

  // `dataFolder`: where the session file lives (empty: the session is kept in
  // memory only, as on a platform without a data folder).
  explicit AccountServices(LinkSource& links, const QString& dataFolder);
  ~AccountServices();
  AccountServices(const AccountServices&) = delete;
  AccountServices& operator=(const AccountServices&) = delete;

  AuthController& auth() { return *auth_; }
  ProfileController& profiles() { return *profiles_; }
  // The account as online play sees it (OnlineEntryInputs::account).
  OnlineAccount& onlineAccount();
  SessionStore& sessionStore() { return *store_; }

  // Puts the AuthController above every widget of `root`.
  void provideTo(QWidget* root);

  // Creates the backend client from the configuration (ShellServices'
  // setup over this run's session store): true when it is ready. Without
  // backend keys it logs "Supabase not configured — ..." and the run goes on
  // signed out.
  bool bootstrap();
  // The same with an explicit setup (tests; its store is replaced by ours).
  bool bootstrap(BackendSetup setup);

  // The account view's deletion: the game server deletes the account, then
  // every "kavro:" key is removed, then the session is signed out, stopping
  // at the first failure (whose message is for the player).
  QFuture<void> deleteAccount();

 private:
  void onLink(const QString& link);

  std::unique_ptr<SessionStore> store_;
  std::unique_ptr<AuthController> auth_;
  std::unique_ptr<ProfileController> profiles_;
  std::unique_ptr<OnlineAccount> online_;
  QNetworkAccessManager network_;
  QMetaObject::Connection linkConnection_;
};

}  // namespace zolv
