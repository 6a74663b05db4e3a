#pragma once

// The engine's level-1 computer player for the four-player game, and the
// trump decision that every level shares.

#include "engine/types.h"

#include <variant>
#include <vector>

namespace zolv {

struct TrumpDeclare {
  Suit suit = Suit::s;
  friend bool operator==(const TrumpDeclare&, const TrumpDeclare&) = default;
};

struct TrumpDefer {
  int position = 11;  // 11 or 13
  friend bool operator==(const TrumpDefer&, const TrumpDefer&) = default;
};

using TrumpDecision = std::variant<TrumpDeclare, TrumpDefer>;

Card chooseCardLevel1(const MatchView& view);

// The hakem's decision on its first five cards: {"kind":"defer"} with a
// position, else a declaration of the suit in "suit".
TrumpDecision chooseTrumpDecision(const std::vector<Card>& hand);

}  // namespace zolv
