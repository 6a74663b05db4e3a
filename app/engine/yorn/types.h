#pragma once

// The client's model of the six-player game. Cards, players, tricks and the
// match status are the shared ones; this module adds the bid, the hand
// outcome and its own phase, round, match and view types under the same names
// as the four-player ones, kept apart by the namespace.

#include "engine/json_read.h"
#include "engine/types.h"

#include <optional>
#include <string>
#include <vector>

namespace zolv::yorn {

// The standing highest bid of a hand.
struct Bid {
  int seat = 0;
  int amount = 0;  // tricks

  static Bid fromJson(const Json& json);
  Json toJson() const;

  friend bool operator==(const Bid&, const Bid&) = default;
};

// The result of a hand; `bidderSucceeded` is none for a hand without a bid.
struct HandOutcome {
  int awardedTeam = 0;
  int points = 0;
  std::optional<bool> bidderSucceeded;

  static HandOutcome fromJson(const Json& json);
  Json toJson() const;

  friend bool operator==(const HandOutcome&, const HandOutcome&) = default;
};

enum class RoundPhase { awaitingCut, bidding, playing, complete, noBid };

std::string roundPhaseToJson(RoundPhase phase);
// The five strings exactly; anything else is an ArgumentError
// "unknown Yorn RoundPhase: " followed by the text.
RoundPhase phaseFromJson(const std::string& text);
// Diagnostics only: "RoundPhase.noBid".
std::string toString(RoundPhase phase);

// One hand of the six-player game. Per-seat lists hold six entries,
// per-team lists two.
struct RoundState {
  int handNumber = 1;
  int dealerSeat = 0;
  RoundPhase phase = RoundPhase::awaitingCut;
  int biddingRound = 1;
  int bidMinimum = 6;
  std::optional<Bid> highestBid;
  std::vector<int> bidOrder;
  int bidStep = 0;
  int bidTurnSeat = 0;
  std::optional<int> bidderSeat;
  std::optional<Suit> kavroSuit;  // the trump suit
  std::optional<int> pendingKavroSeat;
  std::vector<std::vector<Card>> hands;
  std::vector<Card> remainingDeck;
  int turnSeat = 0;
  CurrentTrick currentTrick;
  std::vector<CompletedTrick> trickHistory;
  std::vector<int> tricksWon;
  std::vector<SuitSet> voidSuits;
  std::optional<HandOutcome> outcome;

  static RoundState fromJson(const Json& json);
  Json toJson() const;

  friend bool operator==(const RoundState&, const RoundState&) = default;
};

struct MatchState {
  std::vector<PlayerInfo> players;
  int dealerSeat = 0;
  int leadingTeam = 0;  // the team holding the running lead
  int lead = 0;         // its size in points
  int handNumber = 1;
  MatchStatus status = MatchStatus::inProgress;
  std::optional<int> winner;
  RoundState round;
  std::vector<std::string> log;

  static MatchState fromJson(const Json& json);
  // The engine's match form with "log" added last.
  Json toJson() const;

  friend bool operator==(const MatchState&, const MatchState&) = default;
};

// The seat view that the table shows. Every key is always written.
struct PlayerView {
  int seat = 0;
  int dealerSeat = 0;
  RoundPhase phase = RoundPhase::awaitingCut;
  int biddingRound = 1;
  int bidMinimum = 6;
  std::optional<Bid> highestBid;
  int bidTurnSeat = 0;
  std::optional<int> bidderSeat;
  std::optional<Suit> kavroSuit;
  std::optional<int> pendingKavroSeat;
  std::vector<Card> ownHand;
  int turnSeat = 0;
  CurrentTrick currentTrick;
  std::vector<int> tricksWon;
  int leadingTeam = 0;
  int lead = 0;
  int handNumber = 1;

  static PlayerView fromJson(const Json& json);
  Json toJson() const;

  friend bool operator==(const PlayerView&, const PlayerView&) = default;
};

// The full seat view that the engine's computer players read.
struct MatchView {
  int seat = 0;
  std::vector<int> teammateSeats;  // ascending
  int dealerSeat = 0;
  RoundPhase phase = RoundPhase::awaitingCut;
  int biddingRound = 1;
  int bidMinimum = 6;
  std::optional<Bid> highestBid;
  int bidTurnSeat = 0;
  std::optional<int> bidderSeat;
  std::optional<Suit> kavroSuit;
  std::optional<int> pendingKavroSeat;
  std::vector<Card> ownHand;
  std::vector<int> handSizes;
  int turnSeat = 0;
  CurrentTrick currentTrick;
  std::vector<CompletedTrick> trickHistory;
  std::vector<int> tricksWon;
  std::vector<SuitSet> voidSuits;
  int leadingTeam = 0;
  int lead = 0;
  int handNumber = 1;

  static MatchView fromJson(const Json& json);
  Json toJson() const;

  friend bool operator==(const MatchView&, const MatchView&) = default;
};

}  // namespace zolv::yorn
