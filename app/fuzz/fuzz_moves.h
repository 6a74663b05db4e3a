// The local seat's moves in a resumed offline match, picked at random among
// the legal ones by a generator seeded from the input, so that one input
// always plays the same. Shared by the draft target and the seed generator,
// which plays real matches the same way.
#pragma once

#include "engine/round.h"
#include "engine/types.h"
#include "engine/yorn/round.h"
#include "session/offline_kavro_session.h"
#include "session/offline_yorn_session.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace zolv::fuzz {

// The suit of the first card played, or none while the trick is empty.
inline std::optional<Suit> leadOf(const CurrentTrick& trick) {
  if (trick.plays.empty()) return std::nullopt;
  return trick.plays.front().card.suit;
}

class Picker {
 public:
  explicit Picker(std::uint32_t seed) : random_(seed) {}
  // Seeds from the input's hash cut to 32 bits, so within one build the same input always gives
  // the same picks.
  explicit Picker(std::string_view input) : Picker(static_cast<std::uint32_t>(std::hash<std::string_view>{}(input))) {}
  // 0 .. n - 1; n > 0.
  int below(std::size_t n) { return static_cast<int>(random_() % n); }
  // Treats the values 0 to 3 as the four suits.
  Suit suit() { return static_cast<Suit>(below(4)); }

 private:
  // std::minstd_rand is fully specified by the standard, so one seed yields one sequence.
  std::minstd_rand random_;
};

inline void moveKavro(OfflineKavroSession& session, Picker& pick) {
  const RoundState& round = session.match().round;
  const auto& hand = round.hands.at(static_cast<std::size_t>(session.mySeat()));
  switch (round.phase) {
    case RoundPhase::awaitingCut:
      // The cut point runs from 0 to the deck size inclusive: with 20 cards left, 0 to 20.
      session.act(CutDeckAction{pick.below(round.remainingDeck.size() + 1)});
      return;
    case RoundPhase::awaitingTrump:
      // One time in four the trump is deferred, at 11 or 13 with even odds; otherwise a random
      // suit is declared.
      if (pick.below(4) == 0) {
        session.act(DeferTrumpAction{pick.below(2) == 0 ? 11 : 13});
      } else {
        session.act(DeclareTrumpAction{pick.suit()});
      }
      return;
    case RoundPhase::playing: {
      // Picks uniformly among the legal cards; at throws if the list is empty.
      const std::vector<Card> legal = legalMoves(hand, leadOf(round.currentTrick));
      session.act(PlayCardAction{legal.at(static_cast<std::size_t>(pick.below(legal.size())))});
      return;
    }
    // The local seat has nothing to do in these phases.
    case RoundPhase::awaitingDeferredReveal:
    case RoundPhase::complete:
      return;
  }
}

inline void moveYorn(OfflineYornSession& session, Picker& pick) {
  const yorn::RoundState& round = session.match().round;
  const auto& hand = round.hands.at(static_cast<std::size_t>(session.mySeat()));
  switch (round.phase) {
    case yorn::RoundPhase::awaitingCut:
      session.act(CutDeckAction{pick.below(round.remainingDeck.size() + 1)});
      return;
    case yorn::RoundPhase::bidding: {
      // One above the highest bid so far, or the round's minimum when nobody has bid.
      const int lowest = round.highestBid ? round.highestBid->amount + 1 : round.bidMinimum;
      // Bids stop at 8: with lowest 6, below(3) gives 6, 7 or 8. When lowest is above 8, and two
      // times in three otherwise, the seat passes.
      if (lowest <= 8 && pick.below(3) == 0) {
        session.act(PlaceBidAction{lowest + pick.below(static_cast<std::size_t>(9 - lowest))});
      } else {
        session.act(PassBidAction{});
      }
      return;
    }
    case yorn::RoundPhase::playing:
      // While pendingKavroSeat is set, a suit is declared instead of a card being played.
      if (round.pendingKavroSeat) {
        session.act(DeclareKavroAction{pick.suit()});
      } else {
        const std::vector<Card> legal = yorn::legalMoves(hand, leadOf(round.currentTrick));
        session.act(PlayCardAction{legal.at(static_cast<std::size_t>(pick.below(legal.size())))});
      }
      return;
    case yorn::RoundPhase::complete:
    case yorn::RoundPhase::noBid:
      return;
  }
}

}  // namespace zolv::fuzz
