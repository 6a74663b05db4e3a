// The app's window closed while it shows an online lobby, as main ends the
// app: a termination signal asks for the exit and, once its handlers have
// run, the window goes while it is still shown; closing the window hides it
// first. The app ends without building anything in the window that goes
// (its hide is no pause, and nothing rebuilds the lobby in it), the seat
// stays the player's (no quit reaches the server) and the next
// start's "Continue your match" sits down in it again. Both games, as the
// table's creator and as a guest who joined by code.

#include <gtest/gtest.h>

#include <QChildEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

#include "app_window_lifecycle.h"
#include "home/kavro_app.h"
#include "offline/offline_match_store.h"
#include "online_two_players.h"
#include "profile/profile_controller.h"

namespace zolv::online_window_close_test {
namespace {

using testing_support::OnlineTwoPlayers;
using testing_support::Player;

using OnlineWindowClose = OnlineTwoPlayers;

// One player's app as main runs it: the root view in a window tied to the
// lifecycle, whose tables' controllers come from the installed services.
struct AppWindow {
  AppWindow(Player& player, testing_server::LoopbackGameServer& server)
      : profile(*player.auth, [] { return nullptr; }) {
    services.session.socket.url = server.wsUrl();
    services.session.socket.httpBase = server.httpBase();
    services.session.socket.heartbeatMs = 60000;
    services.session.tokens = player.auth.get();
    services.voice = VoiceChatController::Services{&player.rooms, nullptr, &player.voiceClock, {}};
    services.lifecycle = &player.lifecycle;
    previous = setMatchControllerServices(&services);
    KavroAppOptions options;
    options.scheduler = &player.beats;
    options.store = &player.store;
    options.lifecycle = &player.lifecycle;
    options.onlineAccount = player.account.get();
    window = std::make_unique<KavroApp>(AppObjects{&difficulty, &player.background, &player.avatar, &sound,
                                                   &player.voicePreference, &player.recent, &drafts,
                                                   player.auth.get(), &profile},
                                        KavroAppPages{}, options);
    new AppWindowLifecycle(window.get(), player.lifecycle);
    window->resize(420, 760);
    window->show();
  }
  ~AppWindow() {
    window.reset();
    setMatchControllerServices(previous);
  }

  LobbyScreen* lobby() const { return window ? qobject_cast<LobbyScreen*>(window->stack()->top()) : nullptr; }
  ChooseGame* chooser() {
    window->pushOnlineEntry({});
    auto* entry = qobject_cast<MultiplayerEntry*>(window->stack()->top());
    return entry != nullptr ? qobject_cast<ChooseGame*>(entry->current()) : nullptr;
  }

  MatchControllerServices services;
  MatchControllerServices* previous = nullptr;
  MemoryKeyValueStore appStore;
  ScopedKeyValueStore scopedStore{&appStore};
  OfflineAiDifficulty difficulty;
  SoundPreference sound;
  OfflineMatchStore drafts{appStore};
  ProfileController profile;
  std::unique_ptr<KavroApp> window;
};

// Counts the widgets put into a window (built in it, or moved into it) while
// it lives: a window that is going must build nothing, however its end
// comes about (the lobby's seats rebuilt on a pause or on voice leaving).
class WidgetsBuiltIn : public QObject {
 public:
  explicit WidgetsBuiltIn(QWidget* window) : window_(window) { QCoreApplication::instance()->installEventFilter(this); }
  ~WidgetsBuiltIn() override { QCoreApplication::instance()->removeEventFilter(this); }
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded && window_ != nullptr && watched->isWidgetType() &&
        static_cast<QChildEvent*>(event)->child()->isWidgetType()) {
      auto* parent = static_cast<QWidget*>(watched);
      if (parent == window_ || window_->isAncestorOf(parent)) ++count_;
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
  int count_ = 0;
};

enum class Role { host, guest };
enum class Close { signal, window };

TEST_F(OnlineWindowClose, ClosingTheWindowAtALobbyEndsTheAppAndKeepsTheSeat) {
  struct Case {
    const char* name;
    bool sixSeats;
    Role role;
    Close close;
  };
  int users = 0;
  for (const Case& c : {
           Case{"2v2, the creator, a signal", false, Role::host, Close::signal},
           Case{"2v2, a guest, a signal", false, Role::guest, Close::signal},
           Case{"3v3, the creator, a signal", true, Role::host, Close::signal},
           Case{"3v3, a guest, a signal", true, Role::guest, Close::signal},
           Case{"2v2, the creator, the window closed", false, Role::host, Close::window},
           Case{"3v3, a guest, the window closed", true, Role::guest, Close::window},
       }) {
    SCOPED_TRACE(c.name);
    // The links of the case before have closed.
    spinUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return server.openLinkCount() == 0;
    });
    ASSERT_EQ(server.openLinkCount(), 0);
    const QString userId = QStringLiteral("user-%1").arg(++users);
    Player player(backend, server, userId, "Ana");
    ASSERT_TRUE(player.signedIn());
    std::unique_ptr<Player> host;
    auto app = std::make_unique<AppWindow>(player, server);
    ChooseGame* chooser = app->chooser();
    ASSERT_NE(chooser, nullptr);
    if (c.role == Role::host) {
      if (c.sixSeats) {
        chooser->startSix();
      } else {
        chooser->startFour();
      }
    } else {
      host = std::make_unique<Player>(backend, server, QStringLiteral("host-%1").arg(users), "Bo");
      ASSERT_TRUE(host->signedIn());
      auto* hostChooser = qobject_cast<ChooseGame*>(host->openEntry()->current());
      ASSERT_NE(hostChooser, nullptr);
      if (c.sixSeats) {
        hostChooser->startSix();
      } else {
        hostChooser->startFour();
      }
      spinUntil([&] { return host->lobby() != nullptr && host->lobby()->view() == LobbyScreen::View::lobby; });
      ASSERT_NE(host->lobby(), nullptr);
      ASSERT_TRUE(host->session()->inviteCode().has_value());
      chooser->codeInput()->setText(QString::fromStdString(*host->session()->inviteCode()));
      chooser->joinWithCode(chooser->codeInput()->text());
    }
    // The lobby settled: the seat shown and the request that took it over
    // (its end still changes what the seats offer).
    spinUntil([&] {
      LobbyScreen* lobby = app->lobby();
      return lobby != nullptr && lobby->view() == LobbyScreen::View::lobby && lobby->session()->seat().has_value() &&
             !lobby->session()->busy() && lobby->lobbyTable()->chipFor(*lobby->session()->seat()) != nullptr;
    });
    LobbyScreen* lobby = app->lobby();
    ASSERT_NE(lobby, nullptr);
    ASSERT_EQ(lobby->view(), LobbyScreen::View::lobby);
    ASSERT_TRUE(lobby->session()->seat().has_value());
    ASSERT_FALSE(lobby->session()->busy());
    const int seat = *lobby->session()->seat();
    const std::string code = *lobby->session()->inviteCode();
    const std::string matchId = *lobby->session()->matchId();
    // The host's link stays open throughout.
    const int others = c.role == Role::guest ? 1 : 0;
    ASSERT_EQ(server.openLinkCount(), others + 1);

    // From here the window is going: its hide is no pause (what listens to
    // one would rebuild pages in it), and nothing is built in it.
    std::optional<WidgetsBuiltIn> built(std::in_place, app->window.get());
    int pauses = 0;
    const QMetaObject::Connection paused =
        QObject::connect(&player.lifecycle, &AppLifecycle::pausedChanged, [&](bool on) { pauses += on ? 1 : 0; });
    if (c.close == Close::signal) {
      // What a signal does: the exit request, whose end quits the loop;
      // then main takes the window down while it still shows.
      bool exited = false;
      player.lifecycle.requestExit([&] { exited = true; });
      spinUntil([&] { return exited; });
      ASSERT_TRUE(exited);
      ASSERT_TRUE(app->window->isVisible());
    } else {
      app->window->close();
      spinUntil([&] { return !app->window->isVisible(); });
      ASSERT_FALSE(app->window->isVisible());
    }
    app.reset();
    QObject::disconnect(paused);
    EXPECT_EQ(pauses, 0) << "the window's going paused the app";
    EXPECT_FALSE(player.lifecycle.isPaused());
    EXPECT_EQ(built->count(), 0) << "widgets were built in the window as it went";
    built.reset();
    // The table's link closes with the page, through the event loop.
    spinUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return server.openLinkCount() == others;
    });
    EXPECT_EQ(server.openLinkCount(), others);
    EXPECT_EQ(server.countOfType("quit"), 0);
    const std::optional<testing_server::TableState> table = server.tables().table(code);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->seatUsers.at(static_cast<std::size_t>(seat)), userId.toStdString());

    // The next start: the same stored tables, "Continue your match".
    LastOnlineMatch restarted(player.store);
    restarted.load();
    ASSERT_TRUE(restarted.latest().has_value());
    EXPECT_EQ(restarted.latest()->matchId, matchId);
    player.openEntry(std::nullopt, restarted.latest(), &restarted);
    spinUntil([&] {
      return player.lobby() != nullptr && player.lobby()->view() == LobbyScreen::View::lobby &&
             player.session()->seat().has_value();
    });
    ASSERT_NE(player.lobby(), nullptr);
    EXPECT_EQ(player.lobby()->view(), LobbyScreen::View::lobby);
    EXPECT_EQ(player.session()->seat(), std::optional<int>(seat));
    EXPECT_EQ(player.session()->matchId(), std::optional<std::string>(matchId));
    EXPECT_EQ(server.countOfType("quit"), 0);
  }
}

}  // namespace
}  // namespace zolv::online_window_close_test
