/*
 * Runs the shared level-3 bot on a six-player view. The view's cards are counted first, and the
 * card is then chosen from that count.
 */
#include "yorn/bots/level3.h"

#include "bots/card_utils.h"
#include "bots/counting.h"

namespace zolv::yorn::bots::level3 {

bool is_risky(std::span<const Suit> suits, Suit suit) { return zolv::bots::card_utils::contains_suit(suits, suit); }

Card choose_card_level3(const view::MatchView& view) {
  return zolv::bots::level3::choose_card(zolv::bots::level3::count_cards(view));
}

}  // namespace zolv::yorn::bots::level3
