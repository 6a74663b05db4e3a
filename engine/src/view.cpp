/*
 * Copies one seat's share of a match into a `MatchView` or a `PlayerView`. Both functions only
 * read the match and its current round. The seat's own hand is copied whole, and other hands
 * appear only as sizes in `MatchView`.
 */
#include "view.h"

#include "fault.h"

namespace zolv::view {

// `own_hand` is read first, so a bad seat faults before any other field is filled. The partner
// then comes from `partner_of`, and every seat's hand size is taken from the round's hands.
MatchView get_match_view(const MatchState& match, Seat seat) {
  const RoundState& round = match.round;
  MatchView view;
  view.own_hand = at(round.hands, seat);  // a seat above 3 ends here
  view.seat = seat;
  view.teammate_seat = partner_of(seat);
  view.dealer_seat = round.dealer_seat;
  view.hakem_seat = round.hakem_seat;
  view.trump_suit = round.trump_suit;
  view.deferred_trump_position = round.deferred_trump_position;
  for (std::size_t s = 0; s < kSeats; ++s) {
    // A hand never holds more than 13 cards, so its size fits in 8 bits.
    view.hand_sizes[s] = static_cast<std::uint8_t>(round.hands[s].size());
  }
  view.phase = round.phase;
  view.turn_seat = round.turn_seat;
  view.current_trick = round.current_trick;
  view.trick_history = round.trick_history;
  view.tricks_won = round.tricks_won;
  view.round_wins = match.round_wins;
  view.round_number = match.round_number;
  // Every seat's known voids are copied, not only this seat's, so a bot can reason about the suits
  // other seats lack.
  view.void_suits = round.void_suits;
  return view;
}

// Fills only the fields a table shows. `own_hand` is again read first, so the seat check comes
// before anything else.
PlayerView get_player_view(const MatchState& match, Seat seat) {
  const RoundState& round = match.round;
  PlayerView view;
  view.own_hand = at(round.hands, seat);
  view.seat = seat;
  view.dealer_seat = round.dealer_seat;
  view.hakem_seat = round.hakem_seat;
  view.trump_suit = round.trump_suit;
  view.deferred_trump_position = round.deferred_trump_position;
  view.phase = round.phase;
  view.turn_seat = round.turn_seat;
  view.current_trick = round.current_trick;
  view.tricks_won = round.tricks_won;
  view.round_wins = match.round_wins;
  view.round_number = match.round_number;
  return view;
}

}  // namespace zolv::view
