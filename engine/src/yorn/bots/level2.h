// The six-player level-2 bot: the card play of bots/level2.h.
#pragma once

#include <span>
#include <vector>

#include "bots/level2.h"
#include "yorn/bots/game.h"
#include "yorn/types.h"
#include "yorn/view.h"

namespace zolv::yorn::bots::level2 {

// The helper filters are the shared ones, called with the six-player view.
using zolv::bots::level2::master_trumps;
using zolv::bots::level2::opponent_void_suits;
using zolv::bots::level2::partner_won_suits;
using zolv::bots::level2::singleton_cards;

// The level-2 card for the seat of the view, whose turn it is.
Card choose_card_level2(const view::MatchView& view);

// The card to throw away: the lowest card alone in its suit, else the lowest.
Card discard_from(std::span<const Card> cards);

// True when the list's top card is a King whose Ace is still out.
bool is_king_trap(const view::MatchView& view, std::span<const Card> cards);

// Whether `suit` is in `suits` (the membership test of the lead ordering's
// partner-won and opponent-void lists).
bool is_risky(std::span<const Suit> suits, Suit suit);

}  // namespace zolv::yorn::bots::level2
