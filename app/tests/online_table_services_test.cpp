// The run's online table services: installed from the configuration while
// they live, and what a table's controllers are then made of.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include "config/env.h"
#include "multiplayer/match_controller.h"
#include "online_table_services.h"
#include "platform/access_token_provider.h"
#include "widgets/paint/preferences.h"
#include "testing/doubles/platform_fakes.h"

namespace zolv::online_table_services_test {
namespace {

// Installs the given file values as the configuration for the test's scope, and installs empty
// values again when the scope ends, so later tests start with no game server URL.
struct EnvGuard {
  explicit EnvGuard(EnvValues file) { Env::install({}, std::move(file), true); }
  ~EnvGuard() { Env::install({}, {}, false); }
};

TEST(OnlineTableServices, InstalledFromTheConfigurationWhileTheyLive) {
  EnvGuard env(EnvValues{{"GAME_WS_URL", "ws://127.0.0.1:4100/ws"}});
  FakeAccessTokenProvider account;
  // No services are installed before an OnlineTableServices exists; the inner scope owns them.
  ASSERT_EQ(matchControllerServices(), nullptr);
  {
    OnlineTableServices online(account);
    ASSERT_EQ(matchControllerServices(), &online.services());
    const GameSocketConfig& socket = online.services().session.socket;
    EXPECT_EQ(socket.url, QStringLiteral("ws://127.0.0.1:4100/ws"));
    EXPECT_EQ(socket.httpBase, QStringLiteral("http://127.0.0.1:4100/ws"));
    EXPECT_TRUE(socket.urlWithClient.contains(QStringLiteral("client=desktop")));
    EXPECT_EQ(online.services().session.tokens, &account);

    VoiceChatPreference preference;
    QPointer<MatchController> table = MatchController::create(preference);
    ASSERT_FALSE(table.isNull());
    EXPECT_TRUE(table->voice().enabled());
    EXPECT_FALSE(table->voice().voiceAvailable());
    EXPECT_EQ(table->session().phase(), MatchPhase::idle);
    // end() only schedules deletion; delivering the posted DeferredDelete events runs it, which
    // nulls the QPointer.
    table->end();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(table.isNull());
  }
  // Once the services leave scope they are uninstalled, and creating a controller without them
  // throws std::logic_error.
  EXPECT_EQ(matchControllerServices(), nullptr);
  VoiceChatPreference preference;
  EXPECT_THROW(MatchController::create(preference), std::logic_error);
}

TEST(OnlineTableServices, NoGameServerConfiguredStillInstalls) {
  EnvGuard env(EnvValues{});
  FakeAccessTokenProvider account;
  OnlineTableServices online(account);
  // With no GAME_WS_URL, both the URL and the HTTP base derived from it stay empty, yet installing
  // still succeeds.
  EXPECT_TRUE(online.services().session.socket.url.isEmpty());
  EXPECT_TRUE(online.services().session.socket.httpBase.isEmpty());
}

}  // namespace
}  // namespace zolv::online_table_services_test
