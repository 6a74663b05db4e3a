// Two players at one online table, through their game screens, against the
// loopback game server: each one's emote and sticker reach the other's seat,
// a tap on the other's seat opens that player's card, the online menu has its
// "Voice Chat" row, the microphone above the picker says voice is not in this
// build, and during the own six-player bid the menu and the picker answer.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include "kavro/kavro_table_view.h"
#include "widgets/chrome/chrome_buttons.h"
#include "multiplayer/voice_chat_button.h"
#include "online_two_players.h"
#include "yorn/widgets/bid_panel.h"
#include "yorn/yorn_table_area.h"
#include "widgets/chrome/modal_overlay.h"
#include "widgets/table/options_menu.h"
#include "widgets/table/player_profile_sheet.h"
#include "widgets/table/reaction_picker.h"
#include "widgets/table/reactions.h"
#include "widgets/table/seat_avatar.h"

namespace zolv::online_table_end_to_end_test {
namespace {

using testing_support::OnlineTwoPlayers;
using testing_support::Player;

using OnlineTableEndToEnd = OnlineTwoPlayers;

// The picker's button announced as `name` (the trigger, a cell).
QAbstractButton* pickerButton(QWidget& screen, const QString& name) {
  for (QAbstractButton* button : screen.findChildren<QAbstractButton*>()) {
    if (button->accessibleName() == name && button->isVisibleTo(&screen)) return button;
  }
  return nullptr;
}

// Sends a reaction through the screen's own picker, as a player does.
void pick(QWidget& screen, const QString& cell) {
  QAbstractButton* trigger = pickerButton(screen, QStringLiteral("Send a reaction"));
  ASSERT_NE(trigger, nullptr);
  trigger->click();
  QAbstractButton* button = pickerButton(screen, cell);
  ASSERT_NE(button, nullptr) << cell.toStdString();
  button->click();
}

// A left click at `point` of `screen`, delivered to whatever stands there.
QWidget* clickAt(QWidget& screen, QPoint point) {
  QWidget* target = screen.childAt(point);
  if (target == nullptr) return nullptr;
  QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&screen, point));
  return target;
}

QPoint centreIn(QWidget& screen, const QWidget& widget) {
  return widget.mapTo(&screen, widget.rect().center());
}

// The checks shared by both tables, once both screens show the match:
// reactions both ways, the other player's card, the menu and the voice
// button. `seatOf(screen, seat)` finds a seat's avatar.
template <typename Host, typename SeatOf>
void checkTable(Host& hostA, Host& hostB, ManualBeatScheduler& beatsA, ManualBeatScheduler& beatsB, SeatOf seatOf) {
  auto& a = *hostA.gameScreen();
  auto& b = *hostB.gameScreen();
  const int seatA = a.port().mySeat();
  const int seatB = b.port().mySeat();

  // B's emote and sticker appear on B's seat at A's table. B's own reaction
  // hides B's picker until it expires (B's clock moves on to that).
  pick(b, QStringLiteral("Hurry up"));
  EXPECT_TRUE(b.reactions().hasActiveReaction(seatB));
  EXPECT_FALSE(b.reactionPicker()->isVisible());
  while (b.reactions().hasActiveReaction(seatB) && beatsB.fireNext()) {
  }
  pick(b, QStringLiteral("Cut cut cut!"));
  spinUntil([&] {
    const SeatAvatarOptions& shown = seatOf(a, seatB)->options();
    return shown.emote && shown.sticker;
  });
  const SeatAvatarOptions& atA = seatOf(a, seatB)->options();
  ASSERT_TRUE(atA.emote.has_value());
  EXPECT_EQ(atA.emote->code, QStringLiteral("hurry_up"));
  ASSERT_TRUE(atA.sticker.has_value());
  EXPECT_EQ(atA.sticker->code, QStringLiteral("sticker:cutcutcut"));

  // A's own reaction reaches B.
  pick(a, QStringLiteral("GG"));
  EXPECT_TRUE(a.reactions().hasActiveReaction(seatA));
  spinUntil([&] { return seatOf(b, seatA)->options().emote.has_value(); });
  ASSERT_TRUE(seatOf(b, seatA)->options().emote.has_value());
  EXPECT_EQ(seatOf(b, seatA)->options().emote->code, QStringLiteral("gg"));

  // A taps B's seat: B's card opens with B's name; A's own seat opens none.
  // (Both tables wait for a cut here, whose overlay takes the mouse: the
  // taps go to the seats themselves; clicks through the screen come later.)
  SeatAvatar* own = seatOf(a, seatA);
  QTest::mouseClick(own, Qt::LeftButton, Qt::NoModifier, own->rect().center());
  EXPECT_EQ(ModalOverlay::find(&a, QString::fromLatin1(kPlayerProfileSheetName)), nullptr);
  SeatAvatar* other = seatOf(a, seatB);
  QTest::mouseClick(other, Qt::LeftButton, Qt::NoModifier, other->rect().center());
  ModalOverlay* card = ModalOverlay::find(&a, QString::fromLatin1(kPlayerProfileSheetName));
  ASSERT_NE(card, nullptr);
  QStringList texts;
  for (const QLabel* label : card->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Bo"))) << texts.join(QStringLiteral(" | ")).toStdString();
  card->finish(false);
  QCoreApplication::processEvents();

  // The online menu has the voice row; the microphone says voice is not here.
  a.openMenu();
  ASSERT_NE(a.optionsMenu(), nullptr);
  EXPECT_TRUE(a.optionsMenu()->entryLabels().contains(QStringLiteral("Voice Chat")))
      << a.optionsMenu()->entryLabels().join(QStringLiteral(", ")).toStdString();
  a.closeMenu();
  // The microphone stands in the picker, which is out of the table while A's
  // own reaction shows (A's clock moves on to its end).
  EXPECT_FALSE(a.reactionPicker()->isVisible());
  while (a.reactions().hasActiveReaction(seatA) && beatsA.fireNext()) {
  }
  EXPECT_TRUE(a.reactionPicker()->isVisible());
  spinUntil([&] {
    auto* voice = a.template findChild<VoiceChatButton*>();
    return voice != nullptr && voice->isVisibleTo(&a);
  });
  auto* voice = a.template findChild<VoiceChatButton*>();
  ASSERT_NE(voice, nullptr);
  EXPECT_TRUE(voice->isVisibleTo(&a));
  EXPECT_EQ(voice->toolTip(), QStringLiteral("Voice chat isn't available in this version"));
}

// Waits until both screens show a match.
template <typename Host>
bool bothShowTheMatch(Host& a, Host& b) {
  spinUntil([&] {
    return a.gameScreen() != nullptr && b.gameScreen() != nullptr && a.gameScreen()->decisions().hasPayload &&
           b.gameScreen()->decisions().hasPayload;
  });
  return a.gameScreen() != nullptr && b.gameScreen() != nullptr && a.gameScreen()->decisions().hasPayload &&
         b.gameScreen()->decisions().hasPayload;
}

TEST_F(OnlineTableEndToEnd, FourSeatsReactionsBothWaysTheOtherPlayersCardAndVoice) {
  Player a(backend, server, QStringLiteral("user-a"), "Ana");
  ASSERT_TRUE(a.signedIn());
  Player b(backend, server, QStringLiteral("user-b"), "Bo");
  ASSERT_TRUE(b.signedIn());
  createJoinMoveAndStart(a, b, false);
  if (HasFatalFailure()) return;
  auto* hostA = qobject_cast<KavroPlayerHost*>(a.stack.top());
  auto* hostB = qobject_cast<KavroPlayerHost*>(b.stack.top());
  ASSERT_NE(hostA, nullptr);
  ASSERT_NE(hostB, nullptr);
  ASSERT_TRUE(bothShowTheMatch(*hostA, *hostB));
  checkTable(*hostA, *hostB, a.beats, b.beats, [](PlayerGameScreen& screen, int seat) {
    return screen.tableView()->tableArea()->seatWidget(seat);
  });
}

TEST_F(OnlineTableEndToEnd, SixSeatsReactionsTheCardVoiceAndTheMenuAndPickerDuringTheOwnBid) {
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
  ASSERT_TRUE(bothShowTheMatch(*hostA, *hostB));
  checkTable(*hostA, *hostB, a.beats, b.beats,
             [](YornPlayerGameScreen& screen, int seat) { return screen.tableArea()->seatWidget(seat); });
  if (HasFatalFailure()) return;

  // Both play on (B passes every bid) until A's own bid is open.
  YornPlayerGameScreen& screenA = *hostA->gameScreen();
  auto step = [](YornPlayerHost& host, ManualBeatScheduler& beats, bool mayBid) {
    YornPlayerGameScreen* screen = host.gameScreen();
    if (screen == nullptr) return false;
    const YornScreenDecisions& d = screen->decisions();
    if (d.hasPayload && d.ownCut) {
      screen->eventPlayer().act(PlayerAction{YornAction{CutDeckAction{24}}});
      return true;
    }
    if (d.hasPayload && d.ownBid) {
      if (!mayBid) return false;
      screen->eventPlayer().act(PlayerAction{YornAction{PassBidAction{}}});
      return true;
    }
    return beats.fireNext();
  };
  QElapsedTimer waited;
  waited.start();
  while (!screenA.decisions().ownBid && waited.elapsed() < kStateWaitMs) {
    const bool movedA = step(*hostA, a.beats, false);
    const bool moved = step(*hostB, b.beats, true) || movedA;
    if (moved) {
      QCoreApplication::processEvents();
    } else {
      QTest::qWait(1);
    }
  }
  ASSERT_TRUE(screenA.decisions().ownBid);
  ASSERT_NE(screenA.bidPanel(), nullptr);
  // A's own reaction has gone by now, or goes on A's clock (no beat is due
  // while A's bid is open).
  while (!screenA.reactionPicker()->isVisible() && a.beats.fireNext()) {
  }
  ASSERT_TRUE(screenA.reactionPicker()->isVisible());
  // The panel stands clear of A's own seat.
  const SeatAvatar* own = screenA.tableArea()->seatWidget(screenA.port().mySeat());
  const QRect ownBox = own->boxRect().translated(own->mapTo(&screenA, QPoint(0, 0))).toRect();
  const QRectF panel = screenA.bidPanel()->currentLayout().panel.translated(screenA.bidPanel()->pos());
  EXPECT_LT(panel.bottom(), ownBox.top());

  // The menu button and the picker's trigger are what a click there reaches.
  QWidget* menuButton = screenA.optionsCorner()->findChild<QWidget*>();
  ASSERT_NE(menuButton, nullptr);
  QWidget* reached = clickAt(screenA, centreIn(screenA, *menuButton));
  ASSERT_NE(reached, nullptr);
  EXPECT_NE(screenA.optionsMenu(), nullptr) << "the click reached " << reached->metaObject()->className();
  screenA.closeMenu();
  QAbstractButton* trigger = pickerButton(screenA, QStringLiteral("Send a reaction"));
  ASSERT_NE(trigger, nullptr);
  clickAt(screenA, centreIn(screenA, *trigger));
  EXPECT_TRUE(screenA.reactionPicker()->isOpen());
  // While the tray is open a click on a seat only closes it.
  const SeatAvatar* seatB = screenA.tableArea()->seatWidget(hostB->gameScreen()->port().mySeat());
  const QPoint atB = seatB->mapTo(&screenA, seatB->boxRect().center().toPoint());
  clickAt(screenA, atB);
  EXPECT_FALSE(screenA.reactionPicker()->isOpen());
  EXPECT_EQ(ModalOverlay::find(&screenA, QString::fromLatin1(kPlayerProfileSheetName)), nullptr);
  // Every other seat the panel leaves uncovered opens its player's card
  // during the own bid too.
  int opened = 0;
  for (int seat = 0; seat < 6; ++seat) {
    if (seat == screenA.port().mySeat()) continue;
    const SeatAvatar* avatar = screenA.tableArea()->seatWidget(seat);
    const QPoint at = avatar->mapTo(&screenA, avatar->boxRect().center().toPoint());
    if (panel.contains(QPointF(at))) continue;
    ++opened;
    clickAt(screenA, at);
    ModalOverlay* card = ModalOverlay::find(&screenA, QString::fromLatin1(kPlayerProfileSheetName));
    EXPECT_NE(card, nullptr) << "seat " << seat;
    if (card != nullptr) card->finish(false);
    QCoreApplication::processEvents();
  }
  EXPECT_GE(opened, 3);
}

// The seat view as the table shows it once every beat has run.
Json shownView(KavroPlayerHost& host, ManualBeatScheduler& beats) {
  while (beats.fireNext()) {
  }
  PlayerGameScreen* screen = host.gameScreen();
  if (screen == nullptr || !screen->eventPlayer().state().payload()) return Json();
  return screen->eventPlayer().state().payload()->view;
}

// The own hand as the table shows it once every beat has run.
Json shownHand(KavroPlayerHost& host, ManualBeatScheduler& beats) {
  return shownView(host, beats).value("ownHand", Json());
}

// The microphone above the reaction button follows who sits at the table,
// however the table opened: with another person there it shows at both
// tables, also when the answer to Start was lost in a silence and the table
// opened once the lobby found its match running; alone with bots it stays
// hidden either way (there is nobody to talk to).
TEST_F(OnlineTableEndToEnd, TheMicrophoneFollowsWhoSitsThereHoweverTheTableOpened) {
  struct Case {
    const char* name;
    bool guest;
    bool startLost;
  };
  int round = 0;
  for (const Case& c : {Case{"alone, Start answered", false, false}, Case{"alone, the answer lost", false, true},
                        Case{"with a guest, Start answered", true, false},
                        Case{"with a guest, the answer lost", true, true}}) {
    SCOPED_TRACE(c.name);
    ++round;
    const auto tune = [](OnlineMatchSessionConfig& config) {
      config.requestTimeoutMs = 2000;
      config.resyncMs = 300;
      config.resyncTries = 100;
    };
    Player a(backend, server, QStringLiteral("host-%1").arg(round), "Ana");
    ASSERT_TRUE(a.signedIn());
    a.tune = tune;
    auto* chooser = qobject_cast<ChooseGame*>(a.openEntry()->current());
    ASSERT_NE(chooser, nullptr);
    chooser->startFour();
    spinUntil([&] { return a.lobby() != nullptr && a.lobby()->view() == LobbyScreen::View::lobby; });
    ASSERT_NE(a.lobby(), nullptr);
    ASSERT_TRUE(a.session()->inviteCode().has_value());
    std::unique_ptr<Player> b;
    if (c.guest) {
      b = std::make_unique<Player>(backend, server, QStringLiteral("guest-%1").arg(round), "Bo");
      ASSERT_TRUE(b->signedIn());
      // The guest asked nothing: the silence took the match's start from
      // it, and its link's pongs tell it the link went quiet (the app's own
      // limits, shortened), so it comes back and finds the match running.
      b->tune = [tune](OnlineMatchSessionConfig& config) {
        tune(config);
        config.socket.heartbeatMs = 500;
        config.socket.pongLimitMs = 2000;
        config.socket.backoffMs = {100};
      };
      auto* chooserB = qobject_cast<ChooseGame*>(b->openEntry()->current());
      ASSERT_NE(chooserB, nullptr);
      chooserB->joinWithCode(QString::fromStdString(*a.session()->inviteCode()));
      spinUntil([&] { return a.lobby()->humanCount() == 2 && b->lobby() != nullptr && b->lobby()->humanCount() == 2; });
      ASSERT_EQ(a.lobby()->humanCount(), 2);
    }
    bool timedOut = false;
    QObject::connect(a.lobby()->session(), &MatchSessionController::changed, a.lobby(), [&] {
      const MatchSessionController* s = a.session();
      if (s != nullptr && s->error() == std::optional<std::string>("Timed out waiting for the game server")) {
        timedOut = true;
      }
    });
    if (c.startLost) server.silenceFor(3000);
    a.lobby()->start();
    std::vector<Player*> people{&a};
    if (b) people.push_back(b.get());
    for (Player* p : people) {
      spinUntil([&] {
        auto* host = qobject_cast<KavroPlayerHost*>(p->stack.top());
        return host != nullptr && host->gameScreen() != nullptr && host->gameScreen()->decisions().hasPayload;
      });
      auto* host = qobject_cast<KavroPlayerHost*>(p->stack.top());
      ASSERT_NE(host, nullptr) << (p == &a ? "the creator" : "the guest") << " phase "
                               << (p->session() != nullptr ? static_cast<int>(p->session()->phase()) : -1) << " error "
                               << (p->session() != nullptr ? p->session()->error().value_or("none") : "no lobby");
      ASSERT_NE(host->gameScreen(), nullptr);
      spinUntil([&] {
        auto* voice = host->findChild<VoiceChatButton*>();
        return voice != nullptr && voice->isVisibleTo(host) == c.guest;
      });
      auto* voice = host->findChild<VoiceChatButton*>();
      ASSERT_NE(voice, nullptr);
      EXPECT_EQ(voice->isVisibleTo(host), c.guest);
    }
    EXPECT_EQ(timedOut, c.startLost);
  }
}

// Closing the app at a running table keeps the seat: no "quit" leaves, the
// other player never sees a bot take it, and the next start's "Continue your
// match" sits down in the same seat with the same hand.
TEST_F(OnlineTableEndToEnd, ClosingTheAppKeepsTheSeatAndContinueRejoinsIt) {
  Player a(backend, server, QStringLiteral("user-a"), "Ana");
  ASSERT_TRUE(a.signedIn());
  Player b(backend, server, QStringLiteral("user-b"), "Bo");
  ASSERT_TRUE(b.signedIn());
  createJoinMoveAndStart(a, b, false);
  if (HasFatalFailure()) return;
  auto* hostA = qobject_cast<KavroPlayerHost*>(a.stack.top());
  auto* hostB = qobject_cast<KavroPlayerHost*>(b.stack.top());
  ASSERT_NE(hostA, nullptr);
  ASSERT_NE(hostB, nullptr);
  ASSERT_TRUE(bothShowTheMatch(*hostA, *hostB));
  const int seatB = hostB->kavroSession().mySeat();
  const int seatA = hostA->kavroSession().mySeat();
  // The rest of the opening steps arrive: the hand is dealt, unless the
  // dealer's draw made one of the two people the one to cut (then the hand
  // waits, empty).
  Json hand;
  spinUntil([&] {
    const Json view = shownView(*hostB, b.beats);
    hand = view.value("ownHand", Json());
    const int cutter = view.value("turnSeat", -1);
    const bool personCuts = view.value("phase", "") == "awaiting_cut" && (cutter == seatA || cutter == seatB);
    return hand.is_array() && (!hand.empty() || personCuts);
  });
  ASSERT_TRUE(hand.is_array());
  const std::string code = b.recent.matches().front().inviteCode;
  bool botAtB = false;
  const auto watchA = [&] {
    for (const PlayerInfo& player : hostA->kavroSession().players()) {
      if (player.seat == seatB && player.isBot) botAtB = true;
    }
  };
  QObject::connect(&hostA->kavroSession(), &GameSession::changed, hostA, watchA);

  // The app exits as a window close makes it: the exit handlers run, then
  // the pages go with the window.
  bool exited = false;
  b.lifecycle.requestExit([&] { exited = true; });
  spinUntil([&] { return exited; });
  ASSERT_TRUE(exited);
  b.stack.popToFirst();
  // The pages leave through the event loop, as a window's children go with it.
  spinUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return server.openLinkCount() == 1;
  });
  ASSERT_EQ(server.openLinkCount(), 1);
  QTest::qWait(50);
  EXPECT_EQ(server.countOfType("quit"), 0);
  const std::optional<testing_server::TableState> table = server.tables().table(code);
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->seatUsers.at(static_cast<std::size_t>(seatB)), "user-b");

  // The next start: the same stored data, "Continue your match".
  LastOnlineMatch restarted(b.store);
  restarted.load();
  ASSERT_TRUE(restarted.latest().has_value());
  b.openEntry(std::nullopt, restarted.latest(), &restarted);
  spinUntil([&] {
    auto* host = qobject_cast<KavroPlayerHost*>(b.stack.top());
    return host != nullptr && host->gameScreen() != nullptr && host->gameScreen()->decisions().hasPayload;
  });
  auto* again = qobject_cast<KavroPlayerHost*>(b.stack.top());
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->gameScreen(), nullptr);
  EXPECT_EQ(again->kavroSession().mySeat(), seatB);
  EXPECT_EQ(shownHand(*again, b.beats), hand);
  watchA();
  EXPECT_FALSE(botAtB);
  EXPECT_EQ(server.countOfType("quit"), 0);
}

// Leaving a running table, by "Quit to Home" or by a page pushed over it,
// gives up the seat and forgets the table, as leaving a lobby does: home no
// longer offers to continue it (the server would answer "not seated").
TEST_F(OnlineTableEndToEnd, LeavingTheTableGivesUpTheSeatAndForgetsIt) {
  for (const bool byMenu : {true, false}) {
    SCOPED_TRACE(byMenu ? "Quit to Home" : "a page pushed over the table");
    Player a(backend, server, QStringLiteral("user-a"), "Ana");
    ASSERT_TRUE(a.signedIn());
    MultiplayerEntry* entry = a.openEntry();
    auto* chooser = qobject_cast<ChooseGame*>(entry->current());
    ASSERT_NE(chooser, nullptr);
    chooser->startFour();
    spinUntil([&] { return a.lobby() != nullptr && a.lobby()->view() == LobbyScreen::View::lobby; });
    ASSERT_NE(a.lobby(), nullptr);
    const std::string code = a.session()->inviteCode().value_or("");
    a.lobby()->start();
    spinUntil([&] {
      auto* host = qobject_cast<KavroPlayerHost*>(a.stack.top());
      return host != nullptr && host->gameScreen() != nullptr;
    });
    QPointer<KavroPlayerHost> host = qobject_cast<KavroPlayerHost*>(a.stack.top());
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(a.recent.matches().size(), 1u);
    const int quits = server.countOfType("quit");

    if (byMenu) {
      host->gameScreen()->openMenu();
      ASSERT_NE(host->gameScreen()->optionsMenu(), nullptr);
      PhysicalButton* quitToHome = host->gameScreen()->optionsMenu()->button(QStringLiteral("Quit to Home"));
      ASSERT_NE(quitToHome, nullptr);
      QTest::mouseClick(quitToHome, Qt::LeftButton);
      spinUntil([&] { return a.stack.count() == 1; });
      EXPECT_EQ(a.stack.count(), 1);
    } else {
      a.stack.push(new QWidget);
      spinUntil([&] { return host.isNull() || host->isTornDown(); });
      EXPECT_TRUE(host.isNull() || host->isTornDown());
    }
    spinUntil([&] { return server.countOfType("quit") > quits; });
    EXPECT_GT(server.countOfType("quit"), quits);
    EXPECT_TRUE(a.recent.matches().empty()) << code;
  }
}

}  // namespace
}  // namespace zolv::online_table_end_to_end_test
