// Whole four-player matches of level-3 bots against level-1 bots, driven only
// through the C exports as a client drives them: every decision comes from a
// bot export, every card must be accepted by play_card, and level 3 must give
// the same card twice for the same view text. The states are read back with
// the engine's own codec, which is fast enough to play many matches.
//
// ZOLV_LEVEL3_MATCHES sets the number of matches (default 200).
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "export_test_support.h"
#include "json.h"
#include "rng.h"
#include "types.h"
#include "zolv_engine.h"

namespace {

using zolv::MatchState;
using zolv::RoundPhase;
using zolv::RoundState;

using Reply = zolv::test_support::Reply<RoundState, MatchState>;
using zolv::test_support::take;

Reply reply(char* text) { return Reply::of(text); }

struct Tally {
  long level3_cards = 0;
  long level1_cards = 0;
  int level3_wins = 0;
};

// Plays one match; the team `strong` has level-3 bots, the other level 1.
void play_match(std::uint8_t strong, Tally& tally) {
  const std::string players = R"([{"seat":0,"isBot":true},{"seat":1,"isBot":true},)"
                              R"({"seat":2,"isBot":true},{"seat":3,"isBot":true}])";
  Reply created = reply(create_match_json(players.c_str()));
  ASSERT_TRUE(created.match.has_value());
  MatchState match = *created.match;

  for (int steps = 0; match.status == zolv::MatchStatus::InProgress; ++steps) {
    ASSERT_LT(steps, 20000) << "the match does not end";
    RoundState& round = match.round;
    const std::string round_text = zolv::json::to_direct(round);
    Reply next;
    switch (round.phase) {
      case RoundPhase::AwaitingCut: {
        const auto cut = choose_cut_point_ffi(static_cast<std::uint32_t>(round.remaining_deck.size()));
        next = reply(cut_deck_json(round_text.c_str(), round.hakem_seat, cut));
        break;
      }
      case RoundPhase::AwaitingTrump: {
        const std::string hand = zolv::json::to_direct(round.hands.at(round.hakem_seat));
        const auto decision = nlohmann::json::parse(take(choose_trump_decision_json(hand.c_str())));
        if (decision.at("kind") == "declare") {
          next = reply(declare_trump_json(round_text.c_str(), round.hakem_seat, decision.at("suit").dump().c_str()));
        } else {
          next = reply(defer_trump_json(round_text.c_str(), round.hakem_seat, decision.at("position").get<std::uint8_t>()));
        }
        break;
      }
      case RoundPhase::AwaitingDeferredReveal:
        next = reply(reveal_deferred_trump_json(round_text.c_str()));
        break;
      case RoundPhase::Playing: {
        const std::uint8_t seat = round.turn_seat;
        const std::string view = take(get_match_view_json(zolv::json::to_direct(match).c_str(), seat));
        std::string card;
        if ((seat & 1u) == strong) {
          card = take(choose_card_level3_json(view.c_str()));
          ASSERT_EQ(take(choose_card_level3_json(view.c_str())), card) << "level 3 changed its mind";
          ++tally.level3_cards;
        } else {
          card = take(choose_card_level1_json(view.c_str()));
          ++tally.level1_cards;
        }
        next = reply(play_card_json(round_text.c_str(), seat, card.c_str()));
        ASSERT_TRUE(next.ok.value_or(false)) << "seat " << int(seat) << " played " << card << ": "
                                             << next.error.value_or("") << "\nview: " << view;
        break;
      }
      case RoundPhase::Complete: {
        Reply scored = reply(apply_round_result_json(zolv::json::to_direct(match).c_str()));
        ASSERT_TRUE(scored.ok.value_or(false)) << scored.error.value_or("");
        ASSERT_TRUE(scored.match.has_value());
        match = std::move(*scored.match);
        continue;
      }
    }
    ASSERT_TRUE(next.ok.value_or(false)) << next.error.value_or("");
    ASSERT_TRUE(next.round.has_value());
    match.round = std::move(*next.round);
  }
  ASSERT_TRUE(match.winner.has_value());
  if (*match.winner == strong) ++tally.level3_wins;
}

TEST(Level3Matches, LevelThreeAgainstLevelOneThroughTheExports) {
  zolv::rng::seed_for_tests(0x1e7e13);  // a reproducible driver; no outcome is pinned
  const int matches = zolv::test_support::level3_match_count();
  Tally tally;
  for (int i = 0; i < matches; ++i) {
    SCOPED_TRACE("match " + std::to_string(i));
    play_match(static_cast<std::uint8_t>(i & 1), tally);
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(tally.level3_cards, 0);
  EXPECT_GT(tally.level1_cards, 0);
  std::printf("%d matches: level 3 won %d; %ld level-3 and %ld level-1 cards\n", matches, tally.level3_wins,
              tally.level3_cards, tally.level1_cards);
}

TEST(Level3Matches, ExportWritesTheChosenCard) {
  // Seat 0 follows the 5 of hearts with its lowest heart; a lone card is led.
  const std::string view =
      R"({"seat":0,"teammateSeat":2,"dealerSeat":1,"hakemSeat":0,"trumpSuit":"S","ownHand":)"
      R"([{"suit":"H","rank":9},{"suit":"H","rank":2},{"suit":"C","rank":14}],"handSizes":[3,2,3,3],)"
      R"("phase":"playing","turnSeat":0,"currentTrick":{"leadSeat":1,"plays":[{"seat":1,"card":{"suit":"H","rank":5}}]},)"
      R"("trickHistory":[],"tricksWon":[0,0],"roundWins":[0,0],"roundNumber":1,"voidSuits":[[],[],[],[]]})";
  EXPECT_EQ(take(choose_card_level3_json(view.c_str())), R"({"suit":"H","rank":2})");
}

TEST(Level3MatchesDeathTest, BadViewTextEndsTheProcess) {
  EXPECT_DEATH(free_string(choose_card_level3_json("{}")), "FFI input must decode to the expected shape");
  EXPECT_DEATH(free_string(choose_card_level3_json("\xff")), "FFI input must be valid UTF-8");
}

}  // namespace
