// A whole offline match played through the four-player table view: the real
// session, port, event player and playbook on a hand-stepped beat clock, the
// local player acting only when the view's hand (or the phase) allows it,
// and every few steps a frame of the view painted.

#include <gtest/gtest.h>

#include <QImage>

#include "engine/round.h"
#include "engine_test_support.h"
#include "player/beat_scheduler.h"
#include "player/event_player.h"
#include "kavro/kavro_session_player_port.h"
#include "kavro/kavro_table_view.h"
#include "kavro/kavro_playbook.h"
#include "player/presented_state.h"
#include "player/widgets/interactive_hand.h"
#include "session/offline_kavro_session.h"

namespace zolv::player_kavro_table_match_test {
namespace {

class KavroTableMatchTest : public testing_support::RealEngineTest {};

TEST_F(KavroTableMatchTest, WholeOfflineMatchThroughTheView) {
  OfflineKavroSession session(1, std::nullopt, std::string("Me"));
  KavroSessionPlayerPort port(session);
  ManualBeatScheduler scheduler;
  PresentedState state;
  FrameClock frames(FrameClock::Mode::manual);
  EventPlayer player(kavroPlaybook(), port, state, &scheduler);
  KavroTableView view(player, nullptr, &frames);
  KavroTableViewInputs inputs;
  inputs.players = session.players();
  inputs.mySeat = session.mySeat();
  view.setInputs(inputs);
  view.resize(1280, 800);
  view.show();
  ASSERT_FALSE(player.start().has_value());

  QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
  int beats = 0, cards = 0;
  for (int step = 0; step < 20000; ++step) {
    const std::optional<MatchViewPayload>& payload = state.payload();
    if (payload && payload->status == MatchStatus::complete && !state.active()) break;
    if (player.canAct() && payload) {
      const PlayerView presented = PlayerView::fromJson(payload->view);
      switch (presented.phase) {
        case RoundPhase::awaitingCut:
          player.act(KavroAction{CutDeckAction{26}});
          break;
        case RoundPhase::awaitingTrump:
          player.act(KavroAction{DeclareTrumpAction{presented.ownHand.front().suit}});
          break;
        case RoundPhase::playing: {
          // What the view offers is what the rules allow.
          const InteractiveHandInputs& hand = view.hand()->inputs();
          ASSERT_TRUE(hand.enabled);
          ASSERT_FALSE(hand.legalCards.empty());
          player.act(KavroAction{PlayCardAction{hand.legalCards.front()}});
          ++cards;
          break;
        }
        default:
          break;
      }
      continue;
    }
    if (state.active()) {
      ++beats;
      // Half-way through each beat, a frame; then the rest of the beat.
      const auto half = std::chrono::duration_cast<BeatDuration>(state.active()->duration / 2);
      scheduler.advance(half);
      frames.advance(16);
      if (beats % 25 == 0) view.render(&frame);
    }
    if (!scheduler.fireNext() && !state.active() && !player.canAct()) {
      FAIL() << "the table stalled at step " << step;
    }
  }
  ASSERT_TRUE(state.payload().has_value());
  EXPECT_EQ(state.payload()->status, MatchStatus::complete);
  // A round scores at most 3 points, so a match to 7 has at least three
  // rounds, each of at least seven tricks.
  EXPECT_GE(cards, 3 * 7);
  EXPECT_TRUE(view.matchBanner() != nullptr && view.matchBanner()->isVisible());
}

}  // namespace
}  // namespace zolv::player_kavro_table_match_test
