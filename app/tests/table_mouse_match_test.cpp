// A whole offline match of each game played with the mouse alone, through
// the real game screens, in a small window (360x640) and a laptop one
// (1280x720): the cut is a slide on the deck, the trump a click on its card,
// a bid a click on the panel's button, a card two clicks on the strip of it
// that shows. Before each click the test asks the screen which widget lies
// under the point, so a piece that covers what the player must reach fails
// the test, and so does a table that waits for a move nobody can make.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <string>

#include "engine_test_support.h"
#include "player/beat_scheduler.h"
#include "player/event_player.h"
#include "kavro/kavro_session_player_port.h"
#include "kavro/player_game_screen.h"
#include "player/presented_state.h"
#include "yorn/yorn_player_game_screen.h"
#include "yorn/yorn_session_player_port.h"
#include "session/offline_kavro_session.h"
#include "session/offline_yorn_session.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/table/cut_deck.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/table/locator_keys.h"
#include "widgets/table/trump_prompt.h"
#include "yorn/widgets/bid_panel.h"
#include "yorn/widgets/kavro_prompt.h"

namespace zolv::table_mouse_match_test {
namespace {

// Whether a click at `point` (in `screen`'s coordinates) reaches `target`:
// the top-most widget there is the target or inside it.
::testing::AssertionResult reaches(QWidget& screen, QPoint point, const QWidget* target) {
  if (!screen.rect().contains(point)) {
    return ::testing::AssertionFailure() << "(" << point.x() << "," << point.y() << ") is outside the window";
  }
  const QWidget* hit = screen.childAt(point);
  for (const QWidget* w = hit; w != nullptr; w = w->parentWidget()) {
    if (w == target) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << point.x() << "," << point.y() << ") lands on "
                                       << (hit ? hit->metaObject()->className() : "nothing") << " instead of "
                                       << target->metaObject()->className();
}

void click(QWidget& screen, QPoint point) {
  QWidget* target = screen.childAt(point);
  if (target == nullptr) target = &screen;
  QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&screen, point));
}

// A short slide down the deck: the overlay cuts where a slide ends.
void slide(QWidget* deck, QPointF from, QPointF to) {
  QMouseEvent press(QEvent::MouseButtonPress, from, deck->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(deck, &press);
  QMouseEvent move(QEvent::MouseMove, to, deck->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(deck, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, to, deck->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(deck, &release);
}

class MouseMatch : public testing_support::RealEngineTest, public ::testing::WithParamInterface<QSize> {
 protected:
  // Lets the frames run until `done` holds (at most ~8 s of frames).
  template <typename Done>
  bool framesUntil(Done done) {
    for (int i = 0; i < 500 && !done(); ++i) frames_.advance(16);
    return done();
  }

  // One move of the own seat through the screen's pieces, if one is open;
  // false when the screen waits for no move of the own seat.
  template <typename Screen>
  bool cutWithTheMouse(Screen& screen) {
    CutDeckOverlay* overlay = screen.cutOverlay();
    if (overlay == nullptr) return false;
    framesUntil([&] { return overlay->deckBox()->isVisible(); });
    QWidget* deck = overlay->deckBox();
    const QPoint middle = deck->mapTo(&screen, deck->rect().center());
    EXPECT_TRUE(reaches(screen, middle, deck));
    slide(deck, QPointF(deck->width() / 2.0, deck->height() * 0.3), QPointF(deck->width() / 2.0, deck->height() * 0.5));
    return framesUntil([&] { return !screen.eventPlayer().canAct(); });
  }

  template <typename Screen>
  bool playCardWithTheMouse(Screen& screen, const Card& card) {
    // The row comes to rest first: while it closes up it overlaps more.
    frames_.advanceInFrames(400);
    for (int tap = 0; tap < 2 && screen.eventPlayer().canAct(); ++tap) {
      const std::optional<QPoint> at = screen.handCardCenter(card);
      if (!at) return false;
      EXPECT_TRUE(reaches(screen, *at, screen.handWidget())) << "tap " << tap;
      click(screen, *at);
      frames_.advanceInFrames(200);
    }
    return !screen.eventPlayer().canAct();
  }

  bool clickSuit(QWidget& screen, SuitSelectPrompt& prompt, Suit suit) {
    frames_.advanceInFrames(600);  // the prompt's entrance
    const std::optional<QPointF> slot = LocatorRegistry::instance().globalCenter(prompt.slotKey(suit));
    if (!slot) return false;
    const QPoint at = screen.mapFromGlobal(slot->toPoint());
    EXPECT_TRUE(reaches(screen, at, &prompt));
    click(screen, at);
    frames_.advanceInFrames(600);  // the suit's flight to the badge
    return true;
  }

  // Runs the beats and the bots until the own seat may move; false when the
  // table stalls.
  bool untilOwnMove(EventPlayer& player, const PresentedState& state, bool& over) {
    for (int step = 0; step < 5000; ++step) {
      const std::optional<MatchViewPayload>& payload = state.payload();
      if (payload && payload->status == MatchStatus::complete && !state.active()) {
        over = true;
        return true;
      }
      if (player.canAct()) return true;
      if (const std::optional<ActiveTween>& beat = state.active()) {
        scheduler_.advance(std::chrono::duration_cast<BeatDuration>(beat->duration / 2));
        frames_.advance(16);
      }
      frames_.advance(16);
      if (!scheduler_.fireNext() && !state.active() && !player.canAct()) return false;
    }
    return false;
  }

  // Plays the own seat through the screen's pieces until the match is over:
  // the deck cut with a slide, the game's own prompts by `ownPrompt` (it sets
  // `took` when one was open and answered), the cards by clicks on the hand.
  template <typename Screen, typename OwnPrompt>
  void playWithTheMouse(Screen& screen, int moves, int& cuts, int& cards, OwnPrompt ownPrompt) {
    for (int move = 0; move < moves; ++move) {
      bool over = false;
      ASSERT_TRUE(untilOwnMove(screen.eventPlayer(), screen.presentedState(), over)) << "the table stalled";
      if (over) return;
      const auto& d = screen.decisions();
      if (d.ownCut) {
        ASSERT_TRUE(cutWithTheMouse(screen)) << "the slide did not cut";
        ++cuts;
        continue;
      }
      bool took = false;
      ownPrompt(d, took);
      if (::testing::Test::HasFatalFailure()) return;
      if (took) continue;
      if (d.handEnabled) {
        ASSERT_FALSE(d.legalCards.empty());
        ASSERT_TRUE(playCardWithTheMouse(screen, d.legalCards[static_cast<std::size_t>(move) % d.legalCards.size()]))
            << "the clicked card was not played";
        ++cards;
      } else {
        FAIL() << "the own seat may act, but the screen offers nothing";
      }
    }
  }

  ManualBeatScheduler scheduler_;
  FrameClock frames_{FrameClock::Mode::manual};
};

TEST_P(MouseMatch, FourPlayerMatch) {
  OfflineKavroSession session(1, std::nullopt, std::string("Me"));
  PlayerGameScreenInputs inputs;
  inputs.port = std::make_unique<KavroSessionPlayerPort>(session);
  inputs.onRestart = [] {};
  inputs.aiLevel = 1;
  inputs.scheduler = &scheduler_;
  inputs.frames = &frames_;
  PlayerGameScreen screen(std::move(inputs));
  screen.resize(GetParam());
  screen.show();
  ASSERT_FALSE(screen.start().has_value());
  int cuts = 0, trumps = 0, cards = 0;
  playWithTheMouse(screen, 2000, cuts, cards, [&](const KavroScreenDecisions& d, bool& took) {
    if (!d.trumpChoice) return;
    TrumpPrompt* prompt = screen.trumpPrompt();
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(clickSuit(screen, *prompt, Suit::s));
    ASSERT_FALSE(screen.eventPlayer().canAct()) << "the clicked suit was not named";
    ++trumps;
    took = true;
  });
  if (HasFatalFailure()) return;
  EXPECT_EQ(screen.presentedState().payload()->status, MatchStatus::complete);
  EXPECT_TRUE(screen.decisions().matchOverAtRest);
  EXPECT_GT(cards, 7);
  // The own team may never hold the trump in a short match; when it did,
  // its cut and its trump went through the mouse too.
  EXPECT_EQ(cuts > 0, trumps > 0);
}

TEST_P(MouseMatch, SixPlayerMatch) {
  OfflineYornSession session(1, std::nullopt, std::string("Me"));
  YornPlayerGameScreenInputs inputs;
  inputs.port = std::make_unique<YornSessionPlayerPort>(session);
  inputs.onRestart = [] {};
  inputs.aiLevel = 1;
  inputs.scheduler = &scheduler_;
  inputs.frames = &frames_;
  inputs.reportHand = [](const YornHandReport&) {};
  YornPlayerGameScreen screen(std::move(inputs));
  screen.resize(GetParam());
  screen.show();
  ASSERT_FALSE(screen.start().has_value());
  int cuts = 0, bids = 0, cards = 0;
  playWithTheMouse(screen, 3000, cuts, cards, [&](const YornScreenDecisions& d, bool& took) {
    if (d.ownBid) {
      BidPanel* panel = screen.bidPanel();
      ASSERT_NE(panel, nullptr);
      frames_.advanceInFrames(400);  // the panel's entrance
      QWidget* button = panel->values().canBid ? static_cast<QWidget*>(panel->bidButton())
                                               : static_cast<QWidget*>(panel->passButton());
      const QPoint at = button->mapTo(&screen, button->rect().center());
      ASSERT_TRUE(reaches(screen, at, button));
      click(screen, at);
      framesUntil([&] { return !screen.eventPlayer().canAct(); });
      ASSERT_FALSE(screen.eventPlayer().canAct()) << "the clicked bid was not made";
      ++bids;
      took = true;
    } else if (d.ownTrumpPick) {
      YornKavroPrompt* prompt = screen.kavroPrompt();
      ASSERT_NE(prompt, nullptr);
      const yorn::PlayerView view = yorn::PlayerView::fromJson(screen.presentedState().payload()->view);
      ASSERT_TRUE(clickSuit(screen, *prompt, view.ownHand.front().suit));
      ASSERT_FALSE(screen.eventPlayer().canAct()) << "the clicked suit was not named";
      took = true;
    }
  });
  if (HasFatalFailure()) return;
  EXPECT_EQ(screen.presentedState().payload()->status, MatchStatus::complete);
  EXPECT_GT(bids, 0);
  EXPECT_GT(cards, 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, MouseMatch, ::testing::Values(QSize(360, 640), QSize(1280, 720)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                           return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

}  // namespace
}  // namespace zolv::table_mouse_match_test
