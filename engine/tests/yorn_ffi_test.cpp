/*
 * These tests cover the six-player C exports: seat arithmetic, card equality, the deck and its
 * shuffles, match creation, applying a hand result and collecting cards. Most checks compare an
 * export's text with the matching engine call serialized by `json::to_direct`. Where the export
 * draws random numbers, `rng::seed_for_tests` is called with the same seed before both sides, so
 * both make the same draws. Death tests pin the abort messages for input that is not valid UTF-8
 * or does not decode to the expected shape.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "export_test_support.h"
#include "json.h"
#include "rng.h"
#include "yorn/deck.h"
#include "yorn/match_engine.h"
#include "yorn/types.h"
#include "zolv_engine.h"

namespace zolv::yorn {
namespace {

using zolv::test_support::take;

// Seat 0 is human and seats 1 to 5 are bots.
const char* const kSixPlayers =
    R"([{"seat":0,"isBot":false},{"seat":1,"isBot":true},{"seat":2,"isBot":true},)"
    R"({"seat":3,"isBot":true},{"seat":4,"isBot":true},{"seat":5,"isBot":true}])";

// Seats outside 0..5 are passed too, and their results are pinned as they stand.
TEST(YornFfi, SeatExports) {
  EXPECT_EQ(yorn_right_of_ffi(5), 0);
  EXPECT_EQ(yorn_right_of_ffi(255), 0);
  EXPECT_EQ(yorn_seat_after_ffi(4, 3), 1);
  EXPECT_EQ(yorn_seat_after_ffi(250, 10), 4);
  EXPECT_EQ(yorn_team_of_ffi(4), 0);
  EXPECT_EQ(yorn_team_of_ffi(7), 1);
}

// Equality works on decoded cards, so key order and surrounding whitespace make no difference.
TEST(YornFfi, SameCard) {
  EXPECT_TRUE(yorn_same_card_ffi(R"({"suit":"H","rank":3})", R"( {"rank":3,"suit":"H"} )"));
  EXPECT_FALSE(yorn_same_card_ffi(R"({"suit":"H","rank":3})", R"({"suit":"S","rank":3})"));
}

// The direct writer puts `suit` before `rank`, and the deck starts at the three of spades and ends
// at the ace of clubs.
TEST(YornFfi, DeckExports) {
  const std::string fresh = take(yorn_fresh_deck_json());
  EXPECT_EQ(fresh, json::to_direct(deck::fresh_deck()));
  EXPECT_TRUE(fresh.starts_with(R"([{"suit":"S","rank":3},{"suit":"S","rank":4},)"));
  EXPECT_TRUE(fresh.ends_with(R"({"suit":"C","rank":14}])"));

  // The input has a duplicate card, and both shuffle exports must keep its count: two threes of
  // spades and one queen of diamonds.
  const std::string input = R"([{"suit":"S","rank":3},{"suit":"S","rank":3},{"suit":"D","rank":12}])";
  for (char* (*shuffle)(const char*) : {yorn_shuffled_json, yorn_light_shuffle_json}) {
    auto cards = json::decode<std::vector<Card>>(take(shuffle(input.c_str())));
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(std::count(cards.begin(), cards.end(), Card{Suit::S, 3}), 2);
    EXPECT_EQ(std::count(cards.begin(), cards.end(), Card{Suit::D, 12}), 1);
  }
  rng::seed_for_tests(3);
  const std::string light = take(yorn_light_shuffle_json(fresh.c_str()));
  rng::seed_for_tests(3);
  EXPECT_EQ(light, json::to_direct(deck::light_shuffle(deck::fresh_deck())));
}

// Reseeding with 11 before both the export and the direct `create_match` makes the dealer and the
// deck identical. The substring pins the field order and shows the leading team is `(dealer + 1) %
// 2` before any hand is played.
TEST(YornFfi, CreateMatchIsWrittenDirectly) {
  rng::seed_for_tests(11);
  const std::string text = take(yorn_create_match_json(kSixPlayers));
  rng::seed_for_tests(11);
  const MatchWithEvents expected =
      match_engine::create_match(json::decode<std::array<PlayerInfo, kSeats>>(kSixPlayers));
  EXPECT_EQ(text, json::to_direct(expected));
  const Seat dealer = expected.match.dealer_seat;
  EXPECT_NE(text.find(R"("dealerSeat":)" + std::to_string(dealer) + R"(,"leadingTeam":)" +
                      std::to_string((dealer + 1) % 2) + R"(,"lead":0,"handNumber":1,"status":"in_progress","round":{)"),
            std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with(R"("events":[{"type":"hand_started","handNumber":1,"dealerSeat":)" +
                             std::to_string(dealer) + "}]}"))
      << text;
}

// This envelope is written with its keys sorted: `error` before `ok`, and `rank` before `suit`.
// Before the hand finishes, the call returns only an error.
TEST(YornFfi, ApplyHandResultEnvelope) {
  MatchState match;
  for (std::uint8_t s = 0; s < kSeats; ++s) match.players[s] = PlayerInfo{s, true};
  match.leading_team = 1;
  match.round = match_engine::begin_hand(0, 1, {});
  const std::string unfinished = json::to_direct(match);
  EXPECT_EQ(take(yorn_apply_hand_result_json(unfinished.c_str())),
            R"({"error":"applyHandResult called before the hand finished.","ok":false})");

  // Seat 0 holds one card and team 0's bid of 6 succeeded. The result is a `hand_won` event, then
  // the deal passes from seat 0 to seat 1 for hand 2, with team 0 leading by 6.
  match.round.hands[0] = {Card{Suit::C, 14}};
  match.round.phase = RoundPhase::Complete;
  match.round.outcome = HandOutcome{0, 6, true};
  const std::string finished = json::to_direct(match);
  const std::string text = take(yorn_apply_hand_result_json(finished.c_str()));
  EXPECT_TRUE(text.starts_with(R"({"events":[{"bidderSucceeded":true,"points":6,"team":0,"type":"hand_won"},)"
                               R"({"dealerSeat":1,"handNumber":2,"type":"hand_started"}],)"
                               R"("match":{"dealerSeat":1,"handNumber":2,"lead":6,"leadingTeam":0,)"
                               R"("players":[{"isBot":true,"seat":0},)"))
      << text;
  // The leftover card becomes the next hand's whole remaining deck, because it was collected from
  // seat 0's hand.
  EXPECT_NE(text.find(R"("remainingDeck":[{"rank":14,"suit":"C"}])"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with(R"("status":"in_progress"},"ok":true})")) << text;
}

// Seat 3's card was set first, but the output lists seat 0's card first, so the cards come out in
// seat order.
TEST(YornFfi, CollectCards) {
  RoundState round = match_engine::begin_hand(5, 1, {});
  round.hands[3] = {Card{Suit::H, 9}};
  round.hands[0] = {Card{Suit::S, 10}};
  const std::string text = json::to_direct(round);
  EXPECT_EQ(take(yorn_collect_cards_for_next_deck_json(text.c_str())),
            R"([{"suit":"S","rank":10},{"suit":"H","rank":9}])");
}

// A roster of five players, a raw 0xFF byte, and text trailing after a card each end the process
// with the message shown.
TEST(YornFfiDeathTest, BadInputEndsTheProcess) {
  const std::string five = R"([{"seat":0,"isBot":false},{"seat":1,"isBot":true},{"seat":2,"isBot":true},)"
                           R"({"seat":3,"isBot":true},{"seat":4,"isBot":true}])";
  EXPECT_DEATH(yorn_create_match_json(five.c_str()), "FFI input must decode to the expected shape");
  EXPECT_DEATH(yorn_shuffled_json("[\xFF]"), "FFI input must be valid UTF-8");
  EXPECT_DEATH(yorn_same_card_ffi(R"({"suit":"H","rank":3})", R"({"suit":"H","rank":3} x)"),
               "FFI input must decode to the expected shape");
}

}  // namespace
}  // namespace zolv::yorn
