#include "yorn/bots/level3.h"

#include "bots/card_utils.h"
#include "bots/counting.h"
#include "bots/level3.h"
#include "yorn/bots/game.h"

namespace zolv::yorn::bots::level3 {

namespace common = zolv::bots::level3;
using common::count_cards;

bool is_highest_remaining_of_suit(const view::MatchView& view, Suit suit, int rank) {
  return count_cards(view).is_highest_remaining_of_suit(suit, rank);
}
bool all_higher_accounted(const view::MatchView& view, Suit suit, int rank) {
  return count_cards(view).all_higher_accounted(suit, rank);
}
bool suit_ace_has_fallen(const view::MatchView& view, Suit suit) { return count_cards(view).suit_ace_has_fallen(suit); }
bool opponents_void_in(const view::MatchView& view, Suit suit) { return count_cards(view).opponents_void_in(suit); }
std::vector<Suit> risky_suits(const view::MatchView& view, std::span<const Suit> suits) {
  return count_cards(view).risky_suits(suits);
}
bool is_risky(std::span<const Suit> suits, Suit suit) { return zolv::bots::card_utils::contains_suit(suits, suit); }
std::vector<Card> sure_suit_winners(const view::MatchView& view, std::span<const Card> cards) {
  return count_cards(view).sure_suit_winners(cards);
}
bool card_is_sure_winner(const view::MatchView& view, const Card& card) {
  return count_cards(view).card_is_sure_winner(card);
}

Card discard_from(const view::MatchView& view, std::span<const Card> cards) {
  return common::discard_from(count_cards(view), cards);
}
Card lose_cheap(const view::MatchView& view, std::span<const Card> cards) {
  return common::lose_cheap(count_cards(view), cards);
}
Card throw_away(const view::MatchView& view, std::span<const Card> cards) {
  return common::throw_away(count_cards(view), cards);
}
Card lead_smart(const view::MatchView& view, std::span<const Card> hand) {
  return common::lead_smart(count_cards(view), hand);
}

Card choose_card_level3(const view::MatchView& view) { return common::choose_card(count_cards(view)); }

}  // namespace zolv::yorn::bots::level3
