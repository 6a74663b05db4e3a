// Decisions other than the card, six-player side: bid, kavro suit and cut,
// with their exports; and the six-player card exports.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bots_test_support.h"
#include "export_test_support.h"
#include "json.h"
#include "yorn/bots/level1.h"
#include "yorn/bots/level2.h"
#include "zolv_engine.h"

namespace zolv::bots::testing {
namespace {

using zolv::test_support::take;

// Seat 3 is to bid, with seats 1 and 5 as teammates. Leaving `highest` empty means no bid stands,
// so `minimum` alone sets the threshold; given, the standing bid's amount is `highest`.
yorn::view::MatchView bidding_view(std::vector<Card> hand, std::uint32_t minimum,
                                   std::optional<std::uint32_t> highest = std::nullopt) {
  yorn::view::MatchView view;
  view.seat = 3;
  view.teammate_seats = {1, 5};
  view.phase = yorn::RoundPhase::Bidding;
  view.bid_turn_seat = 3;
  view.own_hand = std::move(hand);
  view.bid_minimum = minimum;
  if (highest.has_value()) view.highest_bid = yorn::Bid{1, *highest};
  return view;
}

// One worked hand: `name` labels the trace, and `amount` is the value `bid_amount` must return for
// `hand`.
struct BidHand {
  const char* name;
  std::vector<Card> hand;
  std::uint32_t amount;
};

// The names keep the arithmetic in the hand's own terms. The empty hand checks that no cards give
// 0 rather than failing.
std::vector<BidHand> worked_bids() {
  return {
      {"AKQ10 of spades and the 4 of hearts: 7 halved to 6.5, rounds to 7", {S(14), S(13), S(12), S(10), H(4)}, 7},
      {"KQ5 of spades, Ace of hearts, 3 of clubs: 5.33", {S(13), S(12), S(5), H(14), C(3)}, 5},
      {"AKQJ98 of spades, Ace of hearts, 2 of diamonds: 10 halved to 8",
       {S(14), S(13), S(12), S(11), S(9), S(8), H(14), D(2)},
       8},
      {"empty hand", {}, 0},
  };
}

TEST(YornBotDecisions, WorkedBids) {
  // The expected first-round result of `choose_bid` for each worked hand in order, with a minimum
  // of 6 and no standing bid. Amounts 7 and 8 reach 6 and are bid as they are; 5 and 0 fall short,
  // so the bot passes.
  const std::vector<std::optional<std::uint32_t>> first_round{7, std::nullopt, 8, std::nullopt};
  const std::vector<BidHand> hands = worked_bids();
  for (std::size_t i = 0; i < hands.size(); ++i) {
    SCOPED_TRACE(hands[i].name);
    // Each hand is checked twice: directly, and through the JSON export, which writes the amount
    // as a bare number or a pass as `null`.
    EXPECT_EQ(yorn::bots::level1::bid_amount(hands[i].hand), hands[i].amount);
    const auto view = bidding_view(hands[i].hand, 6);
    EXPECT_EQ(yorn::bots::level1::choose_bid(view), first_round[i]);
    const std::string text = take(yorn_choose_bid_json(json::to_direct(view).c_str()));
    EXPECT_EQ(text, first_round[i] ? std::to_string(*first_round[i]) : "null");
    // Once 8 stands, everybody passes.
    EXPECT_EQ(yorn::bots::level1::choose_bid(bidding_view(hands[i].hand, 6, 8)), std::nullopt);
    EXPECT_EQ(take(yorn_choose_bid_json(json::to_direct(bidding_view(hands[i].hand, 6, 8)).c_str())), "null");
  }
}

// The threshold is the minimum when no bid stands, and one above the standing amount when one
// does. For example, with a standing 4 and a minimum of 6, the five-worth hand needs only 5 and
// bids it.
TEST(YornBotDecisions, ThresholdsOfTheBiddingRounds) {
  const std::vector<Card> eight{S(14), S(13), S(12), S(11), S(9), S(8), H(14), D(3)};
  const std::vector<Card> seven{S(14), S(13), S(12), S(10), H(4)};
  const std::vector<Card> five{S(13), S(12), S(5), H(14), C(3)};
  using yorn::bots::level1::choose_bid;
  EXPECT_EQ(choose_bid(bidding_view(seven, 6, 7)), std::nullopt) << "a standing 7 needs 8";
  EXPECT_EQ(choose_bid(bidding_view(eight, 6, 7)), 8u);
  EXPECT_EQ(choose_bid(bidding_view(seven, 7)), 7u) << "second round minimum";
  EXPECT_EQ(choose_bid(bidding_view(five, 7)), std::nullopt);
  EXPECT_EQ(choose_bid(bidding_view(five, 5)), 5u) << "the dealer's round minimum";
  EXPECT_EQ(choose_bid(bidding_view(five, 6, 4)), 5u) << "a standing bid replaces the minimum";
  EXPECT_EQ(choose_bid(bidding_view({}, 0)), 0u) << "amount 0 meets a threshold of 0";
}

// All 48 cards together still give 8, so the amount is capped.
TEST(YornBotDecisions, BidsNeverExceedEight) {
  std::vector<Card> all;
  for (Suit suit : kAllSuits) {
    for (int rank = 3; rank <= 14; ++rank) all.push_back(c(suit, rank));
  }
  EXPECT_EQ(yorn::bots::level1::bid_amount(all), 8u);
  // Rounding: halves go up, anything below a half goes down.
  using yorn::bots::level1::bid_amount;
  EXPECT_EQ(bid_amount(std::vector<Card>{S(3), S(4), D(13)}), 3u);   // (6 + 1.5) / 3 = 2.5
  EXPECT_EQ(bid_amount(std::vector<Card>{S(14), S(3), H(4)}), 3u);   // 10 / 3 = 3.33
  EXPECT_EQ(bid_amount(std::vector<Card>{S(14), S(3), H(14)}), 4u);  // (10 + 2) / 3 = 4
}

// Ties and the empty hand both give spades here. The export writes the suit as a quoted letter,
// and `suit_json` writes the direct result in the same form, so the two are compared against one
// string.
TEST(YornBotDecisions, KavroIsTheBestSuit) {
  struct Case {
    std::vector<Card> hand;
    const char* want;
  };
  for (const Case& k : std::vector<Case>{
           {{S(14), S(5), H(13), H(12), D(9)}, "\"H\""},
           {{S(14), S(3), H(13), H(4)}, "\"S\""},
           {{S(12), H(12)}, "\"S\""},
           {{}, "\"S\""},
       }) {
    EXPECT_EQ(take(yorn_choose_kavro_json(json::to_direct(k.hand).c_str())), k.want);
    EXPECT_EQ(suit_json(yorn::bots::level1::choose_kavro(k.hand)), k.want);
  }
}

// With no cards the cut is 0. For 48 cards the cut ranges over 0..48 inclusive, which is 49
// values. Over 5000 calls, the chance of never seeing one end is (48/49)^5000, which is
// negligible.
TEST(YornBotDecisions, CutCoversTheDeck) {
  EXPECT_EQ(yorn_choose_cut_ffi(0), 0u);
  bool low = false;
  bool high = false;
  for (int i = 0; i < 5000; ++i) {
    const std::uint32_t cut = yorn_choose_cut_ffi(48);
    ASSERT_LE(cut, 48u);
    low = low || cut == 0;
    high = high || cut == 48;
  }
  EXPECT_TRUE(low && high);  // each end has a chance of 1/49 per call
}

// No trump, and seat 1 has led the queen of spades into this hand. The follow-or-ruff export takes
// the view, a JSON list of candidate cards and a quoted suit. A one-card hand leaves level 1
// exactly one legal card.
TEST(YornBotCardExports, WriteTheModuleCards) {
  Scenario s;
  s.trump = std::nullopt;
  s.hand = {S(10), S(13), S(14), H(3)};
  s.trick = {{1, S(12)}};
  const std::string view = json::to_direct(SixPlayer::make(s));
  EXPECT_EQ(take(yorn_choose_card_level2_json(view.c_str())), R"({"suit":"S","rank":13})");
  EXPECT_EQ(take(yorn_follow_or_ruff_json(view.c_str(), R"([{"suit":"H","rank":3},{"suit":"C","rank":9}])", "\"S\"")),
            R"({"suit":"H","rank":3})");
  s.hand = {S(10)};
  EXPECT_EQ(take(yorn_choose_card_level1_json(json::to_direct(SixPlayer::make(s)).c_str())),
            R"({"suit":"S","rank":10})");
}

// An empty object lacks the view's fields, and an empty candidate list with a null suit does not
// decode either. Both end the process with the shape message.
TEST(YornBotCardExportsDeathTest, BadArgumentsEndTheProcess) {
  EXPECT_DEATH(yorn_choose_bid_json("{}"), "FFI input must decode to the expected shape");
  Scenario s;
  s.hand = {S(10)};
  const std::string view = json::to_direct(SixPlayer::make(s));
  EXPECT_DEATH(yorn_follow_or_ruff_json(view.c_str(), "[]", "null"), "FFI input must decode to the expected shape");
}

}  // namespace
}  // namespace zolv::bots::testing
