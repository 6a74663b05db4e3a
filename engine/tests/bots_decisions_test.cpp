// Decisions other than the card, four-player side: the trump suit, the
// deferral, the trump decision and the cut, with their exports; and the card
// exports of the four-player bots.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "bots/level1.h"
#include "bots/level2.h"
#include "bots_test_support.h"
#include "export_test_support.h"
#include "json.h"
#include "zolv_engine.h"

namespace zolv::bots::testing {
namespace {

using zolv::test_support::take;

// Gives the hand as the JSON text the exports take.
std::string hand_text(const std::vector<Card>& hand) { return json::to_direct(hand); }

struct SuitCase {
  const char* name;
  std::vector<Card> hand;
  Suit want;
};

// The case names give each suit's score, which fits high-card points plus three per card. S14 S5
// scores 4 + 2×3 = 10, and H13 H12 scores 5 + 6 = 11, so H wins. Ties go to the earlier suit in S,
// H, D, C order, and an empty hand gives S. Each case also checks that the export writes the same
// suit as JSON.
TEST(BotDecisions, BestSuitByScore) {
  for (const SuitCase& k : std::vector<SuitCase>{
           {"S 10, H 11, D 3, C 0", {S(14), S(5), H(13), H(12), D(9)}, Suit::H},
           {"S 10 against H 9", {S(14), S(3), H(13), H(4)}, Suit::S},
           {"equal scores: the earlier suit", {S(12), H(12)}, Suit::S},
           {"equal scores, later suits", {C(14), D(14)}, Suit::D},
           {"length counts", {C(2), C(3), C(4), H(14)}, Suit::C},
           {"empty hand", {}, Suit::S},
       }) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(level1::choose_trump_suit(k.hand), k.want);
    EXPECT_EQ(take(choose_trump_suit_json(hand_text(k.hand).c_str())),
              suit_json(k.want));
  }
}

// S14 counted twice plus S5 gives points 4 + 4 + 0 = 8 and score 8 + 3×3 = 17. A suit with no
// cards scores 0.
TEST(BotDecisions, ScoresAndPoints) {
  EXPECT_EQ(level1::high_card_points(S(10)), 0);
  EXPECT_EQ(level1::high_card_points(S(11)), 1);
  EXPECT_EQ(level1::high_card_points(S(12)), 2);
  EXPECT_EQ(level1::high_card_points(S(13)), 3);
  EXPECT_EQ(level1::high_card_points(S(14)), 4);
  const std::vector<Card> hand{S(14), S(5), H(13), H(12), D(9), S(14)};  // duplicates count twice
  EXPECT_EQ(level1::suit_score(hand, Suit::S), 17);
  EXPECT_EQ(level1::suit_points(hand, Suit::S), 8);
  EXPECT_EQ(level1::suit_score(hand, Suit::C), 0);
}

struct DeferCase {
  const char* name;
  std::vector<Card> hand;
  bool defer;
  Suit declared;  // when not deferring
};

// From the cases: a hand of only twos to fives with no suit held three times defers. A six, three
// of one suit, or an empty hand declares, and the declared suit matches choose_trump_suit.
// Deferring picks position 11 or 13 at random, so both JSON texts are accepted.
TEST(BotDecisions, TrumpDecisionTable) {
  for (const DeferCase& k : std::vector<DeferCase>{
           {"twos to fives, no suit thrice: defer", {S(2), H(3), D(4), C(5), H(2)}, true, Suit::S},
           {"a six: declare", {S(2), H(3), D(4), C(6), H(2)}, false, Suit::H},
           {"three spades: declare", {S(2), S(3), S(4), H(5), D(2)}, false, Suit::S},
           {"empty hand: declare spades", {}, false, Suit::S},
           {"strong hand: declare", {S(14), S(5), H(13), H(12), D(9)}, false, Suit::H},
       }) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(level1::should_defer_trump(k.hand), k.defer);
    EXPECT_EQ(take(should_defer_trump_json(hand_text(k.hand).c_str())), k.defer ? "true" : "false");
    const level1::TrumpDecision decision = level1::choose_trump_decision(k.hand);
    const std::string text = take(choose_trump_decision_json(hand_text(k.hand).c_str()));
    if (k.defer) {
      ASSERT_TRUE(std::holds_alternative<level1::Defer>(decision));
      const auto position = std::get<level1::Defer>(decision).position;
      EXPECT_TRUE(position == 11 || position == 13) << int(position);
      EXPECT_TRUE(text == R"({"kind":"defer","position":11})" || text == R"({"kind":"defer","position":13})")
          << text;
    } else {
      ASSERT_TRUE(std::holds_alternative<level1::Declare>(decision));
      EXPECT_EQ(std::get<level1::Declare>(decision).suit, k.declared);
      std::string want = R"({"kind":"declare","suit":)";
      want.append(suit_json(k.declared)).push_back('}');
      EXPECT_EQ(text, want);
    }
  }
  // The text "[]" gives false directly, as the empty-hand case above does.
  EXPECT_EQ(take(should_defer_trump_json("[]")), "false");
}

// A fair coin: over many calls both positions come up about equally (six
// standard deviations).
TEST(BotDecisions, DeferPositionIsAFairCoin) {
  // For 20000 calls the binomial sigma is sqrt(20000 × 0.25) ≈ 70.7. So the count of 11s must fall
  // within 10000 ± about 424.
  constexpr int kCalls = 20000;
  int early = 0;
  for (int i = 0; i < kCalls; ++i) {
    const std::uint8_t position = level1::choose_defer_position();
    ASSERT_TRUE(position == 11 || position == 13);
    if (position == 11) ++early;
  }
  EXPECT_NEAR(early, kCalls / 2.0, 6 * std::sqrt(kCalls * 0.25));
}

// The declaring path draws no randomness: the shared generator compares equal before and after.
// Only the defer coin would move it.
TEST(BotDecisions, DeclaringDrawsNothing) {
  const std::mt19937_64 before = rng::generator();
  level1::choose_trump_decision(std::vector<Card>{S(14), S(5), H(13)});
  EXPECT_TRUE(rng::generator() == before);
}

// A deck of 0 always cuts at 0. For 52 there are 53 possible cuts, 0 to 52. With 53000 draws,
// sigma = sqrt(53000 × 1/53 × 52/53) ≈ 31.3, so each count must lie within 1000 ± about 188. The
// last check only shows that the largest argument returns.
TEST(BotDecisions, CutPointCoversTheDeckEvenly) {
  EXPECT_EQ(choose_cut_point_ffi(0), 0u);
  EXPECT_EQ(level1::choose_cut_point(0), 0u);
  constexpr int kPerValue = 1000;
  constexpr std::uint32_t kDeck = 52;
  std::vector<int> counts(kDeck + 1, 0);
  for (std::uint32_t i = 0; i < (kDeck + 1) * kPerValue; ++i) {
    const std::uint32_t cut = choose_cut_point_ffi(kDeck);
    ASSERT_LE(cut, kDeck);
    ++counts[cut];
  }
  const double p = 1.0 / (kDeck + 1);
  const double sigma = std::sqrt((kDeck + 1) * kPerValue * p * (1 - p));
  for (std::uint32_t v = 0; v <= kDeck; ++v) EXPECT_NEAR(counts[v], kPerValue, 6 * sigma) << "cut " << v;
  EXPECT_LE(choose_cut_point_ffi(0xFFFFFFFFu), 0xFFFFFFFFu);
}

// Cards are written as {"suit":..,"rank":..}. Facing seat 1's queen of spades with hearts trump,
// level2 plays the king rather than the ace. Given H3 and C9 with spades led, follow_or_ruff
// answers H3, the trump. With a single card in hand, level1 plays that card.
TEST(BotCardExports, WriteTheModuleCards) {
  Scenario s;
  s.trump = Suit::H;
  s.hand = {S(10), S(13), S(14), H(3)};
  s.trick = {{1, S(12)}};
  const std::string view = json::to_direct(FourPlayer::make(s));
  EXPECT_EQ(take(choose_card_level2_json(view.c_str())), R"({"suit":"S","rank":13})");
  EXPECT_EQ(take(follow_or_ruff_json(view.c_str(), R"([{"suit":"H","rank":3},{"suit":"C","rank":9}])", "\"S\"")),
            R"({"suit":"H","rank":3})");
  s.hand = {S(10)};
  const std::string single = json::to_direct(FourPlayer::make(s));
  EXPECT_EQ(take(choose_card_level1_json(single.c_str())), R"({"suit":"S","rank":10})");
}

// "null" does not decode to a Suit, and "{}" is not a card list, so both die at decoding. An empty
// candidate list with a valid lead gets past decoding and dies inside lowest.
TEST(BotCardExportsDeathTest, BadArgumentsEndTheProcess) {
  Scenario s;
  s.hand = {S(10)};
  const std::string view = json::to_direct(FourPlayer::make(s));
  EXPECT_DEATH(follow_or_ruff_json(view.c_str(), "[]", "null"), "FFI input must decode to the expected shape");
  EXPECT_DEATH(follow_or_ruff_json(view.c_str(), "[]", "\"S\""), "lowest of an empty card list");
  EXPECT_DEATH(choose_trump_suit_json("{}"), "FFI input must decode to the expected shape");
}

}  // namespace
}  // namespace zolv::bots::testing
