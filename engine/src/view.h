// One seat's picture of a four-player match: what that seat may know now.
//
// `MatchView` is the full picture the computer players decide from (own hand,
// every hand's size, the round's trick history, every seat's known voids).
// `PlayerView` is the reduced picture a player's table shows. Neither ever
// holds another seat's cards, the undealt deck, the roster or the match status.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "json.h"
#include "types.h"

namespace zolv::view {

struct MatchView {
  Seat seat = 0;
  Seat teammate_seat = 0;
  Seat dealer_seat = 0;
  Seat hakem_seat = 0;
  std::optional<Suit> trump_suit;
  std::optional<std::uint8_t> deferred_trump_position;
  std::vector<Card> own_hand;
  std::array<std::uint8_t, kSeats> hand_sizes{};
  RoundPhase phase = RoundPhase::AwaitingCut;
  Seat turn_seat = 0;
  CurrentTrick current_trick;
  std::vector<CompletedTrick> trick_history;
  std::array<std::uint8_t, kTeams> tricks_won{};
  std::array<std::uint8_t, kTeams> round_wins{};
  std::uint32_t round_number = 1;
  std::array<SuitSet, kSeats> void_suits{};

  static constexpr std::string_view json_name = "MatchView";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("seat", self.seat);
    v("teammateSeat", self.teammate_seat);
    v("dealerSeat", self.dealer_seat);
    v("hakemSeat", self.hakem_seat);
    v("trumpSuit", self.trump_suit, json::null_if_none);
    v("deferredTrumpPosition", self.deferred_trump_position);
    v("ownHand", self.own_hand);
    v("handSizes", self.hand_sizes);
    v("phase", self.phase);
    v("turnSeat", self.turn_seat);
    v("currentTrick", self.current_trick);
    v("trickHistory", self.trick_history);
    v("tricksWon", self.tricks_won);
    v("roundWins", self.round_wins);
    v("roundNumber", self.round_number);
    v("voidSuits", self.void_suits);
  }
  friend bool operator==(const MatchView&, const MatchView&) = default;
};

// `MatchView` without teammateSeat, handSizes, trickHistory and voidSuits.
struct PlayerView {
  Seat seat = 0;
  Seat dealer_seat = 0;
  Seat hakem_seat = 0;
  std::optional<Suit> trump_suit;
  std::optional<std::uint8_t> deferred_trump_position;
  std::vector<Card> own_hand;
  RoundPhase phase = RoundPhase::AwaitingCut;
  Seat turn_seat = 0;
  CurrentTrick current_trick;
  std::array<std::uint8_t, kTeams> tricks_won{};
  std::array<std::uint8_t, kTeams> round_wins{};
  std::uint32_t round_number = 1;

  static constexpr std::string_view json_name = "PlayerView";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("seat", self.seat);
    v("dealerSeat", self.dealer_seat);
    v("hakemSeat", self.hakem_seat);
    v("trumpSuit", self.trump_suit, json::null_if_none);
    v("deferredTrumpPosition", self.deferred_trump_position);
    v("ownHand", self.own_hand);
    v("phase", self.phase);
    v("turnSeat", self.turn_seat);
    v("currentTrick", self.current_trick);
    v("tricksWon", self.tricks_won);
    v("roundWins", self.round_wins);
    v("roundNumber", self.round_number);
  }
  friend bool operator==(const PlayerView&, const PlayerView&) = default;
};

// The view of `seat` of the match's current round. A seat above 3 is a fault
// (EngineFault: index out of range); the match is never changed.
MatchView get_match_view(const MatchState& match, Seat seat);
PlayerView get_player_view(const MatchState& match, Seat seat);

}  // namespace zolv::view
