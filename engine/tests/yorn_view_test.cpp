// Six-player seat views: what each seat may see, their JSON, the reduced
// player view, and the MatchView reader that the computer players use.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "export_test_support.h"
#include "fault.h"
#include "json.h"
#include "yorn/deck.h"
#include "yorn/match_engine.h"
#include "yorn/round.h"
#include "yorn/types.h"
#include "yorn/view.h"
#include "zolv_engine.h"

namespace zolv::yorn {
namespace {

using view::MatchView;
using view::PlayerView;

// Seat 0 is human and the other five seats are bots.
std::array<PlayerInfo, kSeats> roster() {
  std::array<PlayerInfo, kSeats> players{};
  for (Seat s = 0; s < kSeats; ++s) players[s] = PlayerInfo{s, s != 0};
  return players;
}

// A new match for dealer 5 over the ordered deck (no random draw).
MatchState fresh_match(Seat dealer = 5) {
  MatchState m;
  m.players = roster();
  m.dealer_seat = dealer;
  // The leading team starts as the team of the seat after the dealer: dealer 5 gives (5 + 1) & 1 =
  // 0.
  m.leading_team = static_cast<Team>((dealer + 1) & 1);
  m.round = match_engine::begin_hand(dealer, 1, deck::fresh_deck());
  return m;
}

RoundState must(const ActionResult& result) {
  // A refused action is recorded as a test failure, but its round is still returned and the
  // scenario carries on from it.
  EXPECT_TRUE(result.ok) << result.error;
  return result.round;
}

// Dealer 5: seat 0 cuts, seat 0 bids 6 in round 1, everyone else passes.
MatchState after_cut() {
  MatchState m = fresh_match();
  // Seat 0, first in the bid order, cuts at index 0, which deals five cards to each seat.
  m.round = must(round::cut_deck(m.round, 0, 0));
  return m;
}
MatchState in_round_two() {
  MatchState m = after_cut();
  m.round = must(round::place_bid(m.round, 0, 6));
  // Seat 5, the dealer, is not in this round's order, so four passes after seat 0's bid close
  // bidding round 1 and bring each hand to eight cards.
  for (Seat s : {1, 2, 3, 4}) m.round = must(round::pass_bid(m.round, s));
  return m;
}
MatchState in_round_three() {
  MatchState m = in_round_two();
  // Seat 0 also passes in round 2, but its bid of 6 stands, and round 3 then waits on seat 5.
  for (Seat s : {0, 1, 2, 3, 4}) m.round = must(round::pass_bid(m.round, s));
  return m;
}
MatchState in_play() {
  MatchState m = in_round_three();
  // Seat 5's pass in round 3 ends bidding with seat 0 as bidder at 6, and play starts.
  m.round = must(round::pass_bid(m.round, 5));
  // Seat 0 leads its first card and the trick goes on until an ask or a full trick.
  while (!m.round.pending_kavro_seat && m.round.trick_history.empty()) {
    const Seat s = m.round.turn_seat;
    std::optional<Suit> led;
    if (!m.round.current_trick.plays.empty()) led = m.round.current_trick.plays.front().card.suit;
    // Each seat plays the first legal card for the led suit, or any legal card when it leads.
    m.round = must(round::play_card(m.round, s, round::legal_moves(m.round.hands[s], led).front()));
  }
  // Seat 0, the bidder, answers the ask by naming diamonds.
  if (m.round.pending_kavro_seat) m.round = must(round::declare_kavro(m.round, 0, Suit::D));
  m.hand_number = 4;  // the match's count, not the hand's own
  // A lead of 17 lets the views be checked against the match's lead rather than a default value.
  m.lead = 17;
  return m;
}
MatchState without_bid() {
  MatchState m = after_cut();
  while (m.round.phase == RoundPhase::Bidding) m.round = must(round::pass_bid(m.round, m.round.bid_turn_seat));
  return m;
}

std::vector<MatchState> sample_matches() {
  return {fresh_match(), after_cut(), in_round_two(), in_round_three(), in_play(), without_bid()};
}

using zolv::test_support::take;

TEST(YornView, FreshMatchViewJson) {
  // Seat 3's teammates are the other odd seats, 1 and 5; before the cut every hand is empty, so
  // all handSizes are zero.
  const std::string text = json::to_direct(view::get_match_view(fresh_match(), 3));
  EXPECT_EQ(text,
            R"({"seat":3,"teammateSeats":[1,5],"dealerSeat":5,"phase":"awaiting_cut","biddingRound":1,)"
            R"("bidMinimum":6,"highestBid":null,"bidTurnSeat":0,"bidderSeat":null,"kavroSuit":null,)"
            R"("pendingKavroSeat":null,"ownHand":[],"handSizes":[0,0,0,0,0,0],"turnSeat":0,)"
            R"("currentTrick":{"leadSeat":0,"plays":[]},"trickHistory":[],"tricksWon":[0,0],)"
            R"("voidSuits":[[],[],[],[],[],[]],"leadingTeam":0,"lead":0,"handNumber":1})");
  // The player view is the same text without teammateSeats, handSizes, trickHistory and voidSuits.
  EXPECT_EQ(json::to_direct(view::get_player_view(fresh_match(), 3)),
            R"({"seat":3,"dealerSeat":5,"phase":"awaiting_cut","biddingRound":1,)"
            R"("bidMinimum":6,"highestBid":null,"bidTurnSeat":0,"bidderSeat":null,"kavroSuit":null,)"
            R"("pendingKavroSeat":null,"ownHand":[],"turnSeat":0,)"
            R"("currentTrick":{"leadSeat":0,"plays":[]},"tricksWon":[0,0],"leadingTeam":0,"lead":0,"handNumber":1})");
}

TEST(YornView, Teammates) {
  // Each seat's teammates are the two other seats of the same parity, in ascending order.
  const std::vector<std::vector<Seat>> expected = {{2, 4}, {3, 5}, {0, 4}, {1, 5}, {0, 2}, {1, 3}};
  const MatchState m = fresh_match();
  for (Seat s = 0; s < kSeats; ++s) EXPECT_EQ(view::get_match_view(m, s).teammate_seats, expected[s]) << int(s);
  // The C export reads the match from its JSON text and gives the same teammates.
  EXPECT_NE(take(yorn_get_match_view_json(json::to_direct(m).c_str(), 3)).find(R"("teammateSeats":[1,5])"),
            std::string::npos);
}

TEST(YornView, HandSizesAndBiddingState) {
  const MatchView cut = view::get_match_view(after_cut(), 2);
  // The cut deals five cards to each seat.
  EXPECT_EQ(cut.hand_sizes, (std::array<std::uint32_t, kSeats>{5, 5, 5, 5, 5, 5}));
  EXPECT_EQ(cut.own_hand, after_cut().round.hands[2]);
  EXPECT_EQ(cut.phase, RoundPhase::Bidding);

  const MatchView two = view::get_match_view(in_round_two(), 2);
  EXPECT_EQ(two.hand_sizes, (std::array<std::uint32_t, kSeats>{8, 8, 8, 8, 8, 8}));
  EXPECT_EQ(two.bidding_round, 2);
  // After a bid of 6, the minimum for the next round is 7.
  EXPECT_EQ(two.bid_minimum, 7u);
  EXPECT_EQ(two.highest_bid, (Bid{0, 6}));

  const MatchView three = view::get_match_view(in_round_three(), 4);
  EXPECT_EQ(three.hand_sizes, (std::array<std::uint32_t, kSeats>{8, 8, 8, 8, 8, 8}));
  EXPECT_EQ(three.bidding_round, 3);
  EXPECT_EQ(three.bid_turn_seat, 5);
  EXPECT_EQ(three.highest_bid, (Bid{0, 6}));  // the standing bid stays in view

  const MatchState none = without_bid();
  for (Seat s = 0; s < kSeats; ++s) EXPECT_EQ(view::get_match_view(none, s).phase, RoundPhase::NoBid);
}

TEST(YornView, PlayState) {
  const MatchState m = in_play();
  for (Seat s = 0; s < kSeats; ++s) {
    SCOPED_TRACE(int(s));
    const MatchView v = view::get_match_view(m, s);
    EXPECT_EQ(v.own_hand, m.round.hands[s]);
    // A seat sees only the counts of the other hands, and each count must match the real hand.
    for (Seat t = 0; t < kSeats; ++t) EXPECT_EQ(v.hand_sizes[t], m.round.hands[t].size());
    EXPECT_EQ(v.bidder_seat, 0);
    EXPECT_EQ(v.turn_seat, m.round.turn_seat);
    EXPECT_EQ(v.current_trick, m.round.current_trick);
    EXPECT_EQ(v.trick_history, m.round.trick_history);
    EXPECT_EQ(v.void_suits, m.round.void_suits);
    EXPECT_EQ(v.tricks_won, m.round.tricks_won);
    EXPECT_EQ(v.kavro_suit, m.round.kavro_suit);
    // hand_number and lead come from the match, not the round: begin_hand was given hand 1, but
    // the match says 4.
    EXPECT_EQ(v.hand_number, 4u);
    EXPECT_EQ(v.lead, 17u);
  }
}

TEST(YornView, PlayerViewIsMatchViewWithoutFourKeys) {
  for (const MatchState& m : sample_matches()) {
    const std::string text = json::to_direct(m);
    for (Seat s = 0; s < kSeats; ++s) {
      SCOPED_TRACE(std::to_string(s) + " in " + text.substr(0, 80));
      // ordered_json keeps the export's key order, so its dump after the erases can be compared
      // with the player view text for text.
      auto full = nlohmann::ordered_json::parse(take(yorn_get_match_view_json(text.c_str(), s)));
      const std::string player = take(yorn_get_player_view_json(text.c_str(), s));
      for (const char* key : {"teammateSeats", "handSizes", "trickHistory", "voidSuits"}) {
        ASSERT_TRUE(full.contains(key));
        full.erase(key);
      }
      EXPECT_EQ(full.dump(), player);
      // The four optional keys are always written.
      for (const char* key : {"highestBid", "bidderSeat", "kavroSuit", "pendingKavroSeat"}) {
        EXPECT_TRUE(full.contains(key)) << key;
      }
    }
  }
}

TEST(YornView, BuildingLeavesTheMatchAlone) {
  const MatchState m = in_play();
  // Comparing against a copy taken first shows that neither view builder changes the match.
  const MatchState copy = m;
  (void)view::get_match_view(m, 1);
  (void)view::get_player_view(m, 1);
  EXPECT_EQ(m, copy);
}

TEST(YornView, SeatOutsideTheTableIsAFault) {
  // When called directly, an out-of-range seat throws EngineFault.
  EXPECT_THROW(view::get_match_view(fresh_match(), 6), EngineFault);
  EXPECT_THROW(view::get_player_view(fresh_match(), 6), EngineFault);
}

TEST(YornViewDeathTest, SeatSixEndsTheProcess) {
  const std::string text = json::to_direct(fresh_match());
  // Through the C interface the same seat ends the process instead, with a message naming the
  // range; match text that does not decode to a match does the same.
  EXPECT_DEATH(take(yorn_get_match_view_json(text.c_str(), 6)), "out of range");
  EXPECT_DEATH(take(yorn_get_player_view_json(text.c_str(), 6)), "out of range");
  EXPECT_DEATH(take(yorn_get_match_view_json("{\"players\":[]}", 0)), "FFI input must decode to the expected shape");
}

TEST(YornView, MatchViewReader) {
  for (const MatchState& m : sample_matches()) {
    const MatchView v = view::get_match_view(m, 1);
    // For every scenario, the view reads back equal from both the direct form and the sorted
    // generic form.
    EXPECT_EQ(json::decode<MatchView>(json::to_direct(v)), v);
    EXPECT_EQ(json::decode<MatchView>(json::dump(json::to_generic(v))), v);
  }

  auto fresh = nlohmann::ordered_json::parse(json::to_direct(view::get_match_view(in_play(), 2)));
  // With the four optional keys dropped, they read back as empty.
  for (const char* key : {"highestBid", "bidderSeat", "kavroSuit", "pendingKavroSeat"}) fresh.erase(key);
  const MatchView read = json::decode<MatchView>(fresh.dump());
  EXPECT_FALSE(read.highest_bid || read.bidder_seat || read.kavro_suit || read.pending_kavro_seat);

  auto expect_failure = [](const nlohmann::ordered_json& doc, const std::string& needle) {
    try {
      json::decode<MatchView>(doc.dump());
      // Reaching this line means the reader accepted a document it should refuse.
      ADD_FAILURE() << "accepted " << doc.dump();
    } catch (const json::DecodeError& error) {
      EXPECT_NE(std::string(error.what()).find(needle), std::string::npos) << error.what();
    }
  };
  auto no_lead = fresh;
  no_lead.erase("lead");
  expect_failure(no_lead, "missing field \"lead\"");
  auto five_sizes = fresh;
  five_sizes["handSizes"] = {8, 8, 8, 8, 8};
  expect_failure(five_sizes, "exactly 6");
  auto three_tricks = fresh;
  three_tricks["tricksWon"] = {0, 0, 0};
  expect_failure(three_tricks, "exactly 2");
  auto long_mates = fresh;
  // teammateSeats has no fixed length in the reader, so a single seat is accepted as it is.
  long_mates["teammateSeats"] = {1};
  EXPECT_EQ(json::decode<MatchView>(long_mates.dump()).teammate_seats, (std::vector<Seat>{1}));
}

}  // namespace
}  // namespace zolv::yorn
