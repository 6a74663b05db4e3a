/*
 * Builds the services every online table uses from the configuration and the account, and installs
 * them for as long as this object lives. On destruction it puts back whatever was installed
 * before.
 */
#include "online_table_services.h"

#include <QDebug>

#include "config/env.h"
#include "platform/access_token_provider.h"
#include "platform/app_lifecycle.h"

namespace zolv {

OnlineTableServices::OnlineTableServices(const AccessTokenProvider& account) {
  services_.session.socket.url = Env::read(QStringLiteral("GAME_WS_URL"));
  QString httpBase;
  try {
    httpBase = Env::gameHttpBase();
  } catch (const std::exception&) {
    // No game server configured: a table's link fails and says so.
    qDebug("OnlineTables: no game server address configured");
  }
  // This is left empty when the address could not be read.
  services_.session.socket.httpBase = httpBase;
  services_.session.tokens = &account;
  // Made from the configuration at once.
  const QFuture<QString> withClient = Env::gameWsUrlWithClient();
  // Only a result that is already available is taken; otherwise the URL with the client added is
  // left as it was.
  if (withClient.isFinished()) services_.session.socket.urlWithClient = withClient.result();
  // The voice token call keeps this pointer, so `account` must outlive this object.
  const AccessTokenProvider* tokens = &account;
  voiceTokens_ = std::make_unique<HttpVoiceTokenSource>(HttpVoiceTokenSource::Config{
      httpBase,
      [tokens](QString& error) -> QString {
        if (!tokens->isBackendReady()) {
          error = QStringLiteral("Supabase is not configured");
          return {};
        }
        const QString token = tokens->accessToken();
        // An empty token is still returned, with the error set.
        if (token.isEmpty()) error = QStringLiteral("Not signed in");
        return token;
      },
      {}});
  services_.voice = VoiceChatController::Services{&rooms_, voiceTokens_.get(), &scheduler_, {}};
  services_.lifecycle = &appLifecycle();
  previous_ = setMatchControllerServices(&services_);
}

OnlineTableServices::~OnlineTableServices() { setMatchControllerServices(previous_); }

}  // namespace zolv
