// Six-player level-3 card counting: three opponents, two partners and a kavro
// suit that may still be unnamed. The bot sits at seat 0 (partners 2 and 4,
// opponents 1, 3 and 5).
#include <gtest/gtest.h>

#include <vector>

#include "bots_test_support.h"
#include "fault.h"
#include "yorn/bots/level3.h"

namespace zolv::bots::testing {
namespace {

namespace level3 = zolv::yorn::bots::level3;

// opponents_void_in needs each of the three opponents (seats 1, 3 and 5) void in the suit. Two of
// three is not enough, and a void at partner seat 4 does not stand in for the missing opponent.
TEST(YornLevel3Counting, AllThreeOpponentsMustBeVoid) {
  EXPECT_FALSE(level3::opponents_void_in(six(Suit::S, {H(4)}, {}, {}, {{1, Suit::H}, {3, Suit::H}}), Suit::H));
  EXPECT_FALSE(level3::opponents_void_in(six(Suit::S, {H(4)}, {}, {}, {{1, Suit::H}, {3, Suit::H}, {4, Suit::H}}),
                                         Suit::H));  // seat 4 is a partner
  EXPECT_TRUE(level3::opponents_void_in(six(Suit::S, {H(4)}, {}, {}, {{1, Suit::H}, {3, Suit::H}, {5, Suit::H}}),
                                        Suit::H));

  // Every opponent is void in both diamonds and the kavro suit, spades. No one can beat D(4) by
  // following or by ruffing, so it counts as a sure winner.
  const Voids diamonds_and_kavro{{1, Suit::D}, {3, Suit::D}, {5, Suit::D}, {1, Suit::S}, {3, Suit::S}, {5, Suit::S}};
  EXPECT_TRUE(level3::card_is_sure_winner(six(Suit::S, {D(4), H(9)}, {}, {}, diamonds_and_kavro), D(4)));
  Voids one_may_ruff = diamonds_and_kavro;
  // pop_back drops the last entry, seat 5's spade void. Seat 5 may then hold a spade and ruff the
  // diamond, so D(4) is no longer sure.
  one_may_ruff.pop_back();
  EXPECT_FALSE(level3::card_is_sure_winner(six(Suit::S, {D(4), H(9)}, {}, {}, one_may_ruff), D(4)));
  // While the kavro is unnamed, nobody can ruff.
  EXPECT_TRUE(level3::card_is_sure_winner(six(std::nullopt, {D(4)}, {}, {}, {{1, Suit::D}, {3, Suit::D}, {5, Suit::D}}),
                                          D(4)));
}

TEST(YornLevel3Counting, RiskySuitsFollowTheKavro) {
  const std::vector<Suit> asked{Suit::H, Suit::C};
  // Seat 3 is void in clubs and spades. While the kavro is unnamed, the clubs void makes clubs
  // risky. Once spades is named, the spade void means seat 3 cannot ruff, and no asked suit is
  // risky.
  const auto unnamed = six(std::nullopt, {H(4)}, {}, {}, {{3, Suit::C}, {3, Suit::S}});
  EXPECT_EQ(level3::risky_suits(unnamed, asked), (std::vector<Suit>{Suit::C}));
  const auto named = six(Suit::S, {H(4)}, {}, {}, {{3, Suit::C}, {3, Suit::S}});
  EXPECT_TRUE(level3::risky_suits(named, asked).empty());
  // Voids held only by partners (seats 2 and 4) make no asked suit risky.
  const auto partner_void = six(std::nullopt, {H(4)}, {}, {}, {{2, Suit::C}, {4, Suit::H}});
  EXPECT_TRUE(level3::risky_suits(partner_void, asked).empty());

  const std::vector<Suit> risky{Suit::C, Suit::D};
  // is_risky is a membership test on the given list, so an empty list reports no suit as risky.
  EXPECT_TRUE(level3::is_risky(risky, Suit::D));
  EXPECT_FALSE(level3::is_risky(risky, Suit::H));
  EXPECT_FALSE(level3::is_risky({}, Suit::H));
}

TEST(YornLevel3Counting, MastersAndSureWinners) {
  const std::vector<Card> queen_ace{H(12), H(14)};
  // No King of hearts has been seen, so of Queen and Ace only the Ace is sure. The King is not the
  // highest heart left because the bot's own Ace is above it. That Ace is in the bot's own hand,
  // though, so every card above the King is accounted for.
  const auto king_out = six(Suit::S, queen_ace);
  EXPECT_EQ(describe(level3::sure_suit_winners(king_out, queen_ace)), "14H");
  EXPECT_FALSE(level3::is_highest_remaining_of_suit(king_out, Suit::H, 13));
  EXPECT_TRUE(level3::all_higher_accounted(king_out, Suit::H, 13));

  // Seat 5 has played the King to the current trick. Both the Queen and the Ace now come back as
  // sure winners, and the Ace is the highest heart left.
  const auto king_in_trick = six(Suit::S, queen_ace, {{5, H(13)}});
  EXPECT_EQ(describe(level3::sure_suit_winners(king_in_trick, queen_ace)), "12H 14H");
  EXPECT_TRUE(level3::is_highest_remaining_of_suit(king_in_trick, Suit::H, 14));
  // The Ace is still in the bot's hand and in no completed trick, so it has not fallen.
  EXPECT_FALSE(level3::suit_ace_has_fallen(king_in_trick, Suit::H));
  // The Ace of hearts falls in a completed trick, which leaves the bot's King as the top heart and
  // a sure winner.
  const auto ace_fell = six(Suit::S, {H(13)}, {}, {done(5, {{5, H(14)}, {0, H(3)}, {1, H(4)}, {2, H(5)}, {3, H(6)}, {4, H(7)}})});
  EXPECT_TRUE(level3::suit_ace_has_fallen(ace_fell, Suit::H));
  EXPECT_TRUE(level3::card_is_sure_winner(ace_fell, H(13)));
}

TEST(YornLevel3Counting, TeammateSeatsOutsideTheTableAreFaults) {
  auto v = six(Suit::S, {H(4), H(5)});
  // Seat 7 lies outside the six seats. lead_smart raises EngineFault instead of using it.
  v.teammate_seats = {2, 7};
  EXPECT_THROW(level3::lead_smart(v, v.own_hand), EngineFault);
}

}  // namespace
}  // namespace zolv::bots::testing
