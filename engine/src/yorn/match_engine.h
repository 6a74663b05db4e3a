// Six-player match lifecycle: creating a match, setting up each hand, moving
// the shared running lead after a hand, passing the deal, ending the match at
// a lead of 50, and gathering the next hand's deck.
#pragma once

#include <cstdint>
#include <vector>

#include "yorn/types.h"

namespace zolv::yorn::match_engine {

// A new match for six players: a random first dealer, a shuffled 48-card deck
// and hand 1 awaiting the cut; the events are [hand_started].
MatchWithEvents create_match(const std::array<PlayerInfo, kSeats>& players);

// A fresh hand for the dealer: awaiting the cut, bidding round 1 with a
// minimum of 6 and the five other seats to bid from the dealer's right, all
// hands empty, and the given deck (index 0 dealt first) still to deal.
RoundState begin_hand(Seat dealer, std::uint32_t hand_number, std::vector<Card> deck);

// Applies the finished hand's outcome to the lead; then either ends the match
// (lead of 50 or more) or starts the next hand. Fails when the hand has no
// outcome yet.
MatchResult apply_hand_result(const MatchState& match);

// The next hand's deck before any shuffle: the played tricks in order, then
// the cards still held, seat by seat from the dealer's right to the dealer.
std::vector<Card> collect_cards_for_next_deck(const RoundState& round);

}  // namespace zolv::yorn::match_engine
