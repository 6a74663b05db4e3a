// Level-1 card play of both games: the follow rule as a table, the lead rule,
// the random step's rate and its draws.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "bots_test_support.h"
#include "fault.h"
#include "rng.h"

namespace zolv::bots::testing {
namespace {

// An empty fixture. Each TYPED_TEST below runs once with the FourPlayer adapter and once with the
// SixPlayer adapter, and GameNames labels the runs "four-player" and "six-player".
template <class Game>
class BotLevel1 : public ::testing::Test {};
TYPED_TEST_SUITE(BotLevel1, BothGames, GameNames);

// One row of the follow table. The lead suit goes both to the game's legal and to follow_or_ruff,
// and want is the expected card in describe form: rank, then suit letter.
struct FollowCase {
  const char* name;
  Scenario scenario;
  Suit lead;
  const char* want;
};

// The bot sits at seat 0 (partner 2, opponents 1 and 3 in both games).
std::vector<FollowCase> follow_cases() {
  std::vector<FollowCase> cases;
  auto add = [&](const char* name, std::optional<Suit> trump, std::vector<Card> hand, std::vector<TrickPlay> trick,
                 Suit lead, const char* want) {
    Scenario s;
    s.trump = trump;
    s.hand = std::move(hand);
    s.trick = std::move(trick);
    cases.push_back({name, s, lead, want});
  };
  // Seat 1 leads the Queen of spades (12). Of 10, 13 and 14, only 13 and 14 beat it, and the
  // cheaper of the two is 13, so "13S".
  add("opponent wins in the lead suit: cheapest card above it", Suit::H, {S(10), S(13), S(14)}, {{1, S(12)}},
      Suit::S, "13S");
  add("partner wins with the same Queen: lowest follower", Suit::H, {S(10), S(13), S(14)}, {{2, S(12)}, {1, S(5)}},
      Suit::S, "10S");
  add("nothing beats the opponent: lowest follower", Suit::H, {S(10), S(4), S(9)}, {{1, S(12)}}, Suit::S, "4S");
  // Seat 1's 3 of hearts trumps the partner's spade. No spade can beat a trump, so the bot gives
  // the lowest spade, the 5, and keeps the Ace of hearts.
  add("opponent trumped a side lead: follow low, never beat the trump", Suit::H, {S(13), S(5), H(14)},
      {{2, S(9)}, {1, H(3)}}, Suit::S, "5S");
  add("void, opponent wins with the 9 of trumps: overtrump with the Jack", Suit::H, {H(7), H(11), C(3)},
      {{2, S(10)}, {1, H(9)}}, Suit::S, "11H");
  add("void, cannot overtrump: throw the side card", Suit::H, {H(7), C(3)}, {{2, S(10)}, {1, H(9)}}, Suit::S, "3C");
  add("void, cannot overtrump and trumps only: lowest card", Suit::H, {H(7)}, {{2, S(10)}, {1, H(9)}}, Suit::S,
      "7H");
  add("void, opponent wins with a side card: lowest trump", Suit::H, {C(3), H(12), H(4)}, {{1, S(10)}}, Suit::S,
      "4H");
  // The partner's Ace of spades is winning. The non-trumps are D8 and C6, so the 6 goes, and the
  // trumps 4 and 9 stay in hand.
  add("void, partner wins: lowest non-trump even holding trumps", Suit::H, {H(4), D(8), C(6), H(9)},
      {{3, S(5)}, {2, S(14)}}, Suit::S, "6C");
  add("void, partner wins, trumps only: lowest trump", Suit::H, {H(9), H(4)}, {{3, S(5)}, {2, S(14)}}, Suit::S,
      "4H");
  add("empty trick with a lead given: no winner, a void bot trumps low", Suit::H, {D(8), H(10), H(4)}, {}, Suit::S,
      "4H");
  add("empty trick with a lead given and followers: lowest follower", Suit::H, {S(9), D(8), S(6)}, {}, Suit::S,
      "6S");
  // With no trump, C5 and H5 tie at rank 5. The club, earlier in the hand, is played, which is the
  // same tie rule as the last row.
  add("void with no trump set: lowest card", std::nullopt, {D(8), C(5), H(5)}, {{1, S(10)}}, Suit::S, "5C");
  add("equal ranks across suits: the earlier card", Suit::S, {H(5), D(5)}, {{1, C(10)}}, Suit::C, "5H");
  return cases;
}

// Each row builds the game's view and takes the legal cards for the given lead from that game's
// rules. It then compares follow_or_ruff's choice, and SCOPED_TRACE names the row that fails.
TYPED_TEST(BotLevel1, FollowOrRuffTable) {
  for (const FollowCase& k : follow_cases()) {
    SCOPED_TRACE(k.name);
    const auto view = TypeParam::make(k.scenario);
    const std::vector<Card> legal = TypeParam::legal(k.scenario.hand, k.lead);
    EXPECT_EQ(describe(TypeParam::follow_or_ruff(view, legal, k.lead)), k.want);
  }
}

TYPED_TEST(BotLevel1, FollowOrRuffOfNoCardsIsAFault) {
  Scenario s;
  s.trick = {{1, S(10)}};
  EXPECT_THROW(TypeParam::follow_or_ruff(TypeParam::make(s), {}, Suit::S), EngineFault);
}

TYPED_TEST(BotLevel1, LeadRule) {
  struct Case {
    const char* name;
    std::optional<Suit> trump;
    std::vector<Card> hand;
    const char* want;
  };
  // In the first row, hearts and spades both hold two cards, so hearts, met first, gives its top
  // card, 13. In the second, spades hold three (3, 9, 4) and give 9. With no trump, the three
  // diamonds win and give 9.
  for (const Case& k : std::vector<Case>{
           {"equal lengths: the suit seen first, top card", Suit::D, {H(13), S(3), S(9), H(4), D(7)}, "13H"},
           {"the longest side suit wins", Suit::D, {H(13), S(3), S(9), S(4), D(7), D(8), D(10)}, "9S"},
           {"trumps only: lowest trump", Suit::S, {S(9), S(4), S(12)}, "4S"},
           {"no trump set: every suit counts", std::nullopt, {H(13), D(5), D(9), H(4), D(7)}, "9D"},
       }) {
    SCOPED_TRACE(k.name);
    Scenario s;
    s.trump = k.trump;
    s.hand = k.hand;
    EXPECT_EQ(describe(level1::lead_longest_side_suit(TypeParam::make(s))), k.want);
  }
}

// The 5 is the bot's one spade, so 50 calls must all return it and leave the generator's state
// unchanged: a single choice takes no draw. A one-card hand on the lead must behave the same.
TYPED_TEST(BotLevel1, OneLegalCardIsReturnedWithoutADraw) {
  Scenario s;
  s.trump = Suit::H;
  s.hand = {H(14), S(5), D(3)};
  s.trick = {{1, S(12)}};
  const auto view = TypeParam::make(s);
  // operator== on mt19937_64 compares the full engine state, so even one draw makes the copy
  // differ.
  const std::mt19937_64 before = rng::generator();
  for (int i = 0; i < 50; ++i) EXPECT_EQ(describe(TypeParam::level1(view)), "5S");
  EXPECT_TRUE(rng::generator() == before) << "the generator moved";

  s.hand = {D(9)};
  s.trick = {};
  EXPECT_EQ(describe(TypeParam::level1(TypeParam::make(s))), "9D");
  EXPECT_TRUE(rng::generator() == before);
}

TYPED_TEST(BotLevel1, EmptyHandIsAFault) {
  Scenario s;
  EXPECT_THROW(TypeParam::level1(TypeParam::make(s)), EngineFault);
  s.trick = {{1, S(12)}};
  EXPECT_THROW(TypeParam::level1(TypeParam::make(s)), EngineFault);
}

// The rule card comes with probability 0.85 + 0.15 / n and each other legal
// card with 0.15 / n, so the rate of the random step is recovered from the
// share of other cards. The bound is six standard deviations of that
// estimate: a false failure is rarer than one run in a hundred million.
TYPED_TEST(BotLevel1, RandomCardRateIsNearFifteenPercent) {
  Scenario s;
  s.trump = Suit::D;
  s.hand = {H(13), S(3), S(9), H(4), D(7)};  // leading: rule card King of hearts
  const auto view = TypeParam::make(s);
  const double n = static_cast<double>(s.hand.size());
  constexpr int kCalls = 200000;

  std::map<std::string, int> counts;
  for (int i = 0; i < kCalls; ++i) ++counts[describe(TypeParam::level1(view))];

  const double other_share = 1.0 - static_cast<double>(counts["13H"]) / kCalls;
  const double p_other = level1::kRandomCardRate * (n - 1) / n;
  // With n = 5 the share is scaled by 5 / 4. At a rate of 0.15, p_other = 0.12 and sigma =
  // sqrt(0.12 * 0.88 / 200000) * 1.25, about 0.0009, which gives a bound of about 0.0055.
  const double rate = other_share * n / (n - 1);
  const double sigma = std::sqrt(p_other * (1 - p_other) / kCalls) * n / (n - 1);
  EXPECT_NEAR(rate, level1::kRandomCardRate, 6 * sigma);

  // Every legal card comes up, the others evenly.
  const double p_each = level1::kRandomCardRate / n;
  // At a rate of 0.15, each of the four other cards has p_each = 0.03 and sigma_each of about
  // 0.00038, so each share must lie within about 0.0023 of 0.03.
  const double sigma_each = std::sqrt(p_each * (1 - p_each) / kCalls);
  for (const Card& card : s.hand) {
    if (describe(card) == "13H") continue;
    EXPECT_NEAR(static_cast<double>(counts[describe(card)]) / kCalls, p_each, 6 * sigma_each) << describe(card);
  }
  // The operator[] lookups above inserted a zero entry for any hand card that was never drawn.
  // This equality therefore fails only when a card outside the hand was counted.
  EXPECT_EQ(counts.size(), s.hand.size());
}

TYPED_TEST(BotLevel1, FollowingAlwaysPlaysALegalCard) {
  Scenario s;
  s.trump = Suit::C;
  s.hand = {S(4), H(9), D(10), H(3), C(12)};
  s.trick = {{1, H(11)}};
  const auto view = TypeParam::make(s);
  const std::vector<Card> legal = TypeParam::legal(s.hand, Suit::H);
  std::map<std::string, int> counts;
  // Every one of the 2000 picks must be legal for a heart lead. The bound of 1500 lies below 1700,
  // the rule card's share of at least 0.85.
  for (int i = 0; i < 2000; ++i) {
    const Card card = TypeParam::level1(view);
    EXPECT_TRUE(card_utils::contains(legal, card)) << describe(card);
    ++counts[describe(card)];
  }
  EXPECT_GT(counts["3H"], 1500);  // the rule card: lowest heart, nothing beats the Jack
}

}  // namespace
}  // namespace zolv::bots::testing
