// The six-player game screen over a real offline session, its event player
// on a hand-stepped beat clock and its pieces on a hand-stepped frame clock:
// a whole match played through what the screen offers (taps on its bid
// panel, its trump prompt and its hand; the cut through the event player),
// with what it reports and what it shows checked at every step; a standing 7
// opening the panel at 8; the beat clock; reactions; sharing.

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include <algorithm>
#include <memory>
#include <set>

#include "engine/yorn/match.h"
#include "engine/yorn/round.h"
#include "yorn/yorn_durations.h"
#include "engine_test_support.h"
#include "testing/doubles/fake_match_session_controller.h"
#include "platform/analytics.h"
#include "platform/share_service.h"
#include "player/beat_scheduler.h"
#include "player/event_player.h"
#include "player/presented_state.h"
#include "player/seat_room.h"
#include "player/widgets/interactive_hand.h"
#include "yorn/yorn_player_game_screen.h"
#include "yorn/widgets/bid_panel.h"
#include "yorn/yorn_fx_layer.h"
#include "yorn/yorn_player_game_screen.h"
#include "yorn/yorn_session_player_port.h"
#include "yorn/yorn_table_area.h"
#include "session/emotes.h"
#include "session/offline_yorn_session.h"
#include "session/stickers.h"
#include "widgets/paint/curves.h"
#include "widgets/table/game_layout.h"
#include "widgets/table/locator_keys.h"
#include "widgets/table/options_menu.h"
#include "widgets/table/reaction_picker.h"
#include "widgets/chrome/share_result.h"
#include "yorn/widgets/ledger_panel.h"
#include "widgets/table/seat_avatar.h"
#include "widgets/table/reactions.h"
#include "tools/shown_yorn_session.h"
#include "widgets/chrome/chrome_buttons.h"
#include "yorn/widgets/bid_panel.h"
#include "yorn/widgets/kavro_prompt.h"
#include "yorn/widgets/yorn_result_banners.h"

namespace zolv::player_yorn_screen_test {
namespace {

class YornScreenTest : public testing_support::RealEngineTest {
 protected:
  std::unique_ptr<YornPlayerGameScreen> screenOver(
      YornGameSession& session, const std::function<void(YornPlayerGameScreenInputs&)>& more = {}) {
    YornPlayerGameScreenInputs inputs;
    inputs.port = std::make_unique<YornSessionPlayerPort>(session);
    inputs.onRestart = [] {};
    inputs.aiLevel = 1;
    inputs.gcMatchKey = "offline-yorn-test";
    inputs.scheduler = &scheduler_;
    inputs.frames = &frames_;
    inputs.reportHand = [this](const YornHandReport& report) { reports_.push_back(report); };
    if (more) more(inputs);
    auto screen = std::make_unique<YornPlayerGameScreen>(std::move(inputs));
    screen->resize(1280, 800);
    screen->show();
    return screen;
  }

  int tracked(const QString& event) const {
    return static_cast<int>(std::count_if(analytics_.events.begin(), analytics_.events.end(),
                                          [&](const TrackedEvent& e) { return e.event == event; }));
  }

  // A bid through the panel: a tap on its bid button (or on "Pass" when no
  // bid is left), then the amount's flight to the role mark.
  void tapPanel(BidPanel& panel) {
    QWidget* button = panel.values().canBid ? static_cast<QWidget*>(panel.bidButton())
                                            : static_cast<QWidget*>(panel.passButton());
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    frames_.advanceInFrames(BidPanel::kFlightMs + 50);
  }

  ManualBeatScheduler scheduler_;
  FrameClock frames_{FrameClock::Mode::manual};
  RecordingAnalytics analytics_;
  ScopedAnalytics scopedAnalytics_{&analytics_};
  std::vector<YornHandReport> reports_;
};

TEST_F(YornScreenTest, WholeOfflineMatchThroughTheScreen) {
  OfflineYornSession session(1, std::nullopt, std::string("Me"));
  auto screen = screenOver(session);
  ASSERT_FALSE(screen->start().has_value());
  const PresentedState& state = screen->presentedState();
  EventPlayer& player = screen->eventPlayer();
  const int me = session.mySeat();

  int panels = 0, cards = 0;
  std::set<std::int64_t> handWonBeats;
  for (int step = 0; step < 60000; ++step) {
    const std::optional<MatchViewPayload>& payload = state.payload();
    if (payload && payload->status == MatchStatus::complete && !state.active()) break;
    ASSERT_TRUE(payload.has_value());
    const yorn::PlayerView view = yorn::PlayerView::fromJson(payload->view);
    const YornScreenDecisions& d = screen->decisions();

    // The trump-ask prompt is the bidder's alone.
    if (screen->kavroPrompt() != nullptr) {
      ASSERT_EQ(view.bidderSeat, me);
    }

    if (const std::optional<ActiveTween>& beat = state.active()) {
      // No prompt stands over a running beat.
      ASSERT_EQ(screen->bidPanel(), nullptr) << "step " << step;
      ASSERT_EQ(screen->kavroPrompt(), nullptr) << "step " << step;
      ASSERT_FALSE(d.ownBid || d.ownTrumpPick || d.handEnabled);
      if (d.play && d.play->kind == YornPlayKind::bidMade && d.play->seat != me) {
        EXPECT_TRUE(screen->biddingLabel()->isVisibleTo(screen.get())) << "another seat's bid beat";
      }
      if (d.handWonBeat) handWonBeats.insert(beat->id);
      // Half-way through each beat, a frame; then the rest of the beat.
      scheduler_.advance(std::chrono::duration_cast<BeatDuration>(beat->duration / 2));
      frames_.advance(16);
      scheduler_.fireNext();
      continue;
    }

    bool acted = player.canAct();
    if (acted) {
      if (d.ownBid) {
        BidPanel* panel = screen->bidPanel();
        ASSERT_NE(panel, nullptr);
        const int minimum = view.highestBid ? view.highestBid->amount + 1 : view.bidMinimum;
        EXPECT_EQ(panel->inputs().minimum, minimum);
        ++panels;
        tapPanel(*panel);
      } else if (d.ownTrumpPick) {
        YornKavroPrompt* prompt = screen->kavroPrompt();
        ASSERT_NE(prompt, nullptr);
        frames_.advanceInFrames(600);  // the prompt's entrance
        const auto slot = LocatorRegistry::instance().globalCenter(prompt->slotKey(view.ownHand.front().suit));
        ASSERT_TRUE(slot.has_value());
        QTest::mouseClick(prompt, Qt::LeftButton, Qt::NoModifier, prompt->mapFromGlobal(*slot).toPoint());
        frames_.advanceInFrames(600);  // the suit's flight to the badge
        ASSERT_FALSE(player.canAct()) << "the tapped suit was not named";
      } else if (d.ownCut) {
        player.act(PlayerAction{YornAction{CutDeckAction{24}}});
      } else if (d.handEnabled) {
        ASSERT_FALSE(d.legalCards.empty());
        // A tap picks the card up, a second plays it. The row first comes to
        // rest: while it closes up after the last trick the cards overlap
        // more than at rest, so a strip's middle may lie under its neighbour.
        frames_.advanceInFrames(400);
        const std::optional<QPoint> at = screen->handCardCenter(d.legalCards.front());
        ASSERT_TRUE(at.has_value());
        QWidget* hand = screen->handWidget();
        QTest::mouseClick(hand, Qt::LeftButton, Qt::NoModifier, hand->mapFrom(screen.get(), *at));
        frames_.advanceInFrames(200);
        // The second tap goes where the card is now: the row may have moved on.
        const std::optional<QPoint> again = screen->handCardCenter(d.legalCards.front());
        ASSERT_TRUE(again.has_value());
        if (player.canAct()) QTest::mouseClick(hand, Qt::LeftButton, Qt::NoModifier, hand->mapFrom(screen.get(), *again));
        ASSERT_FALSE(player.canAct()) << "the tapped card was not played";
        ++cards;
      } else {
        acted = false;
      }
    }
    if (acted) continue;
    frames_.advance(16);
    if (!scheduler_.fireNext() && !state.active() && !player.canAct()) FAIL() << "the table stalled at step " << step;
  }

  ASSERT_EQ(state.payload()->status, MatchStatus::complete);
  EXPECT_GT(panels, 0);
  EXPECT_GT(cards, 0);
  EXPECT_EQ(tracked("game_completed"), 1);
  // One report a hand, the last one completing the match.
  ASSERT_FALSE(reports_.empty());
  EXPECT_EQ(reports_.size(), handWonBeats.size());
  EXPECT_EQ(tracked("round_completed"), static_cast<int>(reports_.size()));
  for (std::size_t i = 0; i + 1 < reports_.size(); ++i) EXPECT_FALSE(reports_[i].matchComplete) << "hand " << i;
  EXPECT_TRUE(reports_.back().matchComplete);
  EXPECT_EQ(reports_.back().matchWinner, state.payload()->winner);
  ASSERT_NE(screen->matchOverBanner(), nullptr);
  EXPECT_TRUE(screen->matchOverBanner()->isVisibleTo(screen.get()));
}

// A match whose bidding stands at 7 from two seats before the local one.
std::unique_ptr<OfflineYornSession> sessionWithStandingSeven() {
  for (int attempt = 0; attempt < 200; ++attempt) {
    OfflineYornSession fresh(1, std::nullopt, std::string("Me"));
    yorn::MatchState match = fresh.match();
    yorn::RoundState& round = match.round;
    auto apply = [&round](const yorn::RoundActionResult& result) {
      if (!result.round) return false;
      round = *result.round;
      return true;
    };
    if (!apply(yorn::cutDeck(round, round.turnSeat, 24)) || round.phase != yorn::RoundPhase::bidding) continue;
    if (!apply(yorn::placeBid(round, round.bidTurnSeat, 6))) continue;
    if (!apply(yorn::placeBid(round, round.bidTurnSeat, 7))) continue;
    const int mySeat = round.bidTurnSeat;
    std::vector<PlayerInfo> players = fresh.players();
    for (PlayerInfo& player : players) player.isBot = player.seat != mySeat;
    match.players = players;
    return OfflineYornSession::fromSaved(1, match, mySeat, players);
  }
  return nullptr;
}

TEST_F(YornScreenTest, StandingSevenOpensThePanelAtEight) {
  std::unique_ptr<OfflineYornSession> session = sessionWithStandingSeven();
  ASSERT_NE(session, nullptr);
  auto screen = screenOver(*session);
  ASSERT_FALSE(screen->start().has_value());
  ASSERT_TRUE(screen->decisions().ownBid);
  BidPanel* panel = screen->bidPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->inputs().minimum, 8);
  EXPECT_EQ(panel->inputs().currentBid, 7);
  EXPECT_EQ(panel->values().shownAmount, 8);
  EXPECT_EQ(panel->values().bidLabel, QStringLiteral("Bid 8"));
  EXPECT_FALSE(screen->biddingLabel()->isVisibleTo(screen.get()));

  // The bid flies to the own role mark, then goes to the session.
  tapPanel(*panel);
  EXPECT_EQ(session->match().round.highestBid->amount, 8);
  EXPECT_EQ(session->match().round.highestBid->seat, session->mySeat());
}

QAbstractButton* buttonNamed(QWidget& root, const QString& name);

// During the own bid the panel stands at (0, 0.4) of the screen unless that
// would cover the own seat, and the menu's corner and the picker's trigger
// stay what a click there reaches; the menu and the picker open.
// The own bid's panel stands at the alignment (0, 0.4) of the table, moved
// only as far as needed to keep clear of the top seat (its ring, name and
// bid mark) and of the whole own seat, and never over the menu's button or
// the picker's trigger: both still answer a click during the own bid.
TEST_F(YornScreenTest, TheOwnBidLeavesTheOwnSeatTheMenuAndThePickerFree) {
  for (const QSize size : {QSize(1280, 800), QSize(1280, 720), QSize(360, 640), QSize(1280, 1400)}) {
    SCOPED_TRACE(size.width() * 10000 + size.height());
    std::unique_ptr<OfflineYornSession> session = sessionWithStandingSeven();
    ASSERT_NE(session, nullptr);
    auto screen = screenOver(*session);
    screen->resize(size);
    ASSERT_FALSE(screen->start().has_value());
    QCoreApplication::processEvents();
    BidPanel* panel = screen->bidPanel();
    ASSERT_NE(panel, nullptr);
    const QRectF box = panel->currentLayout().panel.translated(panel->mapTo(screen.get(), QPoint(0, 0)));
    const QRectF table = QRectF(screen->tableArea()->geometry());
    const double aligned = table.top() + (table.height() - box.height()) / 2 * 1.4;
    const SeatAvatar* own = screen->tableArea()->seatWidget(session->mySeat());
    const QRectF ownBox = own->boxRect().translated(own->mapTo(screen.get(), QPoint(0, 0)));
    const SeatAvatar* top = screen->tableArea()->seatWidget(yornSeatAt(YornSeatPos::top, session->mySeat()));
    const QRectF topRoom = seatKeepOut(top->geometry(), top->mapTo(screen.get(), top->boxRect().topLeft()));
    EXPECT_LE(box.bottom(), ownBox.top() - 8 + 0.5);
    EXPECT_GE(box.top(), topRoom.bottom() - 0.5);
    EXPECT_NEAR(box.top(), std::clamp(aligned, topRoom.bottom(), ownBox.top() - 8 - box.height()), 1);
    EXPECT_NEAR(box.center().x(), size.width() / 2.0, 1);
    for (const QWidget* control : {static_cast<const QWidget*>(screen->optionsCorner()),
                                   static_cast<const QWidget*>(buttonNamed(*screen, QStringLiteral("Send a reaction")))}) {
      ASSERT_NE(control, nullptr);
      EXPECT_FALSE(box.intersects(QRectF(control->rect()).translated(control->mapTo(screen.get(), QPoint(0, 0)))))
          << control->metaObject()->className();
    }

    QWidget* corner = screen->optionsCorner()->findChild<QAbstractButton*>();
    if (corner == nullptr) corner = screen->optionsCorner();
    const QPoint cornerAt = corner->mapTo(screen.get(), corner->rect().center());
    QWidget* reached = screen->childAt(cornerAt);
    ASSERT_NE(reached, nullptr);
    EXPECT_TRUE(reached == corner || corner->isAncestorOf(reached) || screen->optionsCorner()->isAncestorOf(reached))
        << reached->metaObject()->className();
    QTest::mouseClick(reached, Qt::LeftButton, Qt::NoModifier, reached->mapFrom(screen.get(), cornerAt));
    EXPECT_NE(screen->optionsMenu(), nullptr);
    screen->closeMenu();
    QAbstractButton* trigger = buttonNamed(*screen, QStringLiteral("Send a reaction"));
    ASSERT_NE(trigger, nullptr);
    const QPoint triggerAt = trigger->mapTo(screen.get(), trigger->rect().center());
    EXPECT_EQ(screen->childAt(triggerAt), trigger);
    trigger->click();
    EXPECT_TRUE(screen->reactionPicker()->isOpen());
  }
}

QAbstractButton* buttonNamed(QWidget& root, const QString& name) {
  for (QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
    if (button->accessibleName() == name && button->isVisibleTo(&root)) return button;
  }
  ADD_FAILURE() << "no button " << name.toStdString();
  return nullptr;
}

std::vector<PlayerInfo> sixPlayers() {
  std::vector<PlayerInfo> players;
  const char* names[] = {"Me", "Ana", "Bo", "Cy", "Dee", "Eli"};
  for (int seat = 0; seat < 6; ++seat) players.push_back(PlayerInfo{seat, names[seat], seat != 0, {}});
  return players;
}

// Seat 2 stands at 6, seat 3 is to bid; the local seat is 0.
MatchViewPayload biddingPayload() {
  yorn::PlayerView view;
  view.phase = yorn::RoundPhase::bidding;
  view.highestBid = yorn::Bid{2, 6};
  view.bidTurnSeat = 3;
  view.turnSeat = 3;
  view.ownHand = {Card{Suit::s, 14}, Card{Suit::h, 9}};
  view.tricksWon = {0, 0};
  MatchViewPayload payload;
  payload.view = view.toJson();
  return payload;
}

// The local seat (0) won the bidding at 7 and leads the trick; `asker`, the
// last to play, is found void of diamonds and asks for the trump: the trick
// is full, every seat's card but the asker's.
MatchViewPayload trumpAskPayload(int asker) {
  yorn::PlayerView view;
  view.phase = yorn::RoundPhase::playing;
  view.highestBid = yorn::Bid{0, 7};
  view.bidderSeat = 0;
  view.pendingKavroSeat = asker;
  view.turnSeat = 0;
  view.currentTrick.leadSeat = (asker + 1) % 6;
  for (int k = 1; k < 6; ++k) {
    const int seat = (asker + k) % 6;
    view.currentTrick.plays.push_back(TrickPlay{seat, Card{Suit::d, 7 + seat}});
  }
  view.ownHand = {Card{Suit::s, 14}, Card{Suit::s, 9}, Card{Suit::h, 13}, Card{Suit::h, 10},
                  Card{Suit::d, 3},  Card{Suit::c, 11}, Card{Suit::c, 6}};
  view.tricksWon = {0, 0};
  MatchViewPayload payload;
  payload.view = view.toJson();
  payload.turn = TurnInfo{1, 0, TurnPhase::awaitingMove, 0, 0};
  return payload;
}

// The share of the pixels of `box` (clipped to the images) where `shown`
// differs from `bare`: what a piece painted there.
double paintedShare(const QImage& shown, const QImage& bare, const QRectF& box) {
  const QRect in = box.toAlignedRect() & shown.rect();
  if (in.isEmpty()) return 0;
  int painted = 0;
  for (int y = in.top(); y <= in.bottom(); ++y) {
    for (int x = in.left(); x <= in.right(); ++x) painted += shown.pixel(x, y) != bare.pixel(x, y) ? 1 : 0;
  }
  return static_cast<double>(painted) / (in.width() * in.height());
}

// The trump ask over a full trick, at a phone's size and a laptop's: where
// the middle of the table has no room, the panel rests away from its place;
// wherever it rests, its box keeps off every seat's picture and name, and it
// enters from the asker to where it rests (the "trump?" chip set off 36
// above the asker's picture, the panel grown out of there, as the entrance's
// formulas give). All of it is drawn wherever it passes, and so is the
// picked suit's flight to the trump badge.
TEST_F(YornScreenTest, TheTrumpAskEntersFromTheAskerToWhereItRestsOverAFullTrick) {
  for (const QSize size : {QSize(360, 640), QSize(1280, 720)}) {
    for (int asker = 1; asker < 6; ++asker) {
      SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + ", asker " +
                   std::to_string(asker));
      tools::ShownYornSession session(0, sixPlayers());
      session.show(trumpAskPayload(asker));
      auto screen = screenOver(session);
      screen->resize(size);
      ASSERT_FALSE(screen->start().has_value());
      QCoreApplication::processEvents();
      YornKavroPrompt* prompt = screen->kavroPrompt();
      ASSERT_NE(prompt, nullptr);
      frames_.advance(0);  // the first frame measures the entrance, which starts
      ASSERT_TRUE(prompt->isEntering());
      const QPointF origin = prompt->mapTo(screen.get(), QPointF(0, 0));
      const QRectF rest = prompt->currentLayout().panel.translated(origin);

      if (size.width() < 400) {
        const QRectF designed =
            SuitSelectPrompt::layout(prompt->options(), QSizeF(size), GameLayout::of(prompt).tableCard()).panel;
        EXPECT_GT(QLineF(designed.center(), rest.center()).length(), 40) << "the panel rests in the middle";
      }
      for (int seat = 0; seat < 6; ++seat) {
        const SeatAvatar* avatar = screen->tableArea()->seatWidget(seat);
        const QPointF at = avatar->mapTo(screen.get(), avatar->boxRect().topLeft());
        EXPECT_FALSE(rest.intersects(avatar->geometry().portrait().translated(at))) << "over the picture of " << seat;
        EXPECT_FALSE(rest.intersects(avatar->geometry().nameLine().translated(at))) << "over the name of " << seat;
      }

      const SeatAvatar* askerSeat = screen->tableArea()->seatWidget(asker);
      const QPointF askerPoint =
          askerSeat->geometry().portrait().translated(askerSeat->mapTo(screen.get(), askerSeat->boxRect().topLeft()))
              .center() -
          QPointF(0, 36);
      const SuitPromptMoment measured = prompt->moment();
      ASSERT_TRUE(measured.askerPoint && measured.panelCenter);
      EXPECT_LT(QLineF(*measured.askerPoint + origin, askerPoint).length(), 0.5) << "not from the asker";
      EXPECT_LT(QLineF(*measured.panelCenter + origin, rest.center()).length(), 0.5) << "not to where it rests";

      // What the prompt draws, against the table without it.
      const auto grabs = [&] {
        const QImage shown = screen->grab().toImage();
        prompt->hide();
        const QImage bare = screen->grab().toImage();
        prompt->show();
        return std::make_pair(shown, bare);
      };
      double at = 0;
      for (const double enter : {0.02, 0.3, 0.6}) {
        SCOPED_TRACE("entering " + std::to_string(enter));
        frames_.advance(enter * SuitSelectPrompt::kEnterMs - at);
        at = enter * SuitSelectPrompt::kEnterMs;
        const SuitPromptFrame fr = SuitSelectPrompt::frameAt(prompt->moment());
        const double e = curves::easeOutCubic().valueForProgress(prompt->moment().enter);
        ASSERT_TRUE(fr.chipCenter);
        EXPECT_LT(QLineF(*fr.chipCenter + origin, askerPoint + (rest.center() - askerPoint) * e).length(), 0.5)
            << "the chip is not on its way from the asker to where the panel rests";
        const auto [shown, bare] = grabs();
        if (fr.chipOpacity >= 0.5) {
          const QRectF chip = SuitSelectPrompt::chipBox(*fr.chipCenter + origin, fr.chipScale);
          EXPECT_GT(paintedShare(shown, bare, chip.adjusted(6, 6, -6, -6)), 0.6) << "the chip is not drawn";
        }
        if (fr.opacity >= 0.5) {
          const QPointF centre = rest.center() + fr.offset;
          EXPECT_GT(paintedShare(shown, bare, QRectF(centre - QPointF(8, 8), QSizeF(16, 16))), 0.6)
              << "the panel is not drawn on its way";
        }
      }
      frames_.advanceInFrames(SuitSelectPrompt::kEnterMs);
      ASSERT_FALSE(prompt->isEntering());

      const QPointF hearts = prompt->currentLayout().slots[1].center();
      QTest::mouseClick(prompt, Qt::LeftButton, Qt::NoModifier, hearts.toPoint());
      ASSERT_TRUE(prompt->isPicked());
      frames_.advance(0.6 * SuitSelectPrompt::kPickMs);
      const SuitPromptMoment flying = prompt->moment();
      ASSERT_TRUE(flying.flightFrom && flying.flightTo);
      const double t = curves::easeInOutCubic().valueForProgress(flying.pick);
      const QPointF badge = *flying.flightFrom + (*flying.flightTo - *flying.flightFrom) * t + origin;
      const auto [shown, bare] = grabs();
      EXPECT_GT(paintedShare(shown, bare, QRectF(badge - QPointF(6, 6), QSizeF(12, 12))), 0.5)
          << "the picked suit's flight is not drawn";
    }
  }
}

// Every beat-keyed progress comes from the event player's remaining beat
// time: it moves with the beat clock, holds still while the beat is paused
// (as while a result is shared) and goes on from there.
TEST_F(YornScreenTest, BeatProgressFollowsTheEventPlayerAndHoldsWhilePaused) {
  tools::ShownYornSession session(0, sixPlayers());
  session.show(biddingPayload(), Json{{"type", "bid_made"}, {"seat", 3}, {"amount", 7}});
  auto screen = screenOver(session);
  ASSERT_FALSE(screen->start().has_value());
  ASSERT_TRUE(screen->presentedState().active().has_value());
  constexpr double kBeatMs = YornPresentationBeats::kOtherBidMs;
  const auto ms = [](double value) {
    return std::chrono::duration_cast<BeatDuration>(std::chrono::duration<double, std::milli>(value));
  };

  scheduler_.advance(ms(kBeatMs / 2));
  frames_.advance(16);
  EXPECT_NEAR(screen->beatProgress(), 0.5, 1e-6);
  EXPECT_NEAR(screen->fxLayer()->progress(), 0.5, 1e-6);

  screen->eventPlayer().pause();
  scheduler_.advance(ms(kBeatMs));
  frames_.advance(16);
  EXPECT_NEAR(screen->beatProgress(), 0.5, 1e-6);
  EXPECT_NEAR(screen->fxLayer()->progress(), 0.5, 1e-6);

  screen->eventPlayer().resume();
  scheduler_.advance(ms(kBeatMs / 4));
  frames_.advance(16);
  EXPECT_NEAR(screen->beatProgress(), 0.75, 1e-6);
  EXPECT_NEAR(screen->fxLayer()->progress(), 0.75, 1e-6);
}

// At an online table: another seat's emote shows on its seat, a code outside
// the catalogue does not; the own pick shows at once, goes to the server and
// hides the picker until it expires; a tap on another seat asks for its
// profile, the own seat's does nothing.
TEST_F(YornScreenTest, ReactionsShowOnTheSeatsAndTheOwnOneHidesThePicker) {
  testing_support::FakeMatchSessionController online;
  tools::ShownYornSession session(0, sixPlayers(), &online);
  session.show(biddingPayload());
  std::vector<int> tapped;
  auto screen = screenOver(session, [&](YornPlayerGameScreenInputs& inputs) {
    inputs.mode = QStringLiteral("online");
    inputs.onRestart = nullptr;
    inputs.onSeatTap = [&tapped](int seat) { tapped.push_back(seat); };
  });
  ASSERT_FALSE(screen->start().has_value());
  ASSERT_TRUE(session.reactions.onEmote && session.reactions.onSticker);
  ASSERT_NE(screen->reactionPicker(), nullptr);
  EXPECT_TRUE(screen->reactionPicker()->isVisibleTo(screen.get()));

  const QString emote = emotes().front().code;
  session.reactions.onEmote(3, "not-an-emote");
  session.reactions.onSticker(4, "not-a-sticker");
  EXPECT_TRUE(screen->tableArea()->inputs().emotes.empty());
  EXPECT_TRUE(screen->tableArea()->inputs().stickers.empty());
  session.reactions.onEmote(3, emote.toStdString());
  ASSERT_EQ(screen->tableArea()->inputs().emotes.count(3), 1u);
  EXPECT_EQ(screen->tableArea()->inputs().emotes.at(3).code, emote);
  EXPECT_TRUE(screen->reactionPicker()->isVisibleTo(screen.get()));

  // The own sticker, picked from the tray: shown at once, then sent.
  ReactionPicker& picker = *screen->reactionPicker();
  buttonNamed(picker, QStringLiteral("Send a reaction"))->click();
  buttonNamed(picker, QStringLiteral("Cut cut cut!"))->click();
  ASSERT_EQ(screen->tableArea()->inputs().stickers.count(0), 1u);
  EXPECT_EQ(screen->tableArea()->inputs().stickers.at(0).code, QStringLiteral("sticker:cutcutcut"));
  EXPECT_EQ(online.stickersSent, std::vector<std::string>{"sticker:cutcutcut"});
  EXPECT_FALSE(screen->reactionPicker()->isVisibleTo(screen.get()));
  scheduler_.advance(std::chrono::milliseconds(kReactionLifetimeMs + 1));
  EXPECT_TRUE(screen->reactionPicker()->isVisibleTo(screen.get()));
  EXPECT_TRUE(screen->tableArea()->inputs().emotes.empty());

  QTest::mouseClick(screen->tableArea()->seatWidget(2), Qt::LeftButton);
  QTest::mouseClick(screen->tableArea()->seatWidget(0), Qt::LeftButton);
  EXPECT_EQ(tapped, std::vector<int>{2});
}

// Sharing the hand's result holds the hand-won beat still until the share is
// done, under the title "3v3"; the offline menu restarts or quits; a kick
// names the seat.
TEST_F(YornScreenTest, SharingHoldsTheBeatMenuAndKickToast) {
  RecordingShareService shares;
  ScopedShareService scopedShares(&shares);
  tools::ShownYornSession session(0, sixPlayers());
  yorn::PlayerView view;
  view.phase = yorn::RoundPhase::complete;
  view.highestBid = yorn::Bid{0, 7};
  view.bidderSeat = 0;
  view.kavroSuit = Suit::s;
  view.tricksWon = {7, 1};
  view.lead = 12;
  MatchViewPayload payload;
  payload.view = view.toJson();
  session.show(payload, Json{{"type", "hand_won"}, {"team", 0}, {"points", 7}, {"bidderSucceeded", true}});
  auto screen = screenOver(session);
  ASSERT_FALSE(screen->start().has_value());
  ASSERT_TRUE(screen->decisions().handWonBeat);
  const double beatMs = std::chrono::duration<double, std::milli>(screen->presentedState().active()->duration).count();
  scheduler_.advance(std::chrono::duration_cast<BeatDuration>(std::chrono::duration<double, std::milli>(beatMs / 2)));
  frames_.advance(16);
  const double held = screen->beatProgress();

  screen->shareHandResult(*screen->decisions().play);
  screen->shareHandResult(*screen->decisions().play);  // a second press while sharing does nothing
  EXPECT_TRUE(screen->isSharing());
  EXPECT_TRUE(screen->eventPlayer().isPaused());
  scheduler_.advance(std::chrono::milliseconds(static_cast<int>(beatMs)));
  EXPECT_DOUBLE_EQ(screen->beatProgress(), held);
  QTest::qWait(1);
  QCoreApplication::processEvents();
  EXPECT_FALSE(screen->isSharing());
  EXPECT_FALSE(screen->eventPlayer().isPaused());
  ASSERT_EQ(shares.requests.size(), 1u);
  EXPECT_EQ(shares.requests[0].title, QStringLiteral("3v3"));
  EXPECT_EQ(shares.requests[0].text, yornHandShareMessage(handEffectCopy(true, true, 7), true, true, 7));
  QFile::remove(shares.requests[0].filePath);

  screen->openMenu();
  ASSERT_NE(screen->optionsMenu(), nullptr);
  EXPECT_EQ(screen->optionsMenu()->buttonLabels(), (QStringList{"Restart Match", "Quit"}));

  screen->showKickedToast(3, "inactivity");
  EXPECT_EQ(screen->toastText(), QStringLiteral("Cy got kicked (inactivity)"));
  screen->showKickedToast(9, "other");
  EXPECT_EQ(screen->toastText(), QStringLiteral("A player got kicked"));
}

}  // namespace
}  // namespace zolv::player_yorn_screen_test
