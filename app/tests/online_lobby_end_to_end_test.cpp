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
  Player b(backend, server, QStringLiteral("user-b"), "Bo");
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
  Player b(backend, server, QStringLiteral("user-b"), "Bo");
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
  while (!(seatA.accepted && seatB.accepted) && waited.elapsed() < 60000) {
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

}  // namespace
}  // namespace zolv::online_lobby_end_to_end_test
