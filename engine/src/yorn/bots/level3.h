// The six-player level-3 bot: the card counting and card play of
// bots/level3.h, read from a six-player view (three opponents, two partners,
// 12 cards a suit, and a kavro suit that may still be unnamed).
#pragma once

#include <span>
#include <vector>

#include "bots/level3.h"
#include "yorn/bots/game.h"
#include "yorn/types.h"
#include "yorn/view.h"

namespace zolv::yorn::bots::level3 {

// The counting and card-choosing entry points are the shared ones, called
// with the six-player view.
using zolv::bots::level3::all_higher_accounted;
using zolv::bots::level3::card_is_sure_winner;
using zolv::bots::level3::discard_from;
using zolv::bots::level3::is_highest_remaining_of_suit;
using zolv::bots::level3::lead_smart;
using zolv::bots::level3::lose_cheap;
using zolv::bots::level3::opponents_void_in;
using zolv::bots::level3::risky_suits;
using zolv::bots::level3::suit_ace_has_fallen;
using zolv::bots::level3::sure_suit_winners;
using zolv::bots::level3::throw_away;

// Whether `suit` is in the list.
bool is_risky(std::span<const Suit> suits, Suit suit);

// The level-3 card for the seat of the view, whose turn it is.
Card choose_card_level3(const view::MatchView& view);

}  // namespace zolv::yorn::bots::level3
