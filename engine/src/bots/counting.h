// Card counting for the level-3 computer players of both games.
//
// A level-3 seat counts cards: which cards have been played in the round (the
// completed tricks and the trick in progress), which it holds itself and
// which suits each seat has shown it lacks. `CardCount` gathers that once per
// decision from a seat's view, together with the few facts in which the two
// games differ (seats, partners, opponents, size of a suit, the opponents
// still to play in the current trick), so that every level-3 rule is written
// once and reads the four-player game as the one-partner, two-opponent case
// of the six-player game.
//
// Ranks are kept as bit masks per suit, so the predicates below are a few
// bit operations each. Only ranks 0 to 15 are counted; the rules only ever
// ask about ranks 2 to 14.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bots/card_utils.h"
#include "bots/game.h"
#include "fault.h"
#include "types.h"

namespace zolv::bots::level3 {

// The most seats of any game (six); the per-seat arrays below are this long
// and only their first `seats` entries are used.
inline constexpr std::size_t kMaxSeats = 6;

class CardCount {
 public:
  // --- The seat and its game ------------------------------------------------
  Seat seat = 0;
  std::optional<Suit> trump;          // none until named (or while deferred)
  std::size_t seats = 0;              // 4 or 6
  std::uint8_t lowest_rank = 2;       // 2 or 3
  std::size_t cards_per_suit = 13;    // 13 or 12
  std::vector<Seat> partners;         // as the view lists them
  std::vector<Seat> opponents;        // the seats of the other parity, ascending

  // --- What the view shows --------------------------------------------------
  std::span<const Card> own_hand;
  std::span<const CompletedTrick> history;
  Seat trick_lead_seat = 0;
  std::span<const TrickPlay> trick;   // the trick in progress, in play order
  std::array<unsigned, kMaxSeats> hand_sizes{};

  // --- The trick in progress (filled only while it has a play) ---------------
  std::optional<TrickPlay> winner;     // the play winning the trick so far
  std::vector<Seat> opponents_to_play; // opponents playing after the seat, in turn order
  std::vector<Card> legal;             // the seat's legal cards, in hand order

  // Whether `s` is known to hold no card of `suit`. A seat outside the game's
  // range is an index fault.
  bool known_void(Seat s, Suit suit) const { return at(voids_, s).contains(suit); }

  bool was_played(Suit suit, int rank) const { return has(played_, suit, rank); }
  bool holds(const Card& card) const;
  // How many cards of `suit` the played cards and the own hand list.
  unsigned played_of_suit(Suit suit) const { return played_count_[index(suit)]; }
  unsigned held_of_suit(Suit suit) const { return held_count_[index(suit)]; }
  bool is_trump(const Card& card) const { return card_utils::is_trump(card, trump); }
  bool is_partner(Seat s) const;
  bool partner_winning() const { return winner.has_value() && card_utils::same_team(winner->seat, seat); }
  bool opponent_winning() const { return winner.has_value() && !partner_winning(); }

  // --- The counting predicates ----------------------------------------------
  // Every rank above `rank` of the suit has been played (own hand not counted).
  bool is_highest_remaining_of_suit(Suit suit, int rank) const;
  // Every rank above `rank` of the suit has been played or is in the own hand.
  bool all_higher_accounted(Suit suit, int rank) const;
  bool suit_ace_has_fallen(Suit suit) const { return was_played(suit, 14); }
  // Every opponent is known void in the suit.
  bool opponents_void_in(Suit suit) const;
  // Some opponent is known void in the suit and, with a trump suit named, not
  // known void in trump: that opponent may ruff a lead of the suit.
  bool is_risky(Suit suit) const;
  // The given suits, in order, that are risky.
  std::vector<Suit> risky_suits(std::span<const Suit> suits) const;
  // The cards of the list (meant to be of one suit: the first card's) that no
  // outstanding card of that suit can beat.
  std::vector<Card> sure_suit_winners(std::span<const Card> cards) const;
  // The card wins its suit's trick for sure: every opponent is void in its suit
  // (and in trump, for a side card), or it is an own card that no outstanding
  // card of its suit beats.
  bool card_is_sure_winner(const Card& card) const;

  // Fills the counts from the view's cards and voids.
  void count(std::span<const SuitSet> voids, std::span<const CompletedTrick> completed,
             std::span<const TrickPlay> current, std::span<const Card> hand);

 private:
  static std::size_t index(Suit suit) { return static_cast<std::size_t>(suit) & 3u; }
  static bool has(const std::array<std::uint16_t, 4>& masks, Suit suit, int rank) {
    return rank >= 0 && rank < 16 && (masks[index(suit)] >> rank & 1u) != 0;
  }
  // The ranks above `rank` up to 14, as a mask (empty from 14 up).
  static std::uint16_t ranks_above(int rank);

  std::span<const SuitSet> voids_;
  std::array<std::uint16_t, 4> played_{};
  std::array<std::uint16_t, 4> held_{};
  std::array<unsigned, 4> played_count_{};
  std::array<unsigned, 4> held_count_{};
};

// The count of the seat whose view this is, in either game.
template <class View>
CardCount count_cards(const View& view) {
  using G = game_of_t<View>;
  static_assert(G::kSeats <= kMaxSeats);
  CardCount k;
  k.seat = view.seat;
  k.trump = G::trump(view);
  k.seats = G::kSeats;
  k.lowest_rank = G::kLowestRank;
  k.cards_per_suit = G::kCardsPerSuit;
  k.partners = G::teammates(view);
  k.opponents = card_utils::opponent_seats(view);
  k.own_hand = view.own_hand;
  k.history = view.trick_history;
  k.trick_lead_seat = view.current_trick.lead_seat;
  k.trick = view.current_trick.plays;
  for (std::size_t s = 0; s < G::kSeats; ++s) k.hand_sizes[s] = static_cast<unsigned>(view.hand_sizes[s]);
  k.count(view.void_suits, view.trick_history, view.current_trick.plays, view.own_hand);

  if (!k.trick.empty()) {
    const Suit lead = k.trick.front().card.suit;
    k.winner = G::trick_leader(view.current_trick, k.trump);
    k.legal = G::legal_moves(view.own_hand, lead);
    // The seats after this one until the trick is full.
    const std::size_t played = k.trick.size();
    Seat next = view.seat;
    for (std::size_t i = played + 1; i < G::kSeats; ++i) {
      next = G::next_seat(next);
      if (!card_utils::same_team(next, view.seat)) k.opponents_to_play.push_back(next);
    }
  }
  return k;
}

// The count keeps views of the view's hand, tricks and voids: a view that
// dies with the expression would leave it dangling.
template <class View>
CardCount count_cards(const View&&) = delete;

}  // namespace zolv::bots::level3
