#pragma once

// The seat views of the scripted lesson. Every view is built here by hand;
// nothing of the lesson goes through the rules engine.

#include "engine/types.h"

#include <optional>
#include <vector>

namespace zolv::tutorial {

// The four hand sizes [n, n, n, n].
std::vector<int> sizes(int n);

// A trick with `leadSeat` and no plays.
CurrentTrick emptyTrick(int leadSeat = 0);

// The parts of a lesson view that most views leave at their defaults.
struct TutorialViewOptions {
  CurrentTrick currentTrick = emptyTrick();
  int roundNumber = 1;
  std::vector<CompletedTrick> trickHistory{};
  std::vector<int> tricksWon{0, 0};
  std::optional<Suit> trumpSuit{};
};

// Seat 0's view: teammate 2, dealer 1, hakem 0, no deferred trump, round
// wins [0, 0] and no void suits; the rest from the arguments.
MatchView tutorialView(std::vector<int> handSizes, std::vector<Card> ownHand, RoundPhase phase, int turnSeat,
                       TutorialViewOptions options = {});

}  // namespace zolv::tutorial
