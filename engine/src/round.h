// The rules of one four-player round as pure functions: each takes the current
// round (never changed) and returns the new round with its events, or the
// player-facing message of a rule violation (the caller keeps its old round).
//
// Flow: the hakem cuts and everyone gets 5 cards; the hakem names the trump or
// defers it to the 11th or 13th card of the hakem's own hand; everyone gets 8
// more; tricks are played until a team has taken 7.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "types.h"

namespace zolv::round {

inline constexpr std::size_t kCutPacket = 5;
inline constexpr std::size_t kSecondPacket = 8;
inline constexpr std::uint8_t kTricksToWin = 7;
inline constexpr std::uint8_t kDeferEarly = 11;
inline constexpr std::uint8_t kDeferLate = 13;

// Deal order for dealer d: the hakem (d - 1) & 3, then (d - 2) & 3, (d - 3) & 3
// and d itself (unmasked, so a dealer above 3 fails on the hand index).
std::array<Seat, kSeats> deal_order(Seat dealer);

// The suit of the first play of the trick, none while it is empty.
std::optional<Suit> lead_suit(const CurrentTrick& trick);

ActionResult cut_deck(const RoundState& round, Seat seat, std::uint32_t cut_index);
ActionResult declare_trump(const RoundState& round, Seat seat, Suit suit);
ActionResult defer_trump(const RoundState& round, Seat seat, std::uint8_t position);
// No seat acts: any caller may turn the deferred card.
ActionResult reveal_deferred_trump(const RoundState& round);
ActionResult play_card(const RoundState& round, Seat seat, const Card& card);

// The cards of `hand` that may be played to a trick led with `lead` (none: the
// trick is empty), in hand order. Following suit is compulsory; trumping or
// beating the trick is not.
std::vector<Card> legal_moves(std::span<const Card> hand, std::optional<Suit> lead);

// The play that is winning the trick so far (none for an empty trick): the
// highest trump if any was played, else the highest card of the led suit; on
// equal ranks the earlier play.
std::optional<TrickPlay> current_trick_leader(const CurrentTrick& trick, std::optional<Suit> trump);

}  // namespace zolv::round
