/*
 * Checks the per-seat views of a match, get_match_view and get_player_view, from a new match
 * through the cut, a deferred trump, tricks in progress and a finished match. It also checks their
 * JSON text, the exported JSON entry points and reading a match view back from JSON. Every state
 * is reached by running the real round actions on a fresh, unshuffled deck. new_match creates the
 * match, with_round folds each action's round back into it, and played chains the cut, the trump
 * and a number of plays. The player view is checked to be the match view's text minus four keys.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "deck.h"
#include "export_test_support.h"
#include "fault.h"
#include "json.h"
#include "match_engine.h"
#include "round.h"
#include "types.h"
#include "view.h"
#include "zolv_engine.h"

namespace zolv {
namespace {

using view::get_match_view;
using view::get_player_view;
using view::MatchView;
using view::PlayerView;

// The fresh deck makes every later state deterministic; a failed creation is reported but its
// value is still returned.
MatchState new_match(Seat dealer = 0) {
  std::array<PlayerInfo, kSeats> players{{{0, false}, {1, true}, {2, true}, {3, true}}};
  auto result = match_engine::create_match_with_deck(players, dealer, deck::fresh_deck());
  EXPECT_TRUE(result.ok) << result.error;
  return result.value.match;
}

// Only the round is taken from the action result; round wins, round number and status stay as the
// match had them. A failed action is reported, and its round is still copied.
MatchState with_round(MatchState match, const ActionResult& result) {
  EXPECT_TRUE(result.ok) << result.error;
  match.round = result.round;
  return match;
}

using zolv::test_support::take;

// The match after the cut, the trump declaration and `plays` cards.
MatchState played(std::size_t plays, Suit trump = Suit::H) {
  // Seat 3 cuts at 0 and declares trump; each play is the first legal card of the turn seat, so
  // the same count always gives the same state.
  MatchState match = new_match();
  match = with_round(match, round::cut_deck(match.round, 3, 0));
  match = with_round(match, round::declare_trump(match.round, 3, trump));
  for (std::size_t i = 0; i < plays; ++i) {
    const RoundState& r = match.round;
    auto legal = round::legal_moves(r.hands[r.turn_seat], round::lead_suit(r.current_trick));
    match = with_round(match, round::play_card(r, r.turn_seat, legal.front()));
  }
  return match;
}

// With dealer 0 the hakem and first turn are seat 3 and no cards are dealt yet. The player view
// drops teammateSeat, handSizes, trickHistory and voidSuits, and both texts must match key for key
// in this order.
TEST(SeatView, NewMatch) {
  const MatchState match = new_match();
  EXPECT_EQ(json::to_direct(get_match_view(match, 0)),
            R"({"seat":0,"teammateSeat":2,"dealerSeat":0,"hakemSeat":3,"trumpSuit":null,"ownHand":[],)"
            R"("handSizes":[0,0,0,0],"phase":"awaiting_cut","turnSeat":3,"currentTrick":{"leadSeat":3,"plays":[]},)"
            R"("trickHistory":[],"tricksWon":[0,0],"roundWins":[0,0],"roundNumber":1,"voidSuits":[[],[],[],[]]})");
  EXPECT_EQ(json::to_direct(get_player_view(match, 0)),
            R"({"seat":0,"dealerSeat":0,"hakemSeat":3,"trumpSuit":null,"ownHand":[],"phase":"awaiting_cut",)"
            R"("turnSeat":3,"currentTrick":{"leadSeat":3,"plays":[]},"tricksWon":[0,0],"roundWins":[0,0],)"
            R"("roundNumber":1})");
}

TEST(SeatView, TeammateSeats) {
  const MatchState match = new_match();
  for (Seat seat : {0, 1, 2, 3}) {
    const MatchView v = get_match_view(match, seat);
    EXPECT_EQ(v.seat, seat);
    // XOR with 2 pairs seats 0 with 2 and 1 with 3.
    EXPECT_EQ(v.teammate_seat, seat ^ 2);
  }
}

TEST(SeatView, AfterTheCutEachSeatSeesItsOwnFive) {
  MatchState match = new_match();
  match = with_round(match, round::cut_deck(match.round, 3, 0));
  for (Seat seat : {0, 1, 2, 3}) {
    const MatchView v = get_match_view(match, seat);
    EXPECT_EQ(v.hand_sizes, (std::array<std::uint8_t, 4>{5, 5, 5, 5}));
    EXPECT_EQ(v.own_hand, match.round.hands[seat]);
    EXPECT_EQ(get_player_view(match, seat).own_hand, match.round.hands[seat]);
  }
}

// Deferring the trump at position 11 deals all thirteen cards to each seat but keeps the trump
// null until the reveal; the player view still carries the position.
TEST(SeatView, WhileTheDeferredTrumpWaits) {
  MatchState match = new_match();
  match = with_round(match, round::cut_deck(match.round, 3, 0));
  match = with_round(match, round::defer_trump(match.round, 3, 11));
  const MatchView v = get_match_view(match, 1);
  EXPECT_EQ(v.trump_suit, std::nullopt);
  EXPECT_EQ(v.deferred_trump_position, 11);
  EXPECT_EQ(v.phase, RoundPhase::AwaitingDeferredReveal);
  EXPECT_EQ(v.hand_sizes, (std::array<std::uint8_t, 4>{13, 13, 13, 13}));
  const std::string text = json::to_direct(get_player_view(match, 1));
  EXPECT_NE(text.find(R"("trumpSuit":null,"deferredTrumpPosition":11,)"), std::string::npos);
}

TEST(SeatView, MidTrickAndHistory) {
  // Six plays are one finished trick of four plus two cards of the next.
  const MatchState match = played(6);  // one trick done, two cards of the next
  const RoundState& r = match.round;
  ASSERT_EQ(r.trick_history.size(), 1u);
  ASSERT_EQ(r.current_trick.plays.size(), 2u);
  for (Seat seat : {0, 1, 2, 3}) {
    const MatchView v = get_match_view(match, seat);
    EXPECT_EQ(v.hand_sizes[seat], v.own_hand.size());
    EXPECT_EQ(v.trick_history, r.trick_history);
    EXPECT_EQ(v.current_trick, r.current_trick);
    EXPECT_EQ(v.tricks_won, r.tricks_won);
    EXPECT_EQ(v.void_suits, r.void_suits);
    EXPECT_EQ(v.trump_suit, Suit::H);
  }
  const MatchView v = get_match_view(match, 0);
  const Seat played_seat = r.current_trick.plays[0].seat;
  const Seat waiting_seat = r.turn_seat;
  // Hands were equal after the first trick, so the seat that has played in this trick holds one
  // card fewer than the seat still to play.
  EXPECT_EQ(v.hand_sizes[played_seat] + 1, v.hand_sizes[waiting_seat]);
}

// The view must take the round number from the match (9), not from the round (4).
TEST(SeatView, RoundNumberAndWinsComeFromTheMatch) {
  MatchState match = played(0);
  match.round_number = 9;
  match.round.round_number = 4;
  match.round_wins = {3, 5};
  const MatchView v = get_match_view(match, 2);
  EXPECT_EQ(v.round_number, 9u);
  EXPECT_EQ(v.round_wins, (std::array<std::uint8_t, 2>{3, 5}));
  EXPECT_EQ(get_player_view(match, 2).round_number, 9u);
}

// Playing the last legal card each time until the phase leaves Playing, then setting six round
// wins each, makes the scoring end the match; the views must still build for every seat.
TEST(SeatView, CompleteMatchStillHasViews) {
  MatchState match = played(0);
  // Play until the round completes, then score it as the match's last round.
  while (match.round.phase == RoundPhase::Playing) {
    const RoundState& r = match.round;
    auto legal = round::legal_moves(r.hands[r.turn_seat], round::lead_suit(r.current_trick));
    match = with_round(match, round::play_card(r, r.turn_seat, legal.back()));
  }
  match.round_wins = {6, 6};
  auto scored = match_engine::apply_round_result(match);
  ASSERT_TRUE(scored.ok);
  ASSERT_EQ(scored.value.match.status, MatchStatus::Complete);
  for (Seat seat : {0, 1, 2, 3}) {
    EXPECT_EQ(get_match_view(scored.value.match, seat).phase, RoundPhase::Complete);
    EXPECT_EQ(get_player_view(scored.value.match, seat).phase, RoundPhase::Complete);
  }
}

// Any seat from 4 up throws EngineFault, here 4 and 255.
TEST(SeatView, SeatAboveThreeIsAFault) {
  const MatchState match = new_match();
  EXPECT_THROW(get_match_view(match, 4), EngineFault);
  EXPECT_THROW(get_player_view(match, 255), EngineFault);
}

// The exported functions do not throw: with seat 4 the process dies with an "out of range"
// message.
TEST(SeatViewDeathTest, ExportsEndTheProcessOnSeatFour) {
  const std::string text = json::to_direct(new_match());
  EXPECT_DEATH(free_string(get_match_view_json(text.c_str(), 4)), "out of range");
  EXPECT_DEATH(free_string(get_player_view_json(text.c_str(), 4)), "out of range");
}

// The player view's text is the match view's without its four extra keys.
TEST(SeatView, PlayerViewIsMatchViewWithoutFourKeys) {
  // Zero plays, a trick of three, exactly one finished trick with the next empty, and 17 plays
  // (four tricks and one card) cover the trick shapes.
  for (std::size_t plays : {0, 3, 4, 17}) {
    MatchState match = played(plays, Suit::C);
    match.round_wins = {2, 1};
    const std::string match_text = json::to_direct(match);
    for (Seat seat : {0, 1, 2, 3}) {
      SCOPED_TRACE(std::to_string(plays) + " plays, seat " + std::to_string(seat));
      auto full = nlohmann::ordered_json::parse(take(get_match_view_json(match_text.c_str(), seat)));
      for (const char* key : {"teammateSeat", "handSizes", "trickHistory", "voidSuits"}) {
        ASSERT_TRUE(full.contains(key));
        full.erase(key);
      }
      // ordered_json keeps key order, so the dump equals the player view's text only if the
      // remaining keys come in the same order and form.
      EXPECT_EQ(full.dump(), take(get_player_view_json(match_text.c_str(), seat)));
    }
  }
}

// A view must survive both encoders, the direct text and the generic JSON value, and decode back
// equal.
TEST(SeatView, MatchViewReadsBack) {
  for (std::size_t plays : {0, 9}) {
    const MatchView v = get_match_view(played(plays), 1);
    EXPECT_EQ(json::decode<MatchView>(json::to_direct(v)), v);
    EXPECT_EQ(json::decode<MatchView>(json::dump(json::to_generic(v))), v);
  }
}

TEST(SeatView, MatchViewReader) {
  // A missing trumpSuit reads as null, and a missing deferredTrumpPosition also reads as null.
  auto object = nlohmann::ordered_json::parse(json::to_direct(get_match_view(played(5), 2)));
  object.erase("trumpSuit");
  MatchView read = json::decode<MatchView>(object.dump());
  EXPECT_EQ(read.trump_suit, std::nullopt);
  EXPECT_EQ(read.deferred_trump_position, std::nullopt);

  struct Case {
    const char* name;
    void (*edit)(nlohmann::ordered_json&);
    const char* needle;
  };
  // Each case edits its own copy of the view; decoding must fail with a message containing the
  // needle. With both handSizes and phase removed, the message must still name handSizes.
  for (const Case& c : std::vector<Case>{
           {"no handSizes", [](nlohmann::ordered_json& j) { j.erase("handSizes"); }, "missing field \"handSizes\""},
           {"no handSizes nor phase", [](nlohmann::ordered_json& j) { j.erase("phase"), j.erase("handSizes"); },
            "missing field \"handSizes\""},
           {"three void sets", [](nlohmann::ordered_json& j) { j["voidSuits"].erase(0); }, "exactly 4"},
           {"three round wins", [](nlohmann::ordered_json& j) { j["roundWins"].push_back(0); }, "exactly 2"},
       }) {
    SCOPED_TRACE(c.name);
    auto edited = object;
    c.edit(edited);
    try {
      json::decode<MatchView>(edited.dump());
      // Reached only if decode accepted the edited text.
      ADD_FAILURE() << "accepted";
    } catch (const json::DecodeError& error) {
      EXPECT_NE(std::string(error.what()).find(c.needle), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace zolv
