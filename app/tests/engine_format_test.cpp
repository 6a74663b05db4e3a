// Labels, seat orders and the hand ordering (no engine calls).

#include "engine/format.h"
#include "engine/seats.h"
#include "engine/yorn/seats.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zolv::engine_format_test {
namespace {

// Labels put the rank text before the suit symbol: ranks 11 to 14 become letters, lower ranks stay
// digits, so rank 10 gives a two-character rank part.
TEST(EngineFormat, Labels) {
  EXPECT_EQ(cardLabel(Card{Suit::d, 12}), "Q\u2666");
  EXPECT_EQ(cardLabel(Card{Suit::h, 10}), "10\u2665");
  EXPECT_EQ(cardLabel(Card{Suit::s, 14}), "A\u2660");
  EXPECT_EQ(cardLabel(Card{Suit::c, 11}), "J\u2663");
  EXPECT_EQ(rankLabel(7), "7");
  EXPECT_EQ(rankLabel(13), "K");
}

// dealOrderFrom counts down from the seat before the given one, wrapping from 0 to 3, and ends on
// the given seat: from 3 it gives 2,1,0,3. The six-seat yorn order counts up from the seat after
// the given one, wrapping 5 to 0, and also ends on it. rightOf steps up by one with the same wrap.
TEST(EngineSeats, DealOrders) {
  EXPECT_EQ(dealOrderFrom(3), (std::vector<int>{2, 1, 0, 3}));
  EXPECT_EQ(dealOrderFrom(0), (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(dealOrderFrom(2), (std::vector<int>{1, 0, 3, 2}));
  EXPECT_EQ(yorn::dealOrderFor(4), (std::vector<int>{5, 0, 1, 2, 3, 4}));
  EXPECT_EQ(yorn::dealOrderFor(0), (std::vector<int>{1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(yorn::dealOrderFor(5), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(yorn::rightOf(5), 0);
  EXPECT_EQ(yorn::rightOf(2), 3);
}

// Reduces a sorted hand to one entry per block of same-suit cards. A suit split over two blocks
// would appear twice, so comparing the result also proves each suit is contiguous.
std::vector<Suit> suitsInOrder(const std::vector<Card>& cards) {
  std::vector<Suit> out;
  for (const Card& card : cards) {
    if (out.empty() || out.back() != card.suit) {
      out.push_back(card.suit);
    }
  }
  return out;
}

// Ranks rise from 2, so each card is distinct and only the order of suits matters to the sort.
std::vector<Card> handOf(std::initializer_list<Suit> suits) {
  std::vector<Card> hand;
  int rank = 2;
  for (Suit suit : suits) {
    hand.push_back(Card{suit, rank++});
  }
  return hand;
}

struct FirstOrderCase {
  std::vector<Suit> held;
  std::vector<Suit> expected;
};

// Prints only the held suits as engine letters, so a failing case is named by its input.
void PrintTo(const FirstOrderCase& c, std::ostream* os) {
  for (Suit suit : c.held) {
    *os << suitToJson(suit);
  }
}

class EngineHandOrderFirst : public testing::TestWithParam<FirstOrderCase> {};

// With all four suits the order is spades, diamonds, clubs, hearts. With three suits the lone
// colour sits between the pair, so {h,c,s} gives s,h,c.
TEST_P(EngineHandOrderFirst, FollowsTheBaseOrderAlternatingColours) {
  std::vector<Card> hand;
  int rank = 2;
  for (Suit suit : GetParam().held) {
    hand.push_back(Card{suit, rank++});
  }
  // A fresh HandSuitOrder remembers no order, so this sort computes one from the held suits alone.
  HandSuitOrder order;
  EXPECT_EQ(suitsInOrder(order.sort(hand)), GetParam().expected);
}

using S = Suit;
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineHandOrderFirst,
    testing::Values(FirstOrderCase{{S::h, S::c, S::d, S::s}, {S::s, S::d, S::c, S::h}},
                    FirstOrderCase{{S::h, S::c, S::s}, {S::s, S::h, S::c}},
                    FirstOrderCase{{S::h, S::d, S::s}, {S::d, S::s, S::h}},
                    FirstOrderCase{{S::h, S::c, S::d}, {S::d, S::c, S::h}},
                    FirstOrderCase{{S::c, S::s}, {S::s, S::c}}, FirstOrderCase{{S::h, S::d}, {S::d, S::h}}));

TEST(EngineHandOrder, SortsByRankWithinSuitAndKeepsTheOrderWhileCardsLeave) {
  HandSuitOrder order;
  const std::vector<Card> hand{{S::c, 5}, {S::h, 3}, {S::s, 9}, {S::h, 14}, {S::s, 14}, {S::c, 12}};
  const std::vector<Card> sorted = order.sort(hand);
  // Suits follow s,h,c, since diamonds are absent, and ranks run from high to low within each
  // suit.
  EXPECT_EQ(sorted, (std::vector<Card>{{S::s, 14}, {S::s, 9}, {S::h, 14}, {S::h, 3}, {S::c, 12}, {S::c, 5}}));
  // The hearts run out: spades and clubs remain in the remembered order.
  EXPECT_EQ(suitsInOrder(order.sort({{S::c, 5}, {S::s, 9}})), (std::vector<Suit>{S::s, S::c}));
  // An empty hand sorts to an empty result and clears the remembered order, as lastOrder then
  // shows.
  EXPECT_EQ(order.sort({}), std::vector<Card>{});
  EXPECT_TRUE(order.lastOrder().empty());
}

TEST(EngineHandOrder, LosingDiamondsReAlternates) {
  HandSuitOrder order;
  // This sort remembers spades, diamonds, clubs, hearts.
  order.sort(handOf({S::s, S::d, S::c, S::h}));
  // Simply dropping diamonds from the remembered order would leave spades beside clubs, so the
  // order is rebuilt to alternate the colours again.
  EXPECT_EQ(suitsInOrder(order.sort(handOf({S::h, S::c, S::s}))), (std::vector<Suit>{S::s, S::h, S::c}));
}

TEST(EngineHandOrder, ANewSuitRecomputesTheOrder) {
  HandSuitOrder order;
  order.sort(handOf({S::h, S::s}));
  // lastOrder returns the suit order the latest sort used.
  EXPECT_EQ(order.lastOrder(), (std::vector<Suit>{S::s, S::h}));
  // Diamonds are not in the remembered order, so the whole order is recomputed instead of diamonds
  // being appended: d,s,h, not s,h,d.
  EXPECT_EQ(suitsInOrder(order.sort(handOf({S::h, S::s, S::d}))), (std::vector<Suit>{S::d, S::s, S::h}));
}

}  // namespace
}  // namespace zolv::engine_format_test
