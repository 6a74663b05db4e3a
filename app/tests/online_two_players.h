#pragma once

// Two players in one process, each with his own sign-in, controllers, stores
// and pages, against the loopback game server and the fake backend: the
// players, one step of a four-player seat, and a table that one creates, the
// other joins by its code and moves seat in, and the first starts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "auth/auth_controller.h"
#include "auth_test_support.h"
#include "event_loop_support.h"
#include "game_server/backend_tokens.h"
#include "game_server/loopback_game_server.h"
#include "kavro/kavro_player_host.h"
#include "multiplayer/lobby_screen.h"
#include "multiplayer/lobby_table.h"
#include "multiplayer/match_controller.h"
#include "multiplayer/multiplayer_entry.h"
#include "multiplayer/online_match_session_controller.h"
#include "platform/analytics.h"
#include "player/event_player.h"
#include "platform/app_lifecycle.h"
#include "platform/beat_scheduler.h"
#include "platform/key_value_store.h"
#include "platform/voice_room.h"
#include "session/player_action.h"
#include "widgets/chrome/page_stack.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/table_background.h"
#include "yorn/yorn_player_host.h"

namespace zolv::testing_support {

using testing_server::LoopbackGameServer;


// The signed-in account of one player, with a loaded, onboarded profile.
class SignedInAccount final : public OnlineAccount {
 public:
  SignedInAccount(AuthController& auth, std::string name) : auth_(auth), name_(std::move(name)) {
    connect(&auth, &AuthController::changed, this, &OnlineAccount::changed);
  }
  bool signedIn() const override { return auth_.hasSession(); }
  bool profileLoaded() const override { return true; }
  bool onboarded() const override { return true; }
  std::optional<std::string> displayName() const override { return name_; }
  void refetchProfile() override {}
  QWidget* makeSignInPage(std::function<void()>) override { return new QWidget; }
  QWidget* makeOnboardingPage(std::function<void()>) override { return new QWidget; }

 private:
  AuthController& auth_;
  std::string name_;
};

// One player's app: sign-in, preferences, stores, root stack and the table's
// controllers made over the loopback server.
struct Player {
  Player(FakeBackend& backend, LoopbackGameServer& server, const QString& userId, std::string name)
      : server(server), recent(store) {
    backend.setNextUser(userId, userId + QStringLiteral("@example.com"));
    BackendClient::Options options;
    options.url = backend.url();
    options.anonKey = backend.anonKey();
    options.openUrl = [this](const QUrl& url) { opened.push_back(url); };
    options.mayCarryToken = testing_support::loopbackOnly;
    options.store = &sessionStore;
    client = std::make_unique<BackendClient>(options);
    BackendClient* ready = client.get();
    auth = std::make_unique<AuthController>([ready] { return ready; }, AuthIdentityHooks{});
    signedIn_ = signIn();
    account = std::make_unique<SignedInAccount>(*auth, std::move(name));
    stack.resize(420, 760);
    stack.push(new QWidget);
    matchRouteObserver().observe(&stack);
    stack.show();
  }
  ~Player() { stack.hide(); }

  // Whether the browser sign-in gave this player a session; where it did
  // not, which step never came. A test asserts it before it plays.
  ::testing::AssertionResult signedIn() const { return signedIn_; }

  MatchController* makeController(const VoiceChatPreference& preference) {
    OnlineMatchSessionConfig config;
    config.socket.url = server.wsUrl();
    config.socket.httpBase = server.httpBase();
    config.socket.heartbeatMs = 60000;
    config.tokens = auth.get();
    if (tune) tune(config);
    auto session = std::make_unique<OnlineMatchSessionController>(config);
    auto voice = std::make_unique<VoiceChatController>(
        preference.enabled(), [](bool) {}, VoiceChatController::Services{&rooms, nullptr, &voiceClock, {}});
    return new MatchController(std::move(session), std::move(voice), &lifecycle);
  }

  // The online entry, plain, with an invite code, or continuing a saved table
  // (remembered in `recentTables`, by default this player's own).
  MultiplayerEntry* openEntry(std::optional<QString> code = std::nullopt,
                              std::optional<SavedMatch> saved = std::nullopt,
                              LastOnlineMatch* recentTables = nullptr) {
    OnlineEntryInputs inputs;
    inputs.account = account.get();
    inputs.tableBackground = &background;
    inputs.avatar = &avatar;
    inputs.voicePreference = &voicePreference;
    inputs.recentTables = recentTables != nullptr ? recentTables : &recent;
    inputs.inviteCode = std::move(code);
    inputs.savedMatch = std::move(saved);
    inputs.makeMatchController = [this](const VoiceChatPreference& preference) { return makeController(preference); };
    inputs.scheduler = &beats;
    auto* entry = new MultiplayerEntry(std::move(inputs));
    inputs.onExit = nullptr;
    stack.push(entry);
    return entry;
  }

  LobbyScreen* lobby() const { return qobject_cast<LobbyScreen*>(stack.top()); }
  const MatchSessionController* session() const { return lobby() != nullptr ? lobby()->session() : nullptr; }

  LoopbackGameServer& server;
  // Shortens a test's timings of the table controllers made from now on.
  std::function<void(OnlineMatchSessionConfig&)> tune;
  MemorySessionStore sessionStore;
  std::vector<QUrl> opened;
  std::unique_ptr<BackendClient> client;
  std::unique_ptr<AuthController> auth;
  std::unique_ptr<SignedInAccount> account;
  MemoryKeyValueStore store;
  LastOnlineMatch recent;
  TableBackgroundPreference background;
  UserAvatarPreference avatar;
  VoiceChatPreference voicePreference;
  UnavailableVoiceRooms rooms;
  ManualBeatScheduler voiceClock;
  ManualBeatScheduler beats;
  AppLifecycle lifecycle;
  PageStack stack;

 private:
  ::testing::AssertionResult signIn() {
    (void)auth->start();
    (void)auth->signInWithGoogle();
    if (!waitUntil([&] { return !opened.empty(); })) {
      return ::testing::AssertionFailure() << "the sign-in never opened the browser";
    }
    const QUrl link = followInFakeBrowser(opened.back(), kStateWaitMs);
    if (link.isEmpty()) {
      return ::testing::AssertionFailure() << "the fake browser had no answer from " << opened.back().toString().toStdString();
    }
    client->handleLoginLink(link);
    if (!waitUntil([&] { return auth->hasSession(); })) {
      return ::testing::AssertionFailure() << "no session after the login link";
    }
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult signedIn_ = ::testing::AssertionFailure() << "never signed in";
};

// One step of the own seat in a four-player game, or a beat; false when
// nothing was due.
inline bool stepKavro(KavroPlayerHost& host, ManualBeatScheduler& beats) {
  PlayerGameScreen* screen = host.gameScreen();
  if (screen == nullptr) return false;
  const KavroScreenDecisions& d = screen->decisions();
  if (d.matchOverAtRest) return false;
  if (d.hasPayload && d.ownCut) {
    screen->eventPlayer().act(PlayerAction{KavroAction{CutDeckAction{26}}});
    return true;
  }
  if (d.hasPayload && d.trumpChoice) {
    screen->eventPlayer().act(PlayerAction{KavroAction{DeclareTrumpAction{Suit::s}}});
    return true;
  }
  if (d.hasPayload && d.handEnabled && !d.legalCards.empty()) {
    screen->eventPlayer().act(PlayerAction{KavroAction{PlayCardAction{d.legalCards.front()}}});
    return true;
  }
  return beats.fireNext();
}

class OnlineTwoPlayers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.listen());
    server.setTokenSource(testing_server::backendTokenSource(backend));
  }

  // A creates a table of `mode` from the chooser; B joins it by its code
  // typed in lower case with spaces and moves to an empty seat; A starts.
  void createJoinMoveAndStart(Player& a, Player& b, bool sixSeats) {
    MultiplayerEntry* entryA = a.openEntry();
    auto* chooser = qobject_cast<ChooseGame*>(entryA->current());
    ASSERT_NE(chooser, nullptr);
    if (sixSeats) {
      chooser->startSix();
    } else {
      chooser->startFour();
    }
    spinUntil([&] { return a.lobby() != nullptr && a.lobby()->view() == LobbyScreen::View::lobby; });
    ASSERT_NE(a.lobby(), nullptr);
    ASSERT_EQ(a.lobby()->view(), LobbyScreen::View::lobby);
    bool sawCreate = false;
    for (const testing_server::ReceivedFrame& frame : server.frames()) {
      const Json message = Json::parse(frame.text, nullptr, false);
      if (message.is_object() && message.value("type", "") == "create") {
        sawCreate = message.value("gameType", "") == (sixSeats ? "yorn" : "kavro");
      }
    }
    EXPECT_TRUE(sawCreate);
    ASSERT_TRUE(a.session()->inviteCode().has_value());
    const QString code = QString::fromStdString(*a.session()->inviteCode());

    MultiplayerEntry* entryB = b.openEntry();
    auto* chooserB = qobject_cast<ChooseGame*>(entryB->current());
    ASSERT_NE(chooserB, nullptr);
    chooserB->codeInput()->setText(QStringLiteral("  ") + code.toLower() + QStringLiteral(" "));
    chooserB->joinWithCode(chooserB->codeInput()->text());
    spinUntil([&] { return b.lobby() != nullptr && b.lobby()->view() == LobbyScreen::View::lobby; });
    ASSERT_NE(b.lobby(), nullptr);
    spinUntil([&] { return a.lobby()->humanCount() == 2; });
    EXPECT_EQ(a.lobby()->startLabel(), sixSeats ? QString::fromUtf8("Start \u00B7 2 humans, 4 bots")
                                                : QString::fromUtf8("Start \u00B7 2 humans, 2 bots"));

    // B moves to the last seat, once B's lobby has the table's seats (they
    // come after B's own "joined", possibly later than A's view of B).
    const int target = sixSeats ? 5 : 3;
    spinUntil([&] {
      const LobbySeatChip* seat = b.lobby()->lobbyTable()->chipFor(target);
      return seat != nullptr && seat->model().open();
    });
    LobbySeatChip* chip = b.lobby()->lobbyTable()->chipFor(target);
    ASSERT_NE(chip, nullptr);
    ASSERT_TRUE(chip->model().open());
    chip->tap();
    spinUntil([&] { return b.session()->seat() == target; });
    EXPECT_EQ(b.session()->seat(), target);

    a.lobby()->start();
    spinUntil([&] {
      return qobject_cast<PlayerHost*>(a.stack.top()) != nullptr && qobject_cast<PlayerHost*>(b.stack.top()) != nullptr;
    });
    ASSERT_NE(qobject_cast<PlayerHost*>(a.stack.top()), nullptr);
    ASSERT_NE(qobject_cast<PlayerHost*>(b.stack.top()), nullptr);
    ASSERT_EQ(a.recent.matches().size(), 1u);
    ASSERT_EQ(b.recent.matches().size(), 1u);
    EXPECT_EQ(a.recent.matches().front().inviteCode, code.toStdString());
    EXPECT_EQ(b.recent.matches().front().matchId, a.recent.matches().front().matchId);
    const auto joined = std::find_if(analytics.events.begin(), analytics.events.end(),
                                     [](const TrackedEvent& e) { return e.event == "invite_joined"; });
    ASSERT_NE(joined, analytics.events.end());
    EXPECT_EQ(joined->properties.at("source").toString(), "deeplink");
    EXPECT_EQ(joined->properties.at("game_type").toString(), sixSeats ? "yorn" : "kavro");
  }

  FakeBackend backend;
  LoopbackGameServer server{360000};  // outlives the longest match wait below
  RecordingAnalytics analytics;
  ScopedAnalytics useAnalytics{&analytics};
};

}  // namespace zolv::testing_support
