// The six-player level-3 bot: the card counting and card play of
// bots/level3.h, read from a six-player view (three opponents, two partners,
// 12 cards a suit, and a kavro suit that may still be unnamed).
#pragma once

#include <span>
#include <vector>

#include "yorn/types.h"
#include "yorn/view.h"

namespace zolv::yorn::bots::level3 {

bool is_highest_remaining_of_suit(const view::MatchView& view, Suit suit, int rank);
bool all_higher_accounted(const view::MatchView& view, Suit suit, int rank);
bool suit_ace_has_fallen(const view::MatchView& view, Suit suit);
// All three opponents are known void in the suit.
bool opponents_void_in(const view::MatchView& view, Suit suit);
// The given suits, in order, in which an opponent may ruff.
std::vector<Suit> risky_suits(const view::MatchView& view, std::span<const Suit> suits);
// Whether `suit` is in the list.
bool is_risky(std::span<const Suit> suits, Suit suit);
std::vector<Card> sure_suit_winners(const view::MatchView& view, std::span<const Card> cards);
bool card_is_sure_winner(const view::MatchView& view, const Card& card);

Card discard_from(const view::MatchView& view, std::span<const Card> cards);
Card lose_cheap(const view::MatchView& view, std::span<const Card> cards);
Card throw_away(const view::MatchView& view, std::span<const Card> cards);
Card lead_smart(const view::MatchView& view, std::span<const Card> hand);

// The level-3 card for the seat of the view, whose turn it is.
Card choose_card_level3(const view::MatchView& view);

}  // namespace zolv::yorn::bots::level3
