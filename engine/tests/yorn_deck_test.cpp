#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "rng.h"
#include "yorn/deck.h"

namespace zolv::yorn {
namespace {

// A source of reals that replays a script and counts the draws made.
struct ScriptedReals {
  std::vector<double> script;
  double fill = 0.0;  // returned once the script is used up
  std::size_t draws = 0;
  double operator()() {
    double u = draws < script.size() ? script[draws] : fill;
    ++draws;
    return u;
  }
};

// The real that makes the split offset floor((u - 0.5) * 6) come out as `offset`.
double real_for_offset(int offset) { return (offset + 3.5) / 6.0; }

std::vector<Card> first_cards(std::size_t n) {
  std::vector<Card> cards = deck::fresh_deck();
  cards.resize(n);
  return cards;
}

std::vector<Card> sorted_cards(std::vector<Card> cards) {
  std::sort(cards.begin(), cards.end(), [](const Card& a, const Card& b) {
    return std::pair(a.suit, a.rank) < std::pair(b.suit, b.rank);
  });
  return cards;
}

TEST(YornDeck, FreshDeck) {
  std::vector<Card> cards = deck::fresh_deck();
  ASSERT_EQ(cards.size(), 48u);
  EXPECT_EQ(cards.front(), (Card{Suit::S, 3}));
  EXPECT_EQ(cards[12], (Card{Suit::H, 3}));
  EXPECT_EQ(cards.back(), (Card{Suit::C, 14}));
  std::set<std::pair<Suit, std::uint8_t>> distinct;
  for (const Card& card : cards) {
    EXPECT_GE(card.rank, 3);
    EXPECT_LE(card.rank, 14);
    distinct.insert({card.suit, card.rank});
  }
  EXPECT_EQ(distinct.size(), 48u);
}

// The split for every offset, and what a riffle does when the split leaves a
// part empty: the input comes back unchanged after the split draw alone.
TEST(YornDeck, RiffleSplitTable) {
  struct Case {
    std::size_t n;
    int offset;
    std::size_t split;
  };
  for (const Case& c : std::initializer_list<Case>{
           {2, -3, 0}, {2, -2, 0}, {2, -1, 0}, {2, 0, 1}, {2, 1, 2}, {2, 2, 2},
           {0, -3, 0}, {0, 2, 0}, {1, -3, 0}, {1, 0, 0}, {1, 1, 1}, {1, 2, 1},
           {48, -3, 21}, {48, -2, 22}, {48, -1, 23}, {48, 0, 24}, {48, 1, 25}, {48, 2, 26},
           {5, -3, 0}, {5, 2, 4},
       }) {
    SCOPED_TRACE(testing::Message() << "n=" << c.n << " offset=" << c.offset);
    const std::vector<Card> cards = first_cards(c.n);
    // Always the upper part first: the result is the input, and one draw is
    // made per upper card while the lower part still holds cards.
    ScriptedReals upper_first{{real_for_offset(c.offset)}, 0.0};
    EXPECT_EQ(deck::riffle_with(cards, std::ref(upper_first)), cards);
    const bool both = c.split > 0 && c.split < c.n;
    EXPECT_EQ(upper_first.draws, 1 + (both ? c.split : 0));
    // Always the lower part first: the lower part, then the upper part.
    ScriptedReals lower_first{{real_for_offset(c.offset)}, 0.5};
    std::vector<Card> expected(cards.begin() + static_cast<std::ptrdiff_t>(c.split), cards.end());
    expected.insert(expected.end(), cards.begin(), cards.begin() + static_cast<std::ptrdiff_t>(c.split));
    EXPECT_EQ(deck::riffle_with(cards, std::ref(lower_first)), expected);
    EXPECT_EQ(lower_first.draws, 1 + (both ? c.n - c.split : 0));
  }
}

TEST(YornDeck, RiffleOffsetBoundaries) {
  // u just below 0.5 gives offset -1, 0.5 itself gives 0; the extremes of [0, 1).
  struct Case {
    double u;
    std::size_t split;
  };
  for (const Case& c : std::initializer_list<Case>{
           {0.0, 21}, {std::nextafter(0.5, 0.0), 23}, {0.5, 24}, {std::nextafter(1.0, 0.0), 26}}) {
    ScriptedReals reals{{c.u}, 0.0};
    deck::riffle_with(deck::fresh_deck(), std::ref(reals));
    EXPECT_EQ(reals.draws, 1 + c.split) << c.u;
  }
  // A draw of exactly 0.5 takes from the lower part.
  ScriptedReals reals{{0.5, 0.5}, 0.0};
  std::vector<Card> two = first_cards(2);
  EXPECT_EQ(deck::riffle_with(two, std::ref(reals)), (std::vector<Card>{two[1], two[0]}));
}

// Seeded white-box check against the thread generator: the split comes from
// the first draw as (draw >> 11) * 2^-53, each interleaving step from one
// more draw, and no other draw is made.
TEST(YornDeck, RiffleDrawsFromTheThreadGenerator) {
  rng::seed_for_tests(20240611);
  std::set<std::size_t> splits_of_48;
  for (int trial = 0; trial < 600; ++trial) {
    const std::size_t n = trial % 3 == 0 ? 48 : static_cast<std::size_t>(trial % 13);
    const std::vector<Card> cards = first_cards(n);
    std::mt19937_64 replay = rng::generator();
    auto real = [&replay] { return static_cast<double>(replay() >> 11) * 0x1.0p-53; };

    const std::vector<Card> result = deck::riffle(cards);

    const auto offset = static_cast<std::int64_t>(std::floor((real() - 0.5) * 6.0));
    const auto split =
        static_cast<std::size_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(n / 2) + offset, 0,
                                                          static_cast<std::int64_t>(n)));
    if (n == 48) {
      EXPECT_GE(split, 21u);
      EXPECT_LE(split, 26u);
      splits_of_48.insert(split);
    }
    std::size_t upper = 0;
    std::size_t lower = split;
    std::vector<Card> expected;
    while (upper < split && lower < n) expected.push_back(real() < 0.5 ? cards[upper++] : cards[lower++]);
    expected.insert(expected.end(), cards.begin() + static_cast<std::ptrdiff_t>(upper),
                    cards.begin() + static_cast<std::ptrdiff_t>(split));
    expected.insert(expected.end(), cards.begin() + static_cast<std::ptrdiff_t>(lower), cards.end());
    ASSERT_EQ(result, expected) << "trial " << trial;
    ASSERT_TRUE(replay == rng::generator()) << "draw count differs, trial " << trial;
  }
  EXPECT_EQ(splits_of_48.size(), 6u);
}

TEST(YornDeck, LightShuffleIsTwoRiffles) {
  const std::vector<Card> cards = deck::fresh_deck();
  rng::seed_for_tests(77);
  const std::vector<Card> shuffled = deck::light_shuffle(cards);
  rng::seed_for_tests(77);
  EXPECT_EQ(shuffled, deck::riffle(deck::riffle(cards)));
}

TEST(YornDeck, EveryShuffleKeepsTheCards) {
  std::vector<Card> with_duplicates = first_cards(10);
  with_duplicates.push_back(Card{Suit::S, 3});
  with_duplicates.push_back(Card{Suit::S, 3});
  for (const std::vector<Card>& cards : {deck::fresh_deck(), with_duplicates, std::vector<Card>{},
                                          std::vector<Card>{Card{Suit::D, 7}}}) {
    const std::vector<Card> before = cards;
    for (int trial = 0; trial < 20; ++trial) {
      EXPECT_EQ(sorted_cards(deck::riffle(cards)), sorted_cards(cards));
      EXPECT_EQ(sorted_cards(deck::light_shuffle(cards)), sorted_cards(cards));
      EXPECT_EQ(sorted_cards(deck::shuffled(cards)), sorted_cards(cards));
    }
    EXPECT_EQ(cards, before);
  }
}

}  // namespace
}  // namespace zolv::yorn
