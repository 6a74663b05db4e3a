// The six-player level-1 bot and the six-player decisions that every level
// shares: cut, bid and kavro suit. The card play is the one of bots/level1.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "yorn/types.h"
#include "yorn/view.h"

namespace zolv::yorn::bots::level1 {

// The level-1 card for the seat of the view, whose turn it is.
Card choose_card_level1(const view::MatchView& view);
// The card to play from `cards` to a trick led in `lead` (see bots/level1.h).
Card follow_or_ruff(const view::MatchView& view, std::span<const Card> cards, Suit lead);

// A uniform cut index in 0..n, both ends included.
std::uint32_t choose_cut(std::uint32_t n);

// The kavro suit the bidder names: the best suit by suit score, the same rule
// as the four-player trump suit.
Suit choose_kavro(std::span<const Card> hand);

// The number of tricks the hand is worth, 0 to 8: the best suit's score plus
// half the high-card points outside it, a third of that, halved above 6.
std::uint32_t bid_amount(std::span<const Card> hand);

// The bid for the view's own hand, or none for a pass: `bid_amount` when it
// reaches the standing bid plus 1 (the bidding round's minimum while nobody
// has bid). Reads only the hand, the highest bid and the minimum.
std::optional<std::uint32_t> choose_bid(const view::MatchView& view);

}  // namespace zolv::yorn::bots::level1
