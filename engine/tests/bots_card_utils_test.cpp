/*
 * Tests the card_utils helpers the bots use: lowest and highest, suit grouping, filters, opponent
 * seats, trick history and known voids. Cards are built with H, S, D and C, and results are
 * compared through describe's text, rank then suit letter, space separated. View-based helpers get
 * views built from a Scenario by FourPlayer::make or SixPlayer::make, so both seat counts run the
 * same code.
 */
#include <gtest/gtest.h>

#include "bots/card_utils.h"
#include "bots_test_support.h"
#include "fault.h"

namespace zolv::bots::testing {
namespace {

using namespace card_utils;

// On equal ranks the first card in the list wins. 5H before 5S gives 5H; 14C before 14S gives 14C;
// 3C before 3H gives 3C.
TEST(BotCardUtils, LowestAndHighestKeepTheFirstOfEqualRank) {
  EXPECT_EQ(describe(lowest(std::vector<Card>{H(5), S(5)})), "5H");
  EXPECT_EQ(describe(highest(std::vector<Card>{D(9), C(14), S(14)})), "14C");
  EXPECT_EQ(describe(lowest(std::vector<Card>{D(9), C(3), S(14), H(3)})), "3C");
  EXPECT_EQ(describe(highest(std::vector<Card>{S(2)})), "2S");
}

// An empty list throws EngineFault instead of returning a card. The message text is checked too,
// since the death test in the decisions tests matches on it.
TEST(BotCardUtils, LowestAndHighestOfNothingAreFaults) {
  EXPECT_THROW(lowest(std::vector<Card>{}), EngineFault);
  EXPECT_THROW(highest(std::vector<Card>{}), EngineFault);
  try {
    lowest(std::vector<Card>{});
  } catch (const EngineFault& fault) {
    EXPECT_STREQ(fault.what(), "lowest of an empty card list");
  }
}

// Groups follow the order in which each suit first appears (H, S, D), and cards keep input order
// inside a group. So 13H stays before 4H.
TEST(BotCardUtils, GroupBySuitKeepsFirstAppearanceAndInputOrder) {
  const std::vector<SuitGroup> groups = group_by_suit(std::vector<Card>{H(13), S(2), S(9), H(4), D(7)});
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].suit, Suit::H);
  EXPECT_EQ(describe(groups[0].cards), "13H 4H");
  EXPECT_EQ(groups[1].suit, Suit::S);
  EXPECT_EQ(describe(groups[1].cards), "2S 9S");
  EXPECT_EQ(describe(groups[2].cards), "7D");
  EXPECT_TRUE(group_by_suit(std::vector<Card>{}).empty());
}

TEST(BotCardUtils, FiltersKeepInputOrder) {
  const std::vector<Card> cards{H(13), S(2), S(9), H(4), D(7), C(13)};
  struct Case {
    const char* name;
    std::vector<Card> got;
    const char* want;
  };
  // cards_above compares rank only, across suits: against 7D it keeps 13H, 9S and 13C. A nullopt
  // trump gives no trump cards, and every card counts as non-trump.
  for (const Case& k : std::vector<Case>{
           {"cards_of_suit", cards_of_suit(cards, Suit::S), "2S 9S"},
           {"cards_of_suit none", cards_of_suit(cards, Suit::C), "13C"},
           {"cards_not_of_suit", cards_not_of_suit(cards, Suit::H), "2S 9S 7D 13C"},
           {"cards_above", cards_above(cards, D(7)), "13H 9S 13C"},
           {"cards_above ace", cards_above(cards, S(14)), ""},
           {"non_king_cards", non_king_cards(cards), "2S 9S 4H 7D"},
           {"trump_cards_of", trump_cards_of(cards, Suit::H), "13H 4H"},
           {"trump_cards_of none", trump_cards_of(cards, std::nullopt), ""},
           {"non_trump_cards_of", non_trump_cards_of(cards, Suit::H), "2S 9S 7D 13C"},
           {"non_trump_cards_of none", non_trump_cards_of(cards, std::nullopt), "13H 2S 9S 4H 7D 13C"},
       }) {
    EXPECT_EQ(describe(k.got), k.want) << k.name;
  }
}

// Opponents are the seats of the other parity. Even seats face the odd ones: two of them in a
// four-player view, three in a six-player view.
TEST(BotCardUtils, OpponentSeatsFollowParity) {
  for (Seat seat : {0, 1, 2, 3}) {
    Scenario s;
    s.seat = seat;
    const std::vector<Seat> four = opponent_seats(FourPlayer::make(s));
    const std::vector<Seat> six = opponent_seats(SixPlayer::make(s));
    if (seat % 2 == 0) {
      EXPECT_EQ(four, (std::vector<Seat>{1, 3}));
      EXPECT_EQ(six, (std::vector<Seat>{1, 3, 5}));
    } else {
      EXPECT_EQ(four, (std::vector<Seat>{0, 2}));
      EXPECT_EQ(six, (std::vector<Seat>{0, 2, 4}));
    }
  }
}

// Completed tricks come out in history order, each trick's cards in play order rather than seat
// order. Passing the current plays appends them last.
TEST(BotCardUtils, TrickHistoryCardsInTrickThenPlayOrder) {
  Scenario s;
  s.history = {done(1, {{0, S(4)}, {3, S(14)}, {2, S(6)}, {1, H(2)}}), done(3, {{3, D(8)}, {2, D(9)}})};
  s.trick = {{1, C(5)}};
  const auto view = FourPlayer::make(s);
  EXPECT_EQ(describe(trick_history_cards(view)), "4S 14S 6S 2H 8D 9D");
  EXPECT_EQ(describe(trick_history_cards(view, view.current_trick.plays)), "4S 14S 6S 2H 8D 9D 5C");
}

// The valid seat range follows the view: seat 4 throws in a four-player view but is accepted in a
// six-player one.
TEST(BotCardUtils, KnownVoidChecksTheSeat) {
  Scenario s;
  s.voids = {{3, Suit::D}};
  const auto view = FourPlayer::make(s);
  EXPECT_TRUE(known_void(view, 3, Suit::D));
  EXPECT_FALSE(known_void(view, 1, Suit::D));
  EXPECT_THROW(known_void(view, 4, Suit::D), EngineFault);
  EXPECT_NO_THROW(known_void(SixPlayer::make(s), 5, Suit::D));
}

}  // namespace
}  // namespace zolv::bots::testing
