// Level-2 computer player (both games, written once over the game
// description). It plays like level 1 without the random card, and also reads
// the completed tricks and the known voids: it throws a card alone in its suit
// first, plays a Jack or higher trump when the partner holds a trick led in
// trumps and it has at most two trumps, leads trumps with two master trumps and
// a long side suit, and otherwise leads from the side suit the partner has won
// in, keeping suits an opponent is void in and bare Kings whose Ace is out for
// last. It draws no random number: one view always gives one card.
#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "bots/card_utils.h"
#include "bots/game.h"
#include "fault.h"
#include "types.h"

namespace zolv::bots::level2 {

// The one card of every group that holds exactly one, in group order.
std::vector<Card> singleton_cards(std::span<const card_utils::SuitGroup> groups);

// The card to throw away: the lowest card alone in its suit, else the lowest
// card. An empty list is a fault.
Card discard_from(std::span<const Card> cards);

// True when the list's top card (`highest`) is a King whose Ace is neither
// among the played cards (completed tricks and the current trick) nor in the
// bot's hand. An empty list is a fault.
template <class View>
bool is_king_trap(const View& view, std::span<const Card> cards) {
  using namespace card_utils;
  const Card top = highest(cards);
  if (top.rank != 13) return false;
  const Card ace{top.suit, 14};
  const std::vector<Card> seen = trick_history_cards(view, view.current_trick.plays);
  return !contains(seen, ace) && !contains(view.own_hand, ace);
}

// Of the given trumps, those above which every rank of their suit up to the
// Ace has been seen in the completed tricks or is in the bot's hand.
template <class View>
std::vector<Card> master_trumps(const View& view, std::span<const Card> trumps) {
  using namespace card_utils;
  const std::vector<Card> seen = trick_history_cards(view);
  std::vector<Card> masters;
  for (const Card& trump : trumps) {
    bool master = true;
    for (int rank = trump.rank + 1; rank <= 14 && master; ++rank) {
      const Card higher{trump.suit, static_cast<std::uint8_t>(rank)};
      master = contains(seen, higher) || contains(view.own_hand, higher);
    }
    if (master) masters.push_back(trump);
  }
  return masters;
}

// Of `suits`, in their order, those that some opponent is known void in.
template <class View>
std::vector<Suit> opponent_void_suits(const View& view, std::span<const Suit> suits) {
  const std::vector<Seat> opponents = card_utils::opponent_seats(view);
  std::vector<Suit> out;
  for (Suit suit : suits) {
    if (std::any_of(opponents.begin(), opponents.end(),
                    [&](Seat seat) { return card_utils::known_void(view, seat, suit); })) {
      out.push_back(suit);
    }
  }
  return out;
}

// The suits led in completed tricks that a partner won (tricks the bot won
// itself do not count), each once, in trick order.
template <class View>
std::vector<Suit> partner_won_suits(const View& view) {
  const std::vector<Seat> partners = game_of_t<View>::teammates(view);
  std::vector<Suit> out;
  for (const CompletedTrick& trick : view.trick_history) {
    if (trick.plays.empty()) continue;
    if (std::find(partners.begin(), partners.end(), trick.winner_seat) == partners.end()) continue;
    const Suit led = trick.plays.front().card.suit;
    if (!card_utils::contains_suit(out, led)) out.push_back(led);
  }
  return out;
}

namespace detail {

template <class View>
Card follow(const View& view) {
  using namespace card_utils;
  using G = game_of_t<View>;
  const TrickSituation trick = trick_situation(view);
  const Suit lead = *trick.lead;
  const std::vector<Card> legal = G::legal_moves(view.own_hand, lead);
  check(!legal.empty(), "a bot must hold a card when it is to play");
  if (legal.size() == 1) return legal.front();

  const std::vector<Card> followers = cards_of_suit(legal, lead);
  if (!followers.empty()) {
    if (trick.partner_winning) {
      // Trumps led and held short: unblock with a Jack or better.
      const Card top = highest(followers);
      if (trick.trump == lead && followers.size() <= 2 && top.rank >= 11 && top.rank <= 14) return top;
      return lowest(followers);
    }
    if (trick.winner.has_value() && trick.winner->card.suit == lead) {
      const std::vector<Card> above = cards_above(followers, trick.winner->card);
      return above.empty() ? lowest(followers) : lowest(above);
    }
    return lowest(followers);
  }

  const std::vector<Card> trumps = trump_cards_of(legal, trick.trump);
  const std::vector<Card> others = non_trump_cards_of(legal, trick.trump);
  const std::vector<Card>& discards = others.empty() ? legal : others;
  if (trick.partner_winning || trumps.empty()) return discard_from(discards);
  if (!trick.winner.has_value() || !is_trump(trick.winner->card, trick.trump)) return lowest(trumps);
  const std::vector<Card> above = cards_above(trumps, trick.winner->card);
  return above.empty() ? discard_from(discards) : lowest(above);
}

template <class View>
Card lead(const View& view) {
  using namespace card_utils;
  using G = game_of_t<View>;
  const std::vector<Card>& hand = view.own_hand;
  check(!hand.empty(), "a bot must hold a card when it is to play");
  if (hand.size() == 1) return hand.front();
  const std::optional<Suit> trump = G::trump(view);

  // Draw trumps with two masters among at least two trumps and a side suit of
  // four or more.
  if (trump.has_value()) {
    const std::vector<Card> trumps = cards_of_suit(hand, *trump);
    if (trumps.size() >= 2 && master_trumps(view, trumps).size() >= 2) {
      const std::vector<SuitGroup> side = group_by_suit(cards_not_of_suit(hand, *trump));
      if (std::any_of(side.begin(), side.end(), [](const SuitGroup& g) { return g.cards.size() >= 4; })) {
        return highest(trumps);
      }
    }
  }

  const std::vector<Card> others = non_trump_cards_of(hand, trump);
  if (others.empty()) return lowest(hand);

  struct Ranked {
    SuitGroup group;
    bool partner_won = false;
    int penalty = 0;
  };
  const std::vector<SuitGroup> groups = group_by_suit(others);
  std::vector<Suit> suits;
  for (const SuitGroup& g : groups) suits.push_back(g.suit);
  const std::vector<Suit> opponent_void = opponent_void_suits(view, std::span<const Suit>(suits));
  const std::vector<Suit> partner_won = partner_won_suits(view);

  std::vector<Ranked> ranked;
  for (const SuitGroup& g : groups) {
    Ranked r{g, contains_suit(partner_won, g.suit), 0};
    if (contains_suit(opponent_void, g.suit)) r.penalty += 1;
    if (g.cards.size() == 1 && is_king_trap(view, g.cards)) r.penalty += 1;
    ranked.push_back(std::move(r));
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    if (a.partner_won != b.partner_won) return a.partner_won;
    if (a.penalty != b.penalty) return a.penalty < b.penalty;
    return a.group.cards.size() > b.group.cards.size();
  });

  const std::vector<Card>& first = ranked.front().group.cards;
  if (first.size() >= 2 && is_king_trap(view, first)) return lowest(non_king_cards(first));
  return highest(first);
}

}  // namespace detail

// The level-2 card for the seat of the view, whose turn it is.
template <class View>
Card choose_card_level2(const View& view) {
  if (view.current_trick.plays.empty()) return detail::lead(view);
  return detail::follow(view);
}

}  // namespace zolv::bots::level2
