/*
 * Builds one seat's snapshot of a match by copying fields out of match.round and the match itself.
 * get_match_view fills the full MatchView: the seat's own cards, its teammates, the size of every
 * hand, the trick history and every seat's known voids. get_player_view fills the smaller
 * PlayerView from the same sources. Both fetch the seat's hand through zolv::at before building
 * anything, so a bad seat stops the call early. Neither writes to the match.
 */
#include "yorn/view.h"

#include "fault.h"
#include "yorn/seats.h"

namespace zolv::yorn::view {

MatchView get_match_view(const MatchState& match, Seat seat) {
  const RoundState& round = match.round;
  // A seat outside the table has no view: the checked access ends the call.
  const std::vector<Card>& own = zolv::at(round.hands, seat);

  MatchView view;
  view.seat = seat;
  // The seats returned by teammates_of are copied into the view's own vector.
  const auto teammates = seats::teammates_of(seat);
  view.teammate_seats.assign(teammates.begin(), teammates.end());
  view.dealer_seat = round.dealer_seat;
  view.phase = round.phase;
  view.bidding_round = round.bidding_round;
  view.bid_minimum = round.bid_minimum;
  view.highest_bid = round.highest_bid;
  view.bid_turn_seat = round.bid_turn_seat;
  view.bidder_seat = round.bidder_seat;
  view.kavro_suit = round.kavro_suit;
  view.pending_kavro_seat = round.pending_kavro_seat;
  view.own_hand = own;
  // Only a count leaves each hand here, the viewer's own included, so other seats' cards stay out
  // of the view.
  for (std::size_t s = 0; s < kSeats; ++s) {
    view.hand_sizes[s] = static_cast<std::uint32_t>(round.hands[s].size());
  }
  view.turn_seat = round.turn_seat;
  view.current_trick = round.current_trick;
  view.trick_history = round.trick_history;
  view.tricks_won = round.tricks_won;
  view.void_suits = round.void_suits;
  view.leading_team = match.leading_team;
  view.lead = match.lead;
  view.hand_number = match.hand_number;
  return view;
}

// Sets the same fields as get_match_view, in the same order, minus the four that PlayerView lacks.
// A field added to both structs must be set in both functions, or it keeps its default.
PlayerView get_player_view(const MatchState& match, Seat seat) {
  const RoundState& round = match.round;
  // Same checked access as above: a bad seat fails before any field is copied.
  const std::vector<Card>& own = zolv::at(round.hands, seat);

  PlayerView view;
  view.seat = seat;
  view.dealer_seat = round.dealer_seat;
  view.phase = round.phase;
  view.bidding_round = round.bidding_round;
  view.bid_minimum = round.bid_minimum;
  view.highest_bid = round.highest_bid;
  view.bid_turn_seat = round.bid_turn_seat;
  view.bidder_seat = round.bidder_seat;
  view.kavro_suit = round.kavro_suit;
  view.pending_kavro_seat = round.pending_kavro_seat;
  view.own_hand = own;
  view.turn_seat = round.turn_seat;
  view.current_trick = round.current_trick;
  view.tricks_won = round.tricks_won;
  view.leading_team = match.leading_team;
  view.lead = match.lead;
  view.hand_number = match.hand_number;
  return view;
}

}  // namespace zolv::yorn::view
