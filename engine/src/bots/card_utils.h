// Card helpers and filters shared by every bot level of both games.
//
// Hand order is the order of the view's own hand. Every filter returns a new
// list of the cards that pass, in input order, and `lowest` and `highest` keep
// the first card of the extreme rank, so every tie in the bots goes to the
// card that comes first in hand order. Ranks are compared as plain numbers;
// suits are never ordered.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "bots/game.h"
#include "fault.h"
#include "types.h"

namespace zolv::bots::card_utils {

struct SuitGroup {
  Suit suit = Suit::S;
  std::vector<Card> cards;
  friend bool operator==(const SuitGroup&, const SuitGroup&) = default;
};

// One group per suit present, in order of the suit's first appearance; cards
// within a group in input order.
std::vector<SuitGroup> group_by_suit(std::span<const Card> cards);

// The first card of the smallest (largest) rank. An empty list is a fault.
Card lowest(std::span<const Card> cards);
Card highest(std::span<const Card> cards);

std::vector<Card> cards_of_suit(std::span<const Card> cards, Suit suit);
std::vector<Card> cards_not_of_suit(std::span<const Card> cards, Suit suit);
// Cards ranked above `card` (suits are not compared).
std::vector<Card> cards_above(std::span<const Card> cards, const Card& card);
// Cards whose rank is not 13.
std::vector<Card> non_king_cards(std::span<const Card> cards);

bool contains(std::span<const Card> cards, const Card& card);
bool contains_suit(std::span<const Suit> suits, Suit suit);

// A card is a trump when a trump suit is set and the card is of it.
bool is_trump(const Card& card, std::optional<Suit> trump);
std::vector<Card> trump_cards_of(std::span<const Card> cards, std::optional<Suit> trump);
std::vector<Card> non_trump_cards_of(std::span<const Card> cards, std::optional<Suit> trump);

// The suit of the trick's first play, none while it is empty.
std::optional<Suit> lead_suit(const CurrentTrick& trick);

// The view's trump cards among `cards` (none pass while no trump is set).
template <class View>
std::vector<Card> trump_cards(const View& view, std::span<const Card> cards) {
  return trump_cards_of(cards, game_of_t<View>::trump(view));
}

// The cards not of the view's trump suit (all of them while no trump is set).
template <class View>
std::vector<Card> non_trump_cards(const View& view, std::span<const Card> cards) {
  return non_trump_cards_of(cards, game_of_t<View>::trump(view));
}

// Two seats are partners when their numbers have the same parity.
inline bool same_team(Seat a, Seat b) { return ((a ^ b) & 1u) == 0; }

// The seats of the other parity, ascending.
template <class View>
std::vector<Seat> opponent_seats(const View& view) {
  std::vector<Seat> seats;
  for (std::size_t s = 0; s < game_of_t<View>::kSeats; ++s) {
    if (!same_team(static_cast<Seat>(s), view.seat)) seats.push_back(static_cast<Seat>(s));
  }
  return seats;
}

// The cards of every completed trick, trick by trick and in play order within
// a trick, followed by the cards of `extra`.
template <class View>
std::vector<Card> trick_history_cards(const View& view, std::span<const TrickPlay> extra = {}) {
  std::vector<Card> cards;
  for (const CompletedTrick& trick : view.trick_history) {
    for (const TrickPlay& play : trick.plays) cards.push_back(play.card);
  }
  for (const TrickPlay& play : extra) cards.push_back(play.card);
  return cards;
}

// Whether `seat` is known to hold no more cards of `suit`. A seat outside the
// game's range is a fault.
template <class View>
bool known_void(const View& view, Seat seat, Suit suit) {
  return at(view.void_suits, seat).contains(suit);
}

// The state of the trick in progress as one seat sees it.
struct TrickSituation {
  std::optional<Suit> lead;    // none while the trick is empty
  std::optional<Suit> trump;   // the view's trump suit, possibly none
  std::optional<TrickPlay> winner;  // the play winning so far, none while empty
  bool partner_winning = false;     // the winner has the bot's parity
  bool opponent_winning = false;    // the winner has the other parity
};

template <class View>
TrickSituation trick_situation(const View& view) {
  using G = game_of_t<View>;
  TrickSituation s;
  s.lead = lead_suit(view.current_trick);
  s.trump = G::trump(view);
  s.winner = G::trick_leader(view.current_trick, s.trump);
  if (s.winner.has_value()) {
    s.partner_winning = same_team(s.winner->seat, view.seat);
    s.opponent_winning = !s.partner_winning;
  }
  return s;
}

}  // namespace zolv::bots::card_utils
