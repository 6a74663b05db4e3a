// One seat's picture of a six-player match: what that seat may know now.
//
// `MatchView` is the full picture the computer players decide from (own hand,
// teammates, the bidding state, every hand's size, the hand's trick history and
// every seat's known voids). `PlayerView` is the reduced picture a player's
// table shows. Neither holds another seat's cards, the undealt deck, the
// bidding order, the roster, the hand's outcome or the match status.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "json.h"
#include "yorn/types.h"

namespace zolv::yorn::view {

struct MatchView {
  Seat seat = 0;
  std::vector<Seat> teammate_seats;
  Seat dealer_seat = 0;
  RoundPhase phase = RoundPhase::AwaitingCut;
  std::uint8_t bidding_round = 1;
  std::uint32_t bid_minimum = 6;
  std::optional<Bid> highest_bid;
  Seat bid_turn_seat = 0;
  std::optional<Seat> bidder_seat;
  std::optional<Suit> kavro_suit;
  std::optional<Seat> pending_kavro_seat;
  std::vector<Card> own_hand;
  std::array<std::uint32_t, kSeats> hand_sizes{};
  Seat turn_seat = 0;
  CurrentTrick current_trick;
  std::vector<CompletedTrick> trick_history;
  std::array<std::uint32_t, kTeams> tricks_won{};
  std::array<SuitSet, kSeats> void_suits{};
  Team leading_team = 0;
  std::uint32_t lead = 0;
  std::uint32_t hand_number = 1;

  static constexpr std::string_view json_name = "MatchView";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("seat", self.seat);
    v("teammateSeats", self.teammate_seats);
    v("dealerSeat", self.dealer_seat);
    v("phase", self.phase);
    v("biddingRound", self.bidding_round);
    v("bidMinimum", self.bid_minimum);
    v("highestBid", self.highest_bid, json::null_if_none);
    v("bidTurnSeat", self.bid_turn_seat);
    v("bidderSeat", self.bidder_seat, json::null_if_none);
    v("kavroSuit", self.kavro_suit, json::null_if_none);
    v("pendingKavroSeat", self.pending_kavro_seat, json::null_if_none);
    v("ownHand", self.own_hand);
    v("handSizes", self.hand_sizes);
    v("turnSeat", self.turn_seat);
    v("currentTrick", self.current_trick);
    v("trickHistory", self.trick_history);
    v("tricksWon", self.tricks_won);
    v("voidSuits", self.void_suits);
    v("leadingTeam", self.leading_team);
    v("lead", self.lead);
    v("handNumber", self.hand_number);
  }
  friend bool operator==(const MatchView&, const MatchView&) = default;
};

// `MatchView` without teammateSeats, handSizes, trickHistory and voidSuits,
// the other fields in the same relative order. Written, never read.
struct PlayerView {
  Seat seat = 0;
  Seat dealer_seat = 0;
  RoundPhase phase = RoundPhase::AwaitingCut;
  std::uint8_t bidding_round = 1;
  std::uint32_t bid_minimum = 6;
  std::optional<Bid> highest_bid;
  Seat bid_turn_seat = 0;
  std::optional<Seat> bidder_seat;
  std::optional<Suit> kavro_suit;
  std::optional<Seat> pending_kavro_seat;
  std::vector<Card> own_hand;
  Seat turn_seat = 0;
  CurrentTrick current_trick;
  std::array<std::uint32_t, kTeams> tricks_won{};
  Team leading_team = 0;
  std::uint32_t lead = 0;
  std::uint32_t hand_number = 1;

  static constexpr std::string_view json_name = "PlayerView";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("seat", self.seat);
    v("dealerSeat", self.dealer_seat);
    v("phase", self.phase);
    v("biddingRound", self.bidding_round);
    v("bidMinimum", self.bid_minimum);
    v("highestBid", self.highest_bid, json::null_if_none);
    v("bidTurnSeat", self.bid_turn_seat);
    v("bidderSeat", self.bidder_seat, json::null_if_none);
    v("kavroSuit", self.kavro_suit, json::null_if_none);
    v("pendingKavroSeat", self.pending_kavro_seat, json::null_if_none);
    v("ownHand", self.own_hand);
    v("turnSeat", self.turn_seat);
    v("currentTrick", self.current_trick);
    v("tricksWon", self.tricks_won);
    v("leadingTeam", self.leading_team);
    v("lead", self.lead);
    v("handNumber", self.hand_number);
  }
  friend bool operator==(const PlayerView&, const PlayerView&) = default;
};

// Both end the process (EngineFault) for a seat above 5; the match is not changed.
MatchView get_match_view(const MatchState& match, Seat seat);
PlayerView get_player_view(const MatchState& match, Seat seat);

}  // namespace zolv::yorn::view
