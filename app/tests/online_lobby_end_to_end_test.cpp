// Two players in one process, each with his own sign-in, controllers, stores
// and pages, against the loopback game server and the fake backend: one
// creates a table from the chooser, the other types its code, moves seat,
// the first starts, both lobbies give way to the game and both play through
// their hosts.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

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
#include "online_two_players.h"
#include "platform/analytics.h"
#include "platform/app_lifecycle.h"
#include "platform/beat_scheduler.h"
#include "platform/key_value_store.h"
#include "platform/voice_room.h"
#include "player/event_player.h"
#include "session/player_action.h"
#include "widgets/chrome/page_stack.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/table_background.h"
#include "yorn/yorn_player_host.h"
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zolv::online_lobby_end_to_end_test {
namespace {

using testing_support::OnlineTwoPlayers;
using testing_support::Player;
using testing_support::stepKavro;

using OnlineLobbyEndToEnd = OnlineTwoPlayers;

TEST_F(OnlineLobbyEndToEnd, TwoPlayersCreateJoinMoveStartAndPlayAFourPlayerMatchToItsEnd) {
  Player a(backend, server, QStringLiteral("user-a"), "Ana");
  ASSERT_TRUE(a.signedIn());
  Player b(backend, server, QStringLiteral("user-b"), "Bo");
  ASSERT_TRUE(b.signedIn());
  ASSERT_TRUE(a.auth->hasSession());
  ASSERT_TRUE(b.auth->hasSession());
  createJoinMoveAndStart(a, b, false);
  if (HasFatalFailure()) return;
  auto* hostA = qobject_cast<KavroPlayerHost*>(a.stack.top());
  auto* hostB = qobject_cast<KavroPlayerHost*>(b.stack.top());
  ASSERT_NE(hostA, nullptr);
  ASSERT_NE(hostB, nullptr);
  auto over = [](KavroPlayerHost* host) {
    return host->gameScreen() != nullptr && host->gameScreen()->decisions().matchOverAtRest;
  };
  // Only the limit is time: it ends a match that never finishes. A match
  // takes some twenty seconds in release on an idle machine, several times
  // that on two loaded cores.
  QElapsedTimer waited;
  waited.start();
  while (!(over(hostA) && over(hostB)) && waited.elapsed() < 300000) {
    const bool movedA = stepKavro(*hostA, a.beats);
    const bool moved = stepKavro(*hostB, b.beats) || movedA;
    if (moved) {
      QCoreApplication::processEvents();
    } else {
      QTest::qWait(1);  // the server's bots answer through the network
    }
  }
  EXPECT_TRUE(over(hostA));
  EXPECT_TRUE(over(hostB));
}

TEST_F(OnlineLobbyEndToEnd, SixSeatsUpToTheFirstTrick) {
  Player a(backend, server, QStringLiteral("user-a"), "Ana");
  ASSERT_TRUE(a.signedIn());
  Player b(backend, server, QStringLiteral("user-b"), "Bo");
  ASSERT_TRUE(b.signedIn());
  createJoinMoveAndStart(a, b, true);
  if (HasFatalFailure()) return;
  auto* hostA = qobject_cast<YornPlayerHost*>(a.stack.top());
  auto* hostB = qobject_cast<YornPlayerHost*>(b.stack.top());
  ASSERT_NE(hostA, nullptr);
  ASSERT_NE(hostB, nullptr);
  // A player's card counts once the server has taken it: the hand the
  // server's messages show no longer holds it (sending is not enough).
  struct Seat {
    std::optional<Card> sent;
    bool accepted = false;
  };
  auto step = [](YornPlayerHost& host, ManualBeatScheduler& beats, Seat& seat) {
    YornPlayerGameScreen* screen = host.gameScreen();
    if (screen == nullptr) return false;
    const YornScreenDecisions& d = screen->decisions();
    if (seat.sent && d.hasPayload && std::find(d.hand.begin(), d.hand.end(), *seat.sent) == d.hand.end()) {
      seat.accepted = true;
    }
    if (d.hasPayload && d.ownCut) {
      screen->eventPlayer().act(PlayerAction{YornAction{CutDeckAction{24}}});
      return true;
    }
    if (d.hasPayload && d.ownBid) {
      screen->eventPlayer().act(PlayerAction{YornAction{PassBidAction{}}});
      return true;
    }
    if (d.hasPayload && d.ownTrumpPick) {
      screen->eventPlayer().act(PlayerAction{YornAction{DeclareKavroAction{Suit::s}}});
      return true;
    }
    if (!seat.sent && d.hasPayload && d.handEnabled && !d.legalCards.empty()) {
      seat.sent = d.legalCards.front();
      screen->eventPlayer().act(PlayerAction{YornAction{PlayCardAction{*seat.sent}}});
      return true;
    }
    return beats.fireNext();
  };
  Seat seatA;
  Seat seatB;
  QElapsedTimer waited;
  waited.start();
  while (!(seatA.accepted && seatB.accepted) && waited.elapsed() < kStateWaitMs) {
    const bool movedA = step(*hostA, a.beats, seatA);
    const bool moved = step(*hostB, b.beats, seatB) || movedA;
    if (moved) {
      QCoreApplication::processEvents();
    } else {
      QTest::qWait(1);
    }
  }
  // Both players have played a card of the first trick through their screens
  // and the server has taken each.
  EXPECT_TRUE(seatA.sent);
  EXPECT_TRUE(seatB.sent);
  EXPECT_TRUE(seatA.accepted);
  EXPECT_TRUE(seatB.accepted);
}

// A creates a table of `mode` from the chooser and waits in its lobby;
// returns its invite code (empty when the lobby never showed).
QString createTable(Player& a, bool sixSeats) {
  MultiplayerEntry* entry = a.openEntry();
  auto* chooser = qobject_cast<ChooseGame*>(entry->current());
  if (chooser == nullptr) return {};
  if (sixSeats) {
    chooser->startSix();
  } else {
    chooser->startFour();
  }
  spinUntil([&] { return a.lobby() != nullptr && a.lobby()->view() == LobbyScreen::View::lobby; });
  if (a.lobby() == nullptr || !a.session()->inviteCode()) return {};
  return QString::fromStdString(*a.session()->inviteCode());
}

// B types the code into the chooser.
void joinByCode(Player& b, const QString& code) {
  MultiplayerEntry* entry = b.openEntry();
  auto* chooser = qobject_cast<ChooseGame*>(entry->current());
  ASSERT_NE(chooser, nullptr);
  chooser->joinWithCode(code);
  spinUntil([&] { return b.lobby() != nullptr && b.session() != nullptr; });
  ASSERT_NE(b.lobby(), nullptr);
}

// Esc or the mouse's back button in a lobby gives the seat up at once, as
// the back arrow does: the other player's lobby shows it free, the table
// is no longer offered to continue, and an owner who left this way does
// not keep the others from starting.
TEST_F(OnlineLobbyEndToEnd, EscOrTheBackButtonInALobbyFreesTheSeatAtOnce) {
  struct Case {
    const char* name;
    bool sixSeats;
    bool ownerLeaves;
    bool escape;  // else the mouse's back button
  };
  for (const Case& c : {Case{"a guest's Esc at four seats", false, false, true},
                        Case{"the owner's back button at six seats", true, true, false}}) {
    SCOPED_TRACE(c.name);
    Player a(backend, server, QStringLiteral("user-a"), "Ana");
    ASSERT_TRUE(a.signedIn());
    Player b(backend, server, QStringLiteral("user-b"), "Bo");
    ASSERT_TRUE(b.signedIn());
    const QString code = createTable(a, c.sixSeats);
    ASSERT_FALSE(code.isEmpty());
    joinByCode(b, code);
    if (HasFatalFailure()) return;
    // The join is remembered once its answer is through, after the lobby shows.
    spinUntil([&] {
      return b.lobby()->view() == LobbyScreen::View::lobby && a.lobby()->humanCount() == 2 &&
             b.recent.matches().size() == 1u;
    });
    ASSERT_EQ(a.lobby()->humanCount(), 2);
    ASSERT_EQ(b.recent.matches().size(), 1u);
    Player& leaver = c.ownerLeaves ? a : b;
    Player& stays = c.ownerLeaves ? b : a;
    const int seat = *leaver.session()->seat();
    if (c.escape) {
      QTest::keyClick(&leaver.stack, Qt::Key_Escape);
    } else {
      QTest::mouseClick(&leaver.stack, Qt::BackButton);
    }
    EXPECT_EQ(leaver.lobby(), nullptr);  // the chooser under it shows
    spinUntil([&] { return stays.lobby()->humanCount() == 1; });
    EXPECT_EQ(stays.lobby()->humanCount(), 1);
    const std::optional<testing_server::TableState> table = server.tables().table(code.toStdString());
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->seatUsers.at(static_cast<std::size_t>(seat)), "");
    EXPECT_TRUE(leaver.recent.matches().empty());
    if (c.ownerLeaves) {
      stays.lobby()->start();
      spinUntil([&] { return qobject_cast<PlayerHost*>(stays.stack.top()) != nullptr; });
      EXPECT_NE(qobject_cast<PlayerHost*>(stays.stack.top()), nullptr);
    }
  }
}

// The server starts the match but its answer to Start is lost in a silence:
// the lobby asks where its table stands once the answer is overdue and sits
// down at the match without another Start, whether the link outlived the
// silence or was given up (the server stopped answering "auth") and opened
// again.
TEST_F(OnlineLobbyEndToEnd, AStartWhoseAnswerWasLostStillSeatsThePlayerAtTheMatch) {
  struct Case {
    const char* name;
    int silenceMs;
    bool linkGivenUp;
  };
  for (const Case& c : {Case{"the link outlives the silence", 3000, false},
                        Case{"the link is given up and opened again", 6000, true}}) {
    SCOPED_TRACE(c.name);
    Player a(backend, server, QStringLiteral("user-a"), "Ana");
    ASSERT_TRUE(a.signedIn());
    a.tune = [&c](OnlineMatchSessionConfig& config) {
      config.requestTimeoutMs = 2000;
      config.resyncMs = 300;
      config.resyncTries = 100;
      if (c.linkGivenUp) {
        // The silence outlasts the pongs' limit and the first new link's
        // authentication: the link is given up.
        config.socket.heartbeatMs = 500;
        config.socket.pongLimitMs = 2000;
        config.socket.backoffMs = {100};
        config.authTimeoutMs = 1500;
        config.authRetryMs = 300;
      }
    };
    const QString code = createTable(a, false);
    ASSERT_FALSE(code.isEmpty());
    bool gaveUp = false;
    QObject::connect(a.lobby()->session(), &MatchSessionController::changed, a.lobby(), [&] {
      if (a.session() != nullptr && a.session()->error() == std::optional<std::string>("Timed out authenticating")) {
        gaveUp = true;
      }
    });
    const int startsBefore = server.countOfType("start");
    server.silenceFor(c.silenceMs);
    a.lobby()->start();
    spinUntil([&] { return qobject_cast<PlayerHost*>(a.stack.top()) != nullptr; });
    EXPECT_NE(qobject_cast<PlayerHost*>(a.stack.top()), nullptr);
    EXPECT_EQ(server.countOfType("start"), startsBefore + 1);
    EXPECT_EQ(server.tables().table(code.toStdString())->status, "in_progress");
    EXPECT_EQ(gaveUp, c.linkGivenUp);
  }
}

// The server seats a guest whose join answer is lost: the guest either
// takes the seat when the table answers its asking again, or, leaving the
// failure view, gives it up; never does the seat stay taken by nobody.
TEST_F(OnlineLobbyEndToEnd, AJoinWhoseAnswerWasLostTakesTheSeatOrLeavesIt) {
  for (const bool goBack : {true, false}) {
    SCOPED_TRACE(goBack ? "go back" : "stay");
    Player a(backend, server, QStringLiteral("user-a"), "Ana");
    ASSERT_TRUE(a.signedIn());
    Player b(backend, server, QStringLiteral("user-b"), "Bo");
    ASSERT_TRUE(b.signedIn());
    b.tune = [](OnlineMatchSessionConfig& config) {
      config.requestTimeoutMs = 1500;
      config.resyncMs = 300;
    };
    const QString code = createTable(a, false);
    ASSERT_FALSE(code.isEmpty());
    // Only the guest joins: the answers to its first join (or to all of
    // them) are lost; the lobby updates to the owner still go.
    int joins = 0;
    server.beforeAnswer = [&](const testing_server::ReceivedFrame& frame) {
      const Json message = Json::parse(frame.text, nullptr, false);
      if (!message.is_object() || message.value("type", "") != "join") return;
      if (++joins == 1 || goBack) server.loseNext(1);
    };
    joinByCode(b, code);
    if (HasFatalFailure()) return;
    spinUntil([&] { return b.session()->error().has_value(); });
    ASSERT_EQ(b.session()->error(), std::optional<std::string>("Timed out waiting for the game server"));
    EXPECT_EQ(a.lobby()->humanCount(), 2);  // the server did seat the guest
    if (goBack) {
      b.lobby()->leave();
      spinUntil([&] { return a.lobby()->humanCount() == 1; });
      EXPECT_EQ(a.lobby()->humanCount(), 1);
      EXPECT_EQ(server.tables().table(code.toStdString())->seatUsers.at(1), "");
    } else {
      spinUntil([&] { return b.lobby()->view() == LobbyScreen::View::lobby; });
      EXPECT_EQ(b.lobby()->view(), LobbyScreen::View::lobby);
      EXPECT_EQ(b.session()->seat(), std::optional<int>(1));
      EXPECT_EQ(b.recent.matches().size(), 1u);
      if (!b.recent.matches().empty()) {
        EXPECT_EQ(b.recent.matches().front().inviteCode, code.toStdString());
      }
    }
    server.beforeAnswer = nullptr;
  }
}

}  // namespace
}  // namespace zolv::online_lobby_end_to_end_test
