#pragma once

// The engine's level-1 six-player computer player, and the bid and kavro
// decisions that every level shares.

#include "engine/yorn/types.h"

#include <optional>
#include <vector>

namespace zolv::yorn {

Card chooseCardLevel1(const MatchView& view);
// The amount to bid, or none to pass.
std::optional<int> chooseBid(const MatchView& view);
// The kavro (trump) suit the bidder names.
Suit chooseKavro(const std::vector<Card>& hand);

}  // namespace zolv::yorn
