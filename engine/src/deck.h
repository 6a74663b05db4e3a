// The 52-card pack of the four-player game and its shuffle.
#pragma once

#include <vector>

#include "types.h"

namespace zolv::deck {

inline constexpr std::size_t kDeckSize = 52;

// S 2..14, then H, D and C, ranks ascending within each suit.
std::vector<Card> fresh_deck();

// A uniformly shuffled copy of the cards, drawn from this thread's generator.
std::vector<Card> shuffled(const std::vector<Card>& cards);

}  // namespace zolv::deck
