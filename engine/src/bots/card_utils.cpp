/*
 * Implements the card helpers: every filter copies the passing cards in input order through one
 * copy_if helper, and lowest and highest scan left to right, replacing the kept card only on a
 * strict improvement, which keeps the first card of the extreme rank.
 */
#include "bots/card_utils.h"

#include <algorithm>
#include <iterator>

namespace zolv::bots::card_utils {

namespace {

// Returns an empty list when nothing passes; the input span is only read.
template <class Pass>
std::vector<Card> filter(std::span<const Card> cards, Pass pass) {
  std::vector<Card> out;
  std::copy_if(cards.begin(), cards.end(), std::back_inserter(out), pass);
  return out;
}

}  // namespace

// Each card searches the groups made so far, so a hand S2, H5, S9 yields S with S2, S9 and then H
// with H5.
std::vector<SuitGroup> group_by_suit(std::span<const Card> cards) {
  std::vector<SuitGroup> groups;
  for (const Card& card : cards) {
    auto group = std::find_if(groups.begin(), groups.end(), [&](const SuitGroup& g) { return g.suit == card.suit; });
    if (group == groups.end()) {
      groups.push_back(SuitGroup{card.suit, {card}});
    } else {
      group->cards.push_back(card);
    }
  }
  return groups;
}

Card lowest(std::span<const Card> cards) {
  // The check runs before front() is read, so an empty span faults instead of reading past the
  // end.
  check(!cards.empty(), "lowest of an empty card list");
  Card kept = cards.front();
  for (const Card& card : cards.subspan(1)) {
    // Strict < keeps the earlier card on a tie: ranks 5, 3, 3 keep the first 3.
    if (card.rank < kept.rank) kept = card;
  }
  return kept;
}

Card highest(std::span<const Card> cards) {
  check(!cards.empty(), "highest of an empty card list");
  Card kept = cards.front();
  for (const Card& card : cards.subspan(1)) {
    if (card.rank > kept.rank) kept = card;
  }
  return kept;
}

std::vector<Card> cards_of_suit(std::span<const Card> cards, Suit suit) {
  return filter(cards, [&](const Card& card) { return card.suit == suit; });
}

std::vector<Card> cards_not_of_suit(std::span<const Card> cards, Suit suit) {
  return filter(cards, [&](const Card& card) { return card.suit != suit; });
}

std::vector<Card> cards_above(std::span<const Card> cards, const Card& card) {
  return filter(cards, [&](const Card& c) { return c.rank > card.rank; });
}

std::vector<Card> non_king_cards(std::span<const Card> cards) {
  // Rank 13 is dropped whatever its suit.
  return filter(cards, [](const Card& card) { return card.rank != 13; });
}

bool contains(std::span<const Card> cards, const Card& card) {
  return std::find(cards.begin(), cards.end(), card) != cards.end();
}

bool contains_suit(std::span<const Suit> suits, Suit suit) {
  return std::find(suits.begin(), suits.end(), suit) != suits.end();
}

// With no trump set nothing is a trump, so trump_cards_of returns an empty list and
// non_trump_cards_of returns every card.
bool is_trump(const Card& card, std::optional<Suit> trump) { return trump.has_value() && card.suit == *trump; }

std::vector<Card> trump_cards_of(std::span<const Card> cards, std::optional<Suit> trump) {
  return filter(cards, [&](const Card& card) { return is_trump(card, trump); });
}

std::vector<Card> non_trump_cards_of(std::span<const Card> cards, std::optional<Suit> trump) {
  return filter(cards, [&](const Card& card) { return !is_trump(card, trump); });
}

std::optional<Suit> lead_suit(const CurrentTrick& trick) {
  if (trick.plays.empty()) return std::nullopt;
  return trick.plays.front().card.suit;
}

}  // namespace zolv::bots::card_utils
