/*
 * Tests the seat-loop helpers against a fake table that answers every query with fixed seats and
 * turns every action into a string naming the action and its seat. The strings let a test read
 * back which action the loop chose and for whom. for_level picks one of three entries by level.
 * four_player_turn and six_player_turn decide from the phase whose move it is, or that nobody
 * moves, and the matching bot_move carries the move out on the same table. Tests only change the
 * phase and role fields between calls.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "seat_loop.h"

namespace zolv::seat_loop {
namespace {

// Levels 1 and 2 pick the first and second entries; 0, 3 and 9 all fall through to the third, so
// an unknown level is not an error.
TEST(SeatLoop, LevelsOneAndTwoPlayTheirOwnAnyOtherTheThird) {
  const std::array<char, 3> by_level{'a', 'b', 'c'};
  const std::vector<std::pair<std::uint8_t, char>> cases = {{1, 'a'}, {2, 'b'}, {3, 'c'}, {0, 'c'}, {9, 'c'}};
  for (const auto& [level, expected] : cases) EXPECT_EQ(for_level(level, by_level), expected) << int(level);
}

// A table that records what the loop asks of it.
struct FakeTable {
  FourPhase four = FourPhase::awaiting_cut;
  SixPhase six = SixPhase::awaiting_cut;
  // The six-player cut goes to this seat, 1, until a test resets it, which leaves no cutter.
  std::optional<unsigned> cutter = 1;
  bool kavro = false;
  std::optional<unsigned> bidder;

  // Hakem 2, turn 3 and bid turn 4 are all different, so each expected string shows which accessor
  // the loop used for the seat.
  unsigned hakem_seat() const { return 2; }
  unsigned turn_seat() const { return 3; }
  std::optional<unsigned> cutter_seat() const { return cutter; }
  unsigned bid_turn_seat() const { return 4; }
  bool kavro_asked() const { return kavro; }
  std::optional<unsigned> bidder_seat() const { return bidder; }

  std::uint32_t deck_size() const { return 52; }
  // Half the deck: 52 / 2 = 26, the "@26" in every expected cut.
  static std::uint32_t choose_cut(std::uint32_t n) { return n / 2; }
  std::string cut_deck(unsigned seat, std::uint32_t at) const {
    return "cut " + std::to_string(seat) + "@" + std::to_string(at);
  }
  std::string trump_by_decision(unsigned seat) const { return "trump " + std::to_string(seat); }
  std::string bid_by_choice(unsigned seat) const { return "bid " + std::to_string(seat); }
  char choose_kavro(unsigned) const { return 'H'; }
  std::string declare_kavro(unsigned seat, char suit) const { return "kavro " + std::to_string(seat) + suit; }
  std::string bot_card(unsigned seat) const { return "card of " + std::to_string(seat); }
  std::string play_card(unsigned seat, const std::string& card) const {
    return "play " + std::to_string(seat) + " " + card;
  }
};

struct FourTable : FakeTable {
  FourPhase phase() const { return four; }
};
struct SixTable : FakeTable {
  SixPhase phase() const { return six; }
};

// The four-player cut and trump both go to the hakem, seat 2; the card play goes to the turn seat,
// 3, with that seat's bot card.
TEST(SeatLoop, FourPlayerTurnsAndBotMoves) {
  FourTable table;
  const std::vector<std::pair<FourPhase, std::string>> cases = {
      {FourPhase::awaiting_cut, "cut 2@26"},
      {FourPhase::awaiting_trump, "trump 2"},
      {FourPhase::playing, "play 3 card of 3"},
  };
  for (const auto& [phase, expected] : cases) {
    table.four = phase;
    const std::optional<Turn> turn = four_player_turn(table);
    ASSERT_TRUE(turn.has_value()) << expected;
    EXPECT_EQ(four_player_bot_move(table, *turn), expected);
  }
  // A waiting deferred reveal and a finished round both give no turn.
  for (FourPhase nobody : {FourPhase::awaiting_deferred_reveal, FourPhase::complete}) {
    table.four = nobody;
    EXPECT_FALSE(four_player_turn(table).has_value());
  }
}

// In the six-player game the cut goes to the cutter, seat 1, not to the hakem.
TEST(SeatLoop, SixPlayerTurnsAndBotMoves) {
  SixTable table;
  table.six = SixPhase::awaiting_cut;
  EXPECT_EQ(six_player_bot_move(table, *six_player_turn(table)), "cut 1@26");
  table.cutter.reset();
  EXPECT_FALSE(six_player_turn(table).has_value()) << "no bidding order, nobody cuts";
  table.six = SixPhase::bidding;
  EXPECT_EQ(six_player_bot_move(table, *six_player_turn(table)), "bid 4");
  table.six = SixPhase::playing;
  EXPECT_EQ(six_player_bot_move(table, *six_player_turn(table)), "play 3 card of 3");
  // An asked kavro overrides the playing turn: it goes to the bidder, or to nobody while there is
  // none, and the bot declares the suit from choose_kavro, 'H'.
  table.kavro = true;
  EXPECT_FALSE(six_player_turn(table).has_value()) << "a kavro asked of no bidder is asked of nobody";
  table.bidder = 5;
  EXPECT_EQ(six_player_bot_move(table, *six_player_turn(table)), "kavro 5H");
  for (SixPhase nobody : {SixPhase::complete, SixPhase::no_bid}) {
    table.six = nobody;
    EXPECT_FALSE(six_player_turn(table).has_value());
  }
}

}  // namespace
}  // namespace zolv::seat_loop
