/*
 * Passes the six-player level-2 decisions to the shared level-2 code, which reads the six-player
 * rules through `GameOf<MatchView>`. `is_risky` is a plain test of whether a suit is in a list.
 */
#include "yorn/bots/level2.h"

#include "bots/level2.h"
#include "yorn/bots/game.h"

namespace zolv::yorn::bots::level2 {

namespace common = zolv::bots::level2;

Card choose_card_level2(const view::MatchView& view) { return common::choose_card_level2(view); }

Card discard_from(std::span<const Card> cards) { return common::discard_from(cards); }

bool is_king_trap(const view::MatchView& view, std::span<const Card> cards) {
  return common::is_king_trap(view, cards);
}

bool is_risky(std::span<const Suit> suits, Suit suit) { return zolv::bots::card_utils::contains_suit(suits, suit); }

}  // namespace zolv::yorn::bots::level2
