// Four-player level-3 card choice: the discard helpers and the following play,
// as tables of hand-built views. The bot sits at seat 0; the turn passes from
// seat s to (s + 3) mod 4, so a trick led by seat 1 goes 1, 0, 3, 2 and one
// led by the partner (seat 2) goes 2, 1, 0, 3.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bots/level3.h"
#include "bots_test_support.h"
#include "fault.h"

namespace zolv::bots::testing {
namespace {

namespace level3 = zolv::bots::level3;

// The level-3 card, checked to be legal and to repeat for the same view.
std::string play(const view::MatchView& v) { return describe(checked_bot_card<FourPlayer>(v, 3)); }

TEST(Level3Discards, DiscardFromThrowsASingletonFirstButNeverASureWinner) {
  const std::vector<Card> cards{H(9), C(3), H(2)};
  EXPECT_EQ(describe(level3::discard_from(four(std::nullopt, cards), cards)), "3C");
  // Both opponents void in clubs, no trump: the 3 of clubs is a sure winner.
  const auto sure = four(std::nullopt, cards, {}, {}, {{1, Suit::C}, {3, Suit::C}});
  EXPECT_EQ(describe(level3::discard_from(sure, cards)), "2H");
  // Only sure winners: the lowest of them.
  const std::vector<Card> aces{H(14), D(14)};
  EXPECT_EQ(describe(level3::discard_from(four(Suit::S, aces), aces)), "14H");
}

TEST(Level3Discards, ThrowAwayAndLoseCheapKeepHighSideCardsWithThreeToSixCards) {
  const std::vector<Card> high{H(14), C(13)};
  const auto five = four(Suit::D, {H(14), C(13), S(7), S(8), S(9)});
  EXPECT_EQ(describe(level3::throw_away(five, high)), "13C");  // nothing below a Queen
  const std::vector<Card> with_trump{H(14), C(13), D(4)};
  EXPECT_EQ(describe(level3::throw_away(five, with_trump)), "4D");

  const std::vector<Card> mixed{C(13), H(4), H(9)};
  for (std::size_t size : {7u, 8u, 2u}) {
    std::vector<Card> hand{C(13), H(4), H(9), S(2), S(3), S(4), S(5), S(6)};
    hand.resize(size);
    const auto v = four(Suit::D, hand);
    EXPECT_EQ(describe(level3::lose_cheap(v, mixed)), "13C") << size << " cards";  // alone in its suit
    EXPECT_EQ(describe(level3::throw_away(v, mixed)), "4H") << size << " cards";
  }
  const auto six = four(Suit::D, {C(13), H(4), H(9), S(2), S(3), S(4)});
  EXPECT_EQ(describe(level3::lose_cheap(six, mixed)), "4H");
  const std::vector<Card> one{C(13)};
  EXPECT_EQ(describe(level3::lose_cheap(six, one)), "13C");
  EXPECT_EQ(describe(level3::throw_away(six, one)), "13C");
}

TEST(Level3Discards, EmptyListsAreFaults) {
  const auto v = four(Suit::D, {H(4)});
  EXPECT_THROW(level3::discard_from(v, {}), EngineFault);
  EXPECT_THROW(level3::lose_cheap(v, {}), EngineFault);
  EXPECT_THROW(level3::throw_away(v, {}), EngineFault);
  EXPECT_THROW(level3::lead_smart(v, {}), EngineFault);
  EXPECT_THROW(level3::choose_card_level3(four(Suit::D, {})), EngineFault);
  EXPECT_THROW(level3::choose_card_level3(four(Suit::D, {}, {{1, H(5)}})), EngineFault);
}

struct FollowCase {
  const char* name;
  view::MatchView view;
  const char* want;
};

std::vector<FollowCase> follow_cases() {
  const CompletedTrick ace_of_hearts = done(3, {{1, D(4)}, {0, D(6)}, {3, H(14)}, {2, D(2)}});
  const std::vector<Card> hearts{H(2), H(9), H(13), S(3), C(6)};
  const std::vector<TrickPlay> five_of_hearts{{1, H(5)}};
  const std::vector<TrickPlay> partner_queen{{2, C(12)}, {1, C(5)}};
  const std::vector<TrickPlay> nine_of_hearts{{1, H(9)}};
  return {
      // Second hand: only masters and the lowest card are candidates.
      {"second hand without a master plays low", four(Suit::S, hearts, five_of_hearts), "2H"},
      {"second hand cashes a master (A2)", four(Suit::S, hearts, five_of_hearts, {ace_of_hearts}), "13H"},
      {"second hand with a ruff behind wins cheaply (A4)",
       four(Suit::S, hearts, five_of_hearts, {ace_of_hearts}, {{3, Suit::H}}), "13H"},
      // Third hand protects the partner's card.
      {"third hand overtakes a beatable partner card (A3)", four(Suit::S, {C(14), C(3), H(6)}, partner_queen),
       "14C"},
      {"third hand lets the partner's card stand when the last opponent cannot follow",
       four(Suit::S, {C(14), C(3), H(6)}, partner_queen, {}, {{3, Suit::C}}), "3C"},
      {"third hand lets a master stand",
       four(Suit::S, {C(14), C(3), H(6)}, {{2, C(13)}, {1, C(5)}}), "3C"},
      {"third hand cashes a master over an opponent (A2)", four(Suit::S, {C(14), C(9), C(3)}, {{2, C(4)}, {1, C(10)}}),
       "14C"},
      {"third hand plays high over an opponent when the last opponent threatens (A3)",
       four(Suit::S, {C(13), C(11), C(3)}, {{2, C(4)}, {1, C(10)}}), "13C"},
      {"third hand wins cheaply when the last opponent can neither follow nor ruff",
       four(Suit::S, {C(13), C(11), C(3)}, {{2, C(4)}, {1, C(10)}}, {}, {{3, Suit::C}, {3, Suit::S}}), "11C"},
      // Trump leads by the partner (A1) and the short-trump unblock (A4).
      {"partner's low trump lead gets the top high trump (A1)",
       four(Suit::S, {S(12), S(13), S(4), H(2)}, {{2, S(7)}, {1, S(9)}}), "13S"},
      {"no high trump: win cheaply over the opponent", four(Suit::S, {S(10), S(4), H(2)}, {{2, S(7)}, {1, S(9)}}),
       "10S"},
      {"fourth hand unblocks a short trump holding",
       four(Suit::S, {S(11), S(5), H(2)}, {{3, S(3)}, {2, S(13)}, {1, S(4)}}), "11S"},
      {"fourth hand with three trumps plays low",
       four(Suit::S, {S(11), S(5), S(4), H(2)}, {{3, S(3)}, {2, S(13)}, {1, S(6)}}), "4S"},
      {"fourth hand wins as cheaply as possible",
       four(Suit::S, {H(14), H(12), H(3)}, {{3, H(5)}, {2, H(2)}, {1, H(11)}}), "12H"},
      {"fourth hand after a ruff throws low", four(Suit::S, {H(14), H(12), H(3)}, {{3, H(5)}, {2, H(2)}, {1, S(2)}}),
       "3H"},
      // Void in the lead suit.
      {"second hand keeps high trumps while the partner may win (B1)",
       four(Suit::S, {S(13), S(14), C(4)}, nine_of_hearts), "4C"},
      {"second hand ruffs when the partner cannot help (B2)",
       four(Suit::S, {S(13), S(14), C(4)}, nine_of_hearts, {}, {{2, Suit::H}, {2, Suit::S}}), "13S"},
      {"second hand ruffs a master lead", four(Suit::S, {S(13), S(14), C(4)}, {{1, H(14)}}), "13S"},
      {"second hand with a low trump ruffs low", four(Suit::S, {S(3), S(14), C(4)}, nine_of_hearts), "3S"},
      {"over-ruff an opponent as low as possible",
       four(Suit::S, {S(7), S(12), S(13), C(4), D(6)}, {{3, H(5)}, {2, H(8)}, {1, S(9)}}), "12S"},
      {"no over-ruff: lose a low side card",
       four(Suit::S, {S(7), C(4), D(6)}, {{3, H(5)}, {2, H(8)}, {1, S(9)}}), "4C"},
      {"partner winning: discard, keeping trumps", four(Suit::S, {S(7), C(4), D(6), D(9)}, {{2, H(14)}, {1, H(3)}}),
       "4C"},
      {"only trumps left: lose the lowest", four(Suit::S, {S(7), S(3)}, {{2, H(14)}, {1, H(3)}}), "3S"},
      // One card.
      {"one card, leading", four(Suit::S, {H(2)}), "2H"},
      {"one card, following", four(Suit::S, {H(2)}, {{1, C(5)}}), "2H"},
      {"one legal card", four(Suit::S, {H(2), C(9), C(14)}, {{1, H(5)}}), "2H"},
  };
}

TEST(Level3Following, Table) {
  for (const FollowCase& c : follow_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(play(c.view), c.want);
  }
}

TEST(Level3Following, TheMiddleHeartIsNeverChosenInSecondHand) {
  // Whatever the counting shows, second hand plays its lowest heart or a master.
  const CompletedTrick ace_of_hearts = done(3, {{1, D(4)}, {0, D(6)}, {3, H(14)}, {2, D(2)}});
  for (bool ace_gone : {false, true}) {
    for (const Voids& voids : {Voids{}, Voids{{3, Suit::H}}, Voids{{3, Suit::H}, {3, Suit::S}}}) {
      std::vector<CompletedTrick> history;
      if (ace_gone) history.push_back(ace_of_hearts);
      EXPECT_NE(play(four(Suit::S, {H(2), H(9), H(13)}, {{1, H(5)}}, history, voids)), "9H");
    }
  }
}

}  // namespace
}  // namespace zolv::bots::testing
