/*
 * Chooses the card to throw away by grouping the cards by suit, collecting each group's lone card,
 * and taking the lowest of those, or the lowest card when no suit is a singleton.
 */
#include "bots/level2.h"

namespace zolv::bots::level2 {

std::vector<Card> singleton_cards(std::span<const card_utils::SuitGroup> groups) {
  std::vector<Card> singles;
  for (const card_utils::SuitGroup& group : groups) {
    if (group.cards.size() == 1) singles.push_back(group.cards.front());
  }
  return singles;
}

Card discard_from(std::span<const Card> cards) {
  const std::vector<card_utils::SuitGroup> groups = card_utils::group_by_suit(cards);
  const std::vector<Card> singles = singleton_cards(groups);
  return singles.empty() ? card_utils::lowest(cards) : card_utils::lowest(singles);
}

}  // namespace zolv::bots::level2
