// Six-player bots playing whole hands through the real rules: every cut, bid,
// kavro suit and card is accepted, and every card is legal.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "bots_test_support.h"
#include "rng.h"
#include "yorn/bots/level1.h"
#include "yorn/deck.h"
#include "yorn/match_engine.h"
#include "yorn/round.h"
#include "yorn/view.h"

namespace zolv::bots::testing {
namespace {

namespace yb = yorn::bots::level1;

// Each of the 200 hands rotates the dealer with `game % 6`. Seats where `(game + s) % 3 == 0` play
// level 1 and the rest play level 2, so which seats play level 1 shifts from hand to hand.
TEST(YornBotPlay, WholeHandsAtLevelsOneAndTwo) {
  rng::seed_for_tests(0x5eed'0006);  // a reproducible driver; no outcome is pinned
  int plays = 0;
  int played_hands = 0;
  int kavro_named = 0;
  for (int game = 0; game < 200; ++game) {
    SCOPED_TRACE("hand " + std::to_string(game));
    const Seat dealer = static_cast<Seat>(game % 6);
    std::array<int, yorn::kSeats> levels{};
    for (std::size_t s = 0; s < yorn::kSeats; ++s) levels[s] = ((game + static_cast<int>(s)) % 3 == 0) ? 1 : 2;

    // A fresh shuffled deck with hand number 1. The first seat in `bid_order` cuts, at an index
    // the bot picks within the remaining deck.
    yorn::RoundState hand = yorn::match_engine::begin_hand(dealer, 1, yorn::deck::shuffled(yorn::deck::fresh_deck()));
    ASSERT_FALSE(hand.bid_order.empty());
    yorn::ActionResult step = yorn::round::cut_deck(
        hand, hand.bid_order.front(), yb::choose_cut(static_cast<std::uint32_t>(hand.remaining_deck.size())));
    ASSERT_TRUE(step.ok) << step.error;
    hand = step.round;

    // `get_match_view` takes a whole match, so the current round is wrapped in an otherwise
    // default `MatchState`. It is rebuilt on each call, so it always reflects the latest `hand`.
    auto view_of = [&](Seat seat) {
      yorn::MatchState match;
      match.round = hand;
      return yorn::view::get_match_view(match, seat);
    };

    while (hand.phase == yorn::RoundPhase::Bidding) {
      const Seat seat = hand.bid_turn_seat;
      const std::optional<std::uint32_t> bid = yb::choose_bid(view_of(seat));
      step = bid.has_value() ? yorn::round::place_bid(hand, seat, *bid) : yorn::round::pass_bid(hand, seat);
      ASSERT_TRUE(step.ok) << step.error;
      hand = step.round;
    }
    // If every seat passed, there is no play phase to drive.
    if (hand.phase == yorn::RoundPhase::NoBid) continue;
    ++played_hands;

    while (hand.phase == yorn::RoundPhase::Playing) {
      // While a kavro suit is pending, the bidder names it from their own hand instead of a card
      // being played.
      if (hand.pending_kavro_seat.has_value()) {
        ASSERT_TRUE(hand.bidder_seat.has_value());
        const Seat bidder = *hand.bidder_seat;
        step = yorn::round::declare_kavro(hand, bidder, yb::choose_kavro(hand.hands.at(bidder)));
        ++kavro_named;
      } else {
        const Seat seat = hand.turn_seat;
        const Card card = checked_bot_card<SixPlayer>(view_of(seat), levels.at(seat));
        step = yorn::round::play_card(hand, seat, card);
        ++plays;
      }
      ASSERT_TRUE(step.ok) << step.error;
      hand = step.round;
    }
    EXPECT_EQ(hand.phase, yorn::RoundPhase::Complete);
  }
  EXPECT_GT(played_hands, 0);
  EXPECT_GT(kavro_named, 0);
  // Each played hand must average more than one card per seat, so play went past the first trick.
  EXPECT_GT(plays, played_hands * 6);
}

}  // namespace
}  // namespace zolv::bots::testing
