// Level-1 computer player, and the decisions that every level shares.
//
// Card play (both games, written once over the game description): with
// probability 0.15 a random legal card; otherwise follow cheaply, trump in
// cheaply when void and an opponent holds the trick, and lead the top card of
// the longest side suit.
//
// Decisions other than the card (every level): the cut, the four-player
// hakem's trump decision, and the best suit by suit score that both the trump
// and the six-player kavro choice use. The six-player entry points are in
// yorn/bots/level1.h.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "bots/card_utils.h"
#include "bots/game.h"
#include "fault.h"
#include "json.h"
#include "rng.h"
#include "types.h"

namespace zolv::bots::level1 {

// The chance of a random legal card at level 1 (strict comparison with a
// uniform draw in [0, 1)).
inline constexpr double kRandomCardRate = 0.15;

// ---------------------------------------------------------------------------
// Card play

// The card to play from `cards` (normally the legal cards) to a trick led in
// `lead`, judged against the view's current trick: follow with the lowest
// card, or the lowest that beats an opponent's card of the lead suit; void,
// trump (or overtrump) an opponent as cheaply as possible, else throw the
// lowest side card. An empty list is a fault; legality is not checked.
template <class View>
Card follow_or_ruff(const View& view, std::span<const Card> cards, Suit lead) {
  using namespace card_utils;
  const TrickSituation trick = trick_situation(view);
  const std::vector<Card> followers = cards_of_suit(cards, lead);
  if (!followers.empty()) {
    if (trick.opponent_winning && trick.winner->card.suit == lead) {
      const std::vector<Card> above = cards_above(followers, trick.winner->card);
      return above.empty() ? lowest(followers) : lowest(above);
    }
    return lowest(followers);
  }
  const std::vector<Card> trumps = trump_cards_of(cards, trick.trump);
  const std::vector<Card> others = non_trump_cards_of(cards, trick.trump);
  if (!trick.partner_winning && !trumps.empty()) {
    if (!trick.winner.has_value() || !is_trump(trick.winner->card, trick.trump)) return lowest(trumps);
    const std::vector<Card> above = cards_above(trumps, trick.winner->card);
    if (!above.empty()) return lowest(above);
  }
  return others.empty() ? lowest(cards) : lowest(others);
}

// The lead of level 1 without its random step: the top card of the longest
// side suit (equal lengths keep the order in which their suits first appear in
// the hand), or the lowest card of a hand of trumps only.
template <class View>
Card lead_longest_side_suit(const View& view) {
  using namespace card_utils;
  const std::vector<Card> others = non_trump_cards(view, view.own_hand);
  if (others.empty()) return lowest(view.own_hand);
  std::vector<SuitGroup> groups = group_by_suit(others);
  std::stable_sort(groups.begin(), groups.end(),
                   [](const SuitGroup& a, const SuitGroup& b) { return a.cards.size() > b.cards.size(); });
  return highest(groups.front().cards);
}

// The level-1 card for the seat of the view, whose turn it is. One legal card
// is returned as is, with no draw; otherwise one uniform real is drawn, and an
// integer after it only when the real falls below kRandomCardRate.
template <class View>
Card choose_card_level1(const View& view) {
  using G = game_of_t<View>;
  const std::optional<Suit> lead = card_utils::lead_suit(view.current_trick);
  const std::vector<Card> legal = G::legal_moves(view.own_hand, lead);
  check(!legal.empty(), "a bot must hold a card when it is to play");
  if (legal.size() == 1) return legal.front();

  if (rng::uniform_real() < kRandomCardRate) {
    return at(legal, static_cast<std::size_t>(rng::uniform_int(0, legal.size() - 1)));
  }
  if (lead.has_value()) return follow_or_ruff(view, legal, *lead);
  return lead_longest_side_suit(view);
}

// ---------------------------------------------------------------------------
// Hand evaluation and the decisions that are not a card

// Jack 1, Queen 2, King 3, Ace 4, every other rank 0.
int high_card_points(const Card& card);
// The high-card points of the cards of `suit` in the hand.
int suit_points(std::span<const Card> hand, Suit suit);
// 3 for every card of the suit, plus their high-card points.
int suit_score(std::span<const Card> hand, Suit suit);
// The first suit in the order S, H, D, C with the highest suit score (S for
// an empty hand).
Suit best_suit(std::span<const Card> hand);

// A uniform cut index in 0..n, both ends included.
std::uint32_t choose_cut_point(std::uint32_t n);

// The hakem's trump suit: `best_suit`.
Suit choose_trump_suit(std::span<const Card> hand);
// True for a non-empty hand of ranks 2 to 5 only with no suit held more than twice.
bool should_defer_trump(std::span<const Card> hand);
// A fair coin: 11 or 13.
std::uint8_t choose_defer_position();

// The hakem's trump decision: name a suit now, or defer the trump to the card
// at a 1-based position (11 or 13) of the hakem's hand. Written (never read)
// as {"kind":"declare","suit":..} or {"kind":"defer","position":..}.
struct Declare {
  Suit suit = Suit::S;
  static constexpr std::string_view json_name = "Declare";
  static constexpr std::string_view json_tag = "declare";
  static constexpr std::string_view json_tag_key = "kind";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("suit", self.suit);
  }
  friend bool operator==(const Declare&, const Declare&) = default;
};

struct Defer {
  std::uint8_t position = 0;
  static constexpr std::string_view json_name = "Defer";
  static constexpr std::string_view json_tag = "defer";
  static constexpr std::string_view json_tag_key = "kind";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("position", self.position);
  }
  friend bool operator==(const Defer&, const Defer&) = default;
};

using TrumpDecision = std::variant<Declare, Defer>;

// Defer (drawing the coin) when `should_defer_trump` holds, else declare the
// best suit with no draw. Only the hand counts.
TrumpDecision choose_trump_decision(std::span<const Card> hand);

}  // namespace zolv::bots::level1
