// Whole six-player matches of level-3 bots against level-1 bots, driven only
// through the C exports as a client drives them: cut, bids, kavro and cards
// all come from the bot exports, every card must be accepted by
// yorn_play_card_json, and level 3 must give the same card twice for the same
// view text. States are read back with the engine's own codec.
//
// ZOLV_LEVEL3_MATCHES sets the number of matches (default 200).
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "export_test_support.h"
#include "json.h"
#include "rng.h"
#include "yorn/types.h"
#include "zolv_engine.h"

namespace {

using zolv::yorn::MatchState;
using zolv::yorn::RoundPhase;
using zolv::yorn::RoundState;

using Reply = zolv::test_support::Reply<RoundState, MatchState>;
using zolv::test_support::take;

Reply reply(char* text) { return Reply::of(text); }

// The card counters show that both levels actually played. The win and hand counters feed only the
// summary line printed at the end.
struct Tally {
  long level3_cards = 0;
  long level1_cards = 0;
  int level3_wins = 0;
  int hands = 0;
};

// strong is 0 or 1. A seat plays level 3 when its low bit equals strong, so seats 0, 2 and 4 or
// seats 1, 3 and 5 share level 3. A match counts as a level-3 win when the winning team number
// equals strong.
void play_match(std::uint8_t strong, Tally& tally) {
  // Builds a JSON array of six seat entries, each marked isBot true.
  std::string players = "[";
  for (int s = 0; s < 6; ++s) {
    if (s > 0) players += ",";
    players += R"({"seat":)" + std::to_string(s) + R"(,"isBot":true})";
  }
  players += "]";
  Reply created = reply(yorn_create_match_json(players.c_str()));
  ASSERT_TRUE(created.match.has_value());
  MatchState match = *created.match;

  // The step cap of 200000 turns a match that never finishes into a failure instead of a hang.
  for (int steps = 0; match.status == zolv::MatchStatus::InProgress; ++steps) {
    ASSERT_LT(steps, 200000) << "the match does not end";
    RoundState& round = match.round;
    // A finished or unbid hand is scored through yorn_apply_hand_result_json, which returns a
    // whole new match. continue skips the round-only update at the bottom of the loop.
    if (round.phase == RoundPhase::Complete || round.phase == RoundPhase::NoBid) {
      Reply scored = reply(yorn_apply_hand_result_json(zolv::json::to_direct(match).c_str()));
      ASSERT_TRUE(scored.ok.value_or(false)) << scored.error.value_or("");
      ASSERT_TRUE(scored.match.has_value());
      match = std::move(*scored.match);
      ++tally.hands;
      continue;
    }
    // Each round export takes the current round as text and returns the next round. The text is
    // built once, before the phase branch chooses an action.
    const std::string round_text = zolv::json::to_direct(round);
    Reply next;
    if (round.phase == RoundPhase::AwaitingCut) {
      ASSERT_FALSE(round.bid_order.empty());
      // yorn_choose_cut_ffi receives the size of the remaining deck. The cut is made by the first
      // seat in bid_order.
      const auto cut = yorn_choose_cut_ffi(static_cast<std::uint32_t>(round.remaining_deck.size()));
      next = reply(yorn_cut_deck_json(round_text.c_str(), round.bid_order.front(), cut));
    } else if (round.phase == RoundPhase::Bidding) {
      const std::uint8_t seat = round.bid_turn_seat;
      // Bid and card choices read a per-seat view built from the whole match, not from the round
      // text.
      const std::string view = take(yorn_get_match_view_json(zolv::json::to_direct(match).c_str(), seat));
      const std::string bid = take(yorn_choose_bid_json(view.c_str()));
      // A bid reply of "null" means pass. Any other reply is the bid amount, parsed with stoul.
      if (bid == "null") {
        next = reply(yorn_pass_bid_json(round_text.c_str(), seat));
      } else {
        next = reply(yorn_place_bid_json(round_text.c_str(), seat, static_cast<std::uint32_t>(std::stoul(bid))));
      }
    } else if (round.pending_kavro_seat.has_value()) {
      // A seat that cannot follow has asked; the bidder names the kavro.
      ASSERT_TRUE(round.bidder_seat.has_value());
      const std::uint8_t bidder = *round.bidder_seat;
      // Only the bidder's hand is serialized for yorn_choose_kavro_json, and the returned suit
      // text goes straight into yorn_declare_kavro_json.
      const std::string hand = zolv::json::to_direct(round.hands.at(bidder));
      const std::string suit = take(yorn_choose_kavro_json(hand.c_str()));
      next = reply(yorn_declare_kavro_json(round_text.c_str(), bidder, suit.c_str()));
    } else {
      const std::uint8_t seat = round.turn_seat;
      const std::string view = take(yorn_get_match_view_json(zolv::json::to_direct(match).c_str(), seat));
      std::string card;
      if ((seat & 1u) == strong) {
        card = take(yorn_choose_card_level3_json(view.c_str()));
        // The same view text is given to level 3 a second time. A different card fails the match.
        ASSERT_EQ(take(yorn_choose_card_level3_json(view.c_str())), card) << "level 3 changed its mind";
        ++tally.level3_cards;
      } else {
        card = take(yorn_choose_card_level1_json(view.c_str()));
        ++tally.level1_cards;
      }
      next = reply(yorn_play_card_json(round_text.c_str(), seat, card.c_str()));
      // A rejected card is reported with the seat, the card, the engine error and the full view
      // text, so the failing position can be replayed.
      ASSERT_TRUE(next.ok.value_or(false)) << "seat " << int(seat) << " played " << card << ": "
                                           << next.error.value_or("") << "\nview: " << view;
    }
    ASSERT_TRUE(next.ok.value_or(false)) << next.error.value_or("");
    ASSERT_TRUE(next.round.has_value());
    // Only the round is replaced. Lead, dealer and the other match fields change only through
    // apply_hand_result above.
    match.round = std::move(*next.round);
  }
  // Leaving the loop means the status is no longer InProgress, and a finished match must name a
  // winner.
  ASSERT_TRUE(match.winner.has_value());
  if (*match.winner == strong) ++tally.level3_wins;
}

TEST(YornLevel3Matches, LevelThreeAgainstLevelOneThroughTheExports) {
  // Fixing the seed makes every match run replay the same way; the test checks only that matches
  // finish and both levels play.
  zolv::rng::seed_for_tests(0x1e7e16);  // a reproducible driver; no outcome is pinned
  const int matches = zolv::test_support::level3_match_count();
  Tally tally;
  for (int i = 0; i < matches; ++i) {
    SCOPED_TRACE("match " + std::to_string(i));
    // i & 1 alternates which team plays level 3 from one match to the next.
    play_match(static_cast<std::uint8_t>(i & 1), tally);
    // An ASSERT failure inside play_match returns only from play_match. Checking HasFatalFailure
    // stops the remaining matches.
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(tally.level3_cards, 0);
  EXPECT_GT(tally.level1_cards, 0);
  std::printf("%d matches, %d hands: level 3 won %d; %ld level-3 and %ld level-1 cards\n", matches, tally.hands,
              tally.level3_wins, tally.level3_cards, tally.level1_cards);
}

// Seat 0 holds the King and four of hearts and the nine of clubs. Seat 5 has led the six of
// hearts, so its hand size is 2. The kavro is still unnamed and no trick is complete.
TEST(YornLevel3Matches, ExportWritesTheChosenCard) {
  // Seat 0, second to a heart lead with no master, plays its lowest heart.
  const std::string view =
      R"({"seat":0,"teammateSeats":[2,4],"dealerSeat":1,"phase":"playing","biddingRound":1,"bidMinimum":6,)"
      R"("highestBid":{"seat":5,"amount":6},"bidTurnSeat":0,"bidderSeat":5,"kavroSuit":null,"pendingKavroSeat":null,)"
      R"("ownHand":[{"suit":"H","rank":13},{"suit":"H","rank":4},{"suit":"C","rank":9}],"handSizes":[3,3,3,3,3,2],)"
      R"("turnSeat":0,"currentTrick":{"leadSeat":5,"plays":[{"seat":5,"card":{"suit":"H","rank":6}}]},)"
      R"("trickHistory":[],"tricksWon":[0,0],"voidSuits":[[],[],[],[],[],[]],"leadingTeam":0,"lead":0,"handNumber":1})";
  EXPECT_EQ(take(yorn_choose_card_level3_json(view.c_str())), R"({"suit":"H","rank":4})");
}

TEST(YornLevel3MatchesDeathTest, BadViewTextEndsTheProcess) {
  // "[]" is an array, not a view object, so the export ends the process with the given message
  // instead of returning text.
  EXPECT_DEATH(free_string(yorn_choose_card_level3_json("[]")), "FFI input must decode to the expected shape");
}

}  // namespace
