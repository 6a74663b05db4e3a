/*
 * Builds the lesson's seat views by hand. Seat 0 always sees the same fixed seats and round score,
 * while hand sizes, own hand, phase, turn and the options come from the caller.
 */
#include "tutorial/lesson.h"

#include <utility>

namespace zolv::tutorial {

std::vector<int> sizes(int n) { return {n, n, n, n}; }

CurrentTrick emptyTrick(int leadSeat) { return CurrentTrick{leadSeat, {}}; }

MatchView tutorialView(std::vector<int> handSizes, std::vector<Card> ownHand, RoundPhase phase, int turnSeat,
                       TutorialViewOptions options) {
  MatchView view;
  view.seat = 0;
  view.teammateSeat = 2;
  view.dealerSeat = 1;
  view.hakemSeat = 0;
  view.trumpSuit = options.trumpSuit;
  view.deferredTrumpPosition = std::nullopt;
  view.ownHand = std::move(ownHand);
  view.handSizes = std::move(handSizes);
  view.phase = phase;
  view.turnSeat = turnSeat;
  view.currentTrick = std::move(options.currentTrick);
  view.trickHistory = std::move(options.trickHistory);
  view.tricksWon = std::move(options.tricksWon);
  view.roundWins = {0, 0};
  view.roundNumber = options.roundNumber;
  // One empty SuitSet for each of the four seats.
  view.voidSuits = std::vector<SuitSet>(4);
  return view;
}

}  // namespace zolv::tutorial
