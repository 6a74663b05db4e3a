// Four-player level-3 card counting: the predicates on hand-built views.
#include <gtest/gtest.h>

#include <vector>

#include "bots/level3.h"
#include "bots_test_support.h"

namespace zolv::bots::testing {
namespace {

namespace level3 = zolv::bots::level3;

// A completed trick in which the Ace of spades fell.
CompletedTrick ace_of_spades_trick() { return done(3, {{1, S(4)}, {0, S(6)}, {3, S(14)}, {2, S(2)}}); }

TEST(Level3Counting, HighestRemainingCountsPlayedCardsOnly) {
  // Nothing above the King played: neither holds.
  const auto open = four(Suit::H, {S(13), H(4)});
  EXPECT_FALSE(level3::is_highest_remaining_of_suit(open, Suit::S, 13));
  EXPECT_FALSE(level3::all_higher_accounted(open, Suit::S, 13));

  // The Ace fell in a completed trick, or in the trick in progress.
  for (const auto& v : {four(Suit::H, {S(13), H(4)}, {}, {ace_of_spades_trick()}),
                        four(Suit::H, {S(13), H(4)}, {{1, S(14)}})}) {
    EXPECT_TRUE(level3::is_highest_remaining_of_suit(v, Suit::S, 13));
    EXPECT_TRUE(level3::all_higher_accounted(v, Suit::S, 13));
    EXPECT_TRUE(level3::suit_ace_has_fallen(v, Suit::S));
  }

  // The bot holds the Ace itself: accounted for, but not played.
  const auto held = four(Suit::H, {S(13), S(14)});
  EXPECT_FALSE(level3::is_highest_remaining_of_suit(held, Suit::S, 13));
  EXPECT_TRUE(level3::all_higher_accounted(held, Suit::S, 13));
  EXPECT_FALSE(level3::suit_ace_has_fallen(held, Suit::S));

  // Nothing is above an Ace; one gap in the walk is enough to fail.
  EXPECT_TRUE(level3::is_highest_remaining_of_suit(open, Suit::D, 14));
  EXPECT_TRUE(level3::all_higher_accounted(open, Suit::D, 14));
  const auto gap = four(Suit::H, {S(12), S(14)});
  EXPECT_FALSE(level3::all_higher_accounted(gap, Suit::S, 11));  // the King is out
  EXPECT_FALSE(level3::all_higher_accounted(gap, Suit::S, 12));
  EXPECT_TRUE(level3::all_higher_accounted(gap, Suit::S, 13));
}

TEST(Level3Counting, VoidsAndRiskySuits) {
  const std::vector<Suit> hearts{Suit::H};
  const auto one = four(Suit::S, {H(4)}, {}, {}, {{1, Suit::H}});
  EXPECT_FALSE(level3::opponents_void_in(one, Suit::H));
  EXPECT_EQ(level3::risky_suits(one, hearts), hearts);

  const auto both = four(Suit::S, {H(4)}, {}, {}, {{1, Suit::H}, {3, Suit::H}});
  EXPECT_TRUE(level3::opponents_void_in(both, Suit::H));

  // Void in trump as well: that opponent cannot ruff.
  const auto no_trump_left = four(Suit::S, {H(4)}, {}, {}, {{1, Suit::H}, {1, Suit::S}});
  EXPECT_TRUE(level3::risky_suits(no_trump_left, hearts).empty());

  // A partner's void is no risk; with no trump named, a void is enough.
  EXPECT_TRUE(level3::risky_suits(four(Suit::S, {H(4)}, {}, {}, {{2, Suit::H}}), hearts).empty());
  const auto no_trump = four(std::nullopt, {H(4)}, {}, {}, {{3, Suit::H}, {3, Suit::S}});
  EXPECT_EQ(level3::risky_suits(no_trump, hearts), hearts);

  // The trump suit is never risky; the given order is kept.
  const auto trump_void = four(Suit::S, {H(4)}, {}, {}, {{1, Suit::S}, {1, Suit::C}, {3, Suit::D}});
  const std::vector<Suit> asked{Suit::S, Suit::D, Suit::H, Suit::C};
  EXPECT_EQ(level3::risky_suits(trump_void, asked), (std::vector<Suit>{Suit::D}));
}

TEST(Level3Counting, SureSuitWinners) {
  const std::vector<Card> queen_ace{H(12), H(14)};
  const auto king_out = four(Suit::S, queen_ace);
  EXPECT_EQ(describe(level3::sure_suit_winners(king_out, queen_ace)), "14H");

  const auto king_played = four(Suit::S, queen_ace, {}, {done(1, {{1, H(13)}, {0, H(2)}, {3, H(3)}, {2, H(4)}})});
  EXPECT_EQ(describe(level3::sure_suit_winners(king_played, queen_ace)), "12H 14H");
  EXPECT_TRUE(level3::sure_suit_winners(king_played, {}).empty());
}

TEST(Level3Counting, CardIsSureWinner) {
  // Both opponents void in diamonds and in trump: even a low diamond wins.
  const auto void_both = four(Suit::S, {D(4), H(9)}, {}, {},
                              {{1, Suit::D}, {3, Suit::D}, {1, Suit::S}, {3, Suit::S}});
  EXPECT_TRUE(level3::card_is_sure_winner(void_both, D(4)));
  // One of them may still ruff.
  const auto may_ruff = four(Suit::S, {D(4), H(9)}, {}, {}, {{1, Suit::D}, {3, Suit::D}, {1, Suit::S}});
  EXPECT_FALSE(level3::card_is_sure_winner(may_ruff, D(4)));
  // A trump needs only the voids in its own suit.
  const auto trump_void = four(Suit::S, {S(3)}, {}, {}, {{1, Suit::S}, {3, Suit::S}});
  EXPECT_TRUE(level3::card_is_sure_winner(trump_void, S(3)));

  // Otherwise: an own card with every higher card of its suit accounted for.
  const auto ace = four(Suit::S, {H(14), H(13), D(4)});
  EXPECT_TRUE(level3::card_is_sure_winner(ace, H(14)));
  EXPECT_TRUE(level3::card_is_sure_winner(ace, H(13)));
  EXPECT_FALSE(level3::card_is_sure_winner(ace, D(4)));
  EXPECT_FALSE(level3::card_is_sure_winner(ace, C(14)));  // not in the hand
}

TEST(Level3Counting, SeatsOutsideTheGameAreFaults) {
  auto v = four(Suit::S, {H(4), H(5)});
  v.teammate_seat = 4;
  EXPECT_THROW(level3::lead_smart(v, v.own_hand), EngineFault);
}

}  // namespace
}  // namespace zolv::bots::testing
