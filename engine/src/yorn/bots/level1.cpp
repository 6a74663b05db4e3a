/*
 * Fits the shared level-1 bot to the six-player view and adds the six-player bid rule. Card play,
 * cut and kavro suit are passed to the common code, which finds the six-player rules through
 * `GameOf<MatchView>`.
 */
#include "yorn/bots/level1.h"

#include <algorithm>
#include <cmath>

#include "bots/level1.h"
#include "yorn/bots/game.h"

namespace zolv::yorn::bots::level1 {

namespace common = zolv::bots::level1;

Card choose_card_level1(const view::MatchView& view) { return common::choose_card_level1(view); }

Card follow_or_ruff(const view::MatchView& view, std::span<const Card> cards, Suit lead) {
  return common::follow_or_ruff(view, cards, lead);
}

std::uint32_t choose_cut(std::uint32_t n) { return common::choose_cut_point(n); }

Suit choose_kavro(std::span<const Card> hand) { return common::best_suit(hand); }

std::uint32_t bid_amount(std::span<const Card> hand) {
  const Suit best = common::best_suit(hand);
  const double best_score = common::suit_score(hand, best);
  const double best_points = common::suit_points(hand, best);
  double total_points = 0;
  for (const Card& card : hand) total_points += common::high_card_points(card);

  // For example, a best score of 9, 10 total points and 4 best-suit points give (9 + 0.5 * 6) / 3
  // = 4.
  double x = (best_score + 0.5 * (total_points - best_points)) / 3.0;
  // Above 6 the excess counts half: a raw 9 becomes 7.5, which rounds to 8.
  if (x > 6.0) x = 6.0 + (x - 6.0) * 0.5;
  x = std::max(std::round(x), 0.0);  // halves away from zero
  return x > 8.0 ? 8u : static_cast<std::uint32_t>(x);
}

std::optional<std::uint32_t> choose_bid(const view::MatchView& view) {
  const std::uint32_t amount = bid_amount(view.own_hand);
  // With a standing bid of 5 the threshold is 6. A hand worth 6 bids exactly 6; a hand worth 5
  // passes.
  const std::uint32_t threshold = view.highest_bid.has_value() ? view.highest_bid->amount + 1u : view.bid_minimum;
  if (amount >= threshold) return amount;
  return std::nullopt;
}

}  // namespace zolv::yorn::bots::level1
