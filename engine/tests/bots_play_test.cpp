// Four-player bots playing whole rounds through the real rules: every cut,
// trump decision and card is accepted, and every card is legal.
#include <gtest/gtest.h>

#include <array>
#include <variant>

#include "bots/level1.h"
#include "bots_test_support.h"
#include "deck.h"
#include "match_engine.h"
#include "rng.h"
#include "round.h"
#include "view.h"

namespace zolv::bots::testing {
namespace {

TEST(BotPlay, WholeRoundsAtLevelsOneAndTwo) {
  rng::seed_for_tests(0x5eed'0006);  // a reproducible driver; no outcome is pinned
  int plays = 0;
  int deferred = 0;
  for (int game = 0; game < 200; ++game) {
    SCOPED_TRACE("round " + std::to_string(game));
    const Seat dealer = static_cast<Seat>(game % 4);
    // Mixed tables: levels per seat, shifted each round.
    std::array<int, kSeats> levels{};
    for (std::size_t s = 0; s < kSeats; ++s) levels[s] = ((game + static_cast<int>(s)) % 3 == 0) ? 1 : 2;

    RoundState round = match_engine::begin_round(dealer, 1, deck::shuffled(deck::fresh_deck()));
    const Seat hakem = round.hakem_seat;
    ActionResult step = round::cut_deck(
        round, hakem, level1::choose_cut_point(static_cast<std::uint32_t>(round.remaining_deck.size())));
    ASSERT_TRUE(step.ok) << step.error;
    round = step.round;

    const level1::TrumpDecision decision = level1::choose_trump_decision(round.hands.at(hakem));
    if (const auto* declare = std::get_if<level1::Declare>(&decision)) {
      step = round::declare_trump(round, hakem, declare->suit);
    } else {
      ++deferred;
      step = round::defer_trump(round, hakem, std::get<level1::Defer>(decision).position);
    }
    ASSERT_TRUE(step.ok) << step.error;
    round = step.round;
    if (round.phase == RoundPhase::AwaitingDeferredReveal) {
      step = round::reveal_deferred_trump(round);
      ASSERT_TRUE(step.ok) << step.error;
      round = step.round;
    }

    while (round.phase == RoundPhase::Playing) {
      MatchState match;
      match.round = round;
      const Seat seat = round.turn_seat;
      const view::MatchView seen = view::get_match_view(match, seat);
      const Card card = checked_bot_card<FourPlayer>(seen, levels.at(seat));
      step = round::play_card(round, seat, card);
      ASSERT_TRUE(step.ok) << step.error;
      round = step.round;
      ++plays;
    }
    EXPECT_EQ(round.phase, RoundPhase::Complete);
  }
  EXPECT_GT(plays, 200 * 4 * 7);  // a round holds at least seven full tricks
  (void)deferred;                 // deferral hands are rare; the rule has its own table
}

}  // namespace
}  // namespace zolv::bots::testing
