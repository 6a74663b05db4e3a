// The six-player bots' card helpers: the same helpers as the four-player
// bots' (bots/card_utils.h), one implementation for both games.
#pragma once

#include "bots/card_utils.h"
#include "yorn/bots/game.h"

namespace zolv::yorn::bots::card_utils {

using zolv::bots::card_utils::SuitGroup;
using zolv::bots::card_utils::TrickSituation;

using zolv::bots::card_utils::cards_above;
using zolv::bots::card_utils::cards_not_of_suit;
using zolv::bots::card_utils::cards_of_suit;
using zolv::bots::card_utils::contains;
using zolv::bots::card_utils::contains_suit;
using zolv::bots::card_utils::group_by_suit;
using zolv::bots::card_utils::highest;
using zolv::bots::card_utils::is_trump;
using zolv::bots::card_utils::known_void;
using zolv::bots::card_utils::lead_suit;
using zolv::bots::card_utils::lowest;
using zolv::bots::card_utils::non_king_cards;
using zolv::bots::card_utils::non_trump_cards;
using zolv::bots::card_utils::non_trump_cards_of;
using zolv::bots::card_utils::opponent_seats;
using zolv::bots::card_utils::same_team;
using zolv::bots::card_utils::trick_history_cards;
using zolv::bots::card_utils::trick_situation;
using zolv::bots::card_utils::trump_cards;
using zolv::bots::card_utils::trump_cards_of;

}  // namespace zolv::yorn::bots::card_utils
