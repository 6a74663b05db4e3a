// Six-player hand rules from the cut to the last trick: the cut and first
// deal, three bidding rounds with the second deal, trick play with the kavro
// (trump) asked for when a player first cannot follow, and the hand's end at
// the bid or at 9 minus the bid. Every operation is pure: it copies the hand
// it is given and returns the new hand with its events, or a player-facing
// message that leaves everything unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "yorn/types.h"

namespace zolv::yorn::round {

// Cards dealt to each seat in the first deal and in the second deal.
inline constexpr std::size_t kFirstDeal = 5;
inline constexpr std::size_t kSecondDeal = 3;
// The highest bid; bidding it ends the bidding at once.
inline constexpr std::uint32_t kMaxBid = 8;
// The bidding team needs b tricks, the other team 9 - b.
inline constexpr std::uint32_t kTargetSum = 9;

// The seat to the dealer's right cuts; the cut deck is dealt five cards each
// and bidding round 1 opens.
ActionResult cut_deck(const RoundState& round, Seat seat, std::uint32_t cut);

// A bid of `amount` tricks by the seat whose turn it is to bid.
ActionResult place_bid(const RoundState& round, Seat seat, std::uint32_t amount);

// A pass by the seat whose turn it is to bid.
ActionResult pass_bid(const RoundState& round, Seat seat);

// The bidder names the kavro suit after a seat has asked for it.
ActionResult declare_kavro(const RoundState& round, Seat seat, Suit suit);

// Plays one card of the turn seat's hand.
ActionResult play_card(const RoundState& round, Seat seat, const Card& card);

// The cards of the hand that may be played to a trick led in `led` (none: the
// trick is empty): the cards of that suit if the hand has any, else the whole
// hand; in hand order.
std::vector<Card> legal_moves(std::span<const Card> hand, std::optional<Suit> led);

// The play that wins the trick so far: the highest kavro card if one was
// played, else the highest card of the led suit; an earlier play wins a tie.
// None for a trick without plays.
std::optional<TrickPlay> current_trick_leader(const std::vector<TrickPlay>& plays, std::optional<Suit> kavro);

}  // namespace zolv::yorn::round
