// Level-3 computer player: the default difficulty, which counts cards.
//
// From the cards played, its own hand and the suits each seat has shown it
// lacks (bots/counting.h), it tells masters and sure winners and suits that an
// opponent may ruff. Leading, it runs seven stages in a fixed order: cash Kings
// whose Ace has fallen, draw trumps when its sure trumps and side winners pay
// for it, lead a low trump under a broken top sequence, cash safe side winners,
// return to suits its own winning leads have opened, lead into the partner's
// ruff, and otherwise lead from its best side suit. Following, it plays low in
// second hand unless it holds a master that no opponent behind can ruff, cashes
// masters against an opponent's card, overtakes a beatable card in third (or
// fifth) hand when an opponent behind threatens it, and otherwise wins as
// cheaply as it can or throws its least useful card; void, it ruffs as low as
// possible or discards. It draws no random number: one view, one card.
//
// Every rule is written once, over `CardCount`, for both games. This header
// also gives the four-player entry points; the six-player ones are in
// yorn/bots/level3.h.
#pragma once

#include <span>
#include <vector>

#include "bots/counting.h"
#include "types.h"
#include "view.h"

namespace zolv::bots::level3 {

// ---------------------------------------------------------------------------
// The rules, over a seat's count (either game)

// The card to throw away: the lowest card alone in its suit that is not a sure
// winner, else the lowest card that is not a sure winner, else the lowest card.
Card discard_from(const CardCount& count, std::span<const Card> cards);
// The card to give up a trick with when void: with 3 to 6 cards in hand, side
// Queens, Kings and Aces are kept while anything else remains.
Card lose_cheap(const CardCount& count, std::span<const Card> cards);
// The card to play into a trick that is not contested: the lowest, keeping
// side Queens, Kings and Aces with 3 to 6 cards in hand.
Card throw_away(const CardCount& count, std::span<const Card> cards);
// The card to lead from `hand` (the own hand, not empty).
Card lead_smart(const CardCount& count, std::span<const Card> hand);
// The card for the seat whose turn it is: one legal card of the own hand.
Card choose_card(const CardCount& count);

// ---------------------------------------------------------------------------
// Entry points over a seat's view of either game. Each reads the view once;
// the card-choosing ones return a card of the list they are given. Empty
// lists are faults.

template <GameView View>
bool is_highest_remaining_of_suit(const View& view, Suit suit, int rank) {
  return count_cards(view).is_highest_remaining_of_suit(suit, rank);
}
template <GameView View>
bool all_higher_accounted(const View& view, Suit suit, int rank) {
  return count_cards(view).all_higher_accounted(suit, rank);
}
template <GameView View>
bool suit_ace_has_fallen(const View& view, Suit suit) {
  return count_cards(view).suit_ace_has_fallen(suit);
}
// Every opponent is known void in the suit.
template <GameView View>
bool opponents_void_in(const View& view, Suit suit) {
  return count_cards(view).opponents_void_in(suit);
}
// The given suits, in order, in which an opponent may ruff.
template <GameView View>
std::vector<Suit> risky_suits(const View& view, std::span<const Suit> suits) {
  return count_cards(view).risky_suits(suits);
}
template <GameView View>
std::vector<Card> sure_suit_winners(const View& view, std::span<const Card> cards) {
  return count_cards(view).sure_suit_winners(cards);
}
template <GameView View>
bool card_is_sure_winner(const View& view, const Card& card) {
  return count_cards(view).card_is_sure_winner(card);
}

template <GameView View>
Card discard_from(const View& view, std::span<const Card> cards) {
  return discard_from(count_cards(view), cards);
}
template <GameView View>
Card lose_cheap(const View& view, std::span<const Card> cards) {
  return lose_cheap(count_cards(view), cards);
}
template <GameView View>
Card throw_away(const View& view, std::span<const Card> cards) {
  return throw_away(count_cards(view), cards);
}
template <GameView View>
Card lead_smart(const View& view, std::span<const Card> hand) {
  return lead_smart(count_cards(view), hand);
}

// The level-3 card for the seat of the view, whose turn it is (four-player;
// the six-player one is in yorn/bots/level3.h).
Card choose_card_level3(const view::MatchView& view);

}  // namespace zolv::bots::level3
