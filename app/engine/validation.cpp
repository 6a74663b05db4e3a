#include "engine/validation.h"

#include "engine/validation_checks.h"

#include <algorithm>

namespace zolv {

namespace {

using validation::Problems;

constexpr validation::GameShape kShape{4, "four", 13, 52, 2, "round"};
// The rules' deal: five cards each at the cut, eight more once the trump is
// named or deferred; a round ends when a team has taken seven tricks.
constexpr int kCutPacket = 5;
constexpr int kTricksToWin = 7;
// A match ends once a team holds seven points, and a round gives one team one
// to three: a real count never passes 6 + 3, and since every round but the
// last leaves both teams below seven, a real match has at most 13 rounds,
// numbered from 1. Bounding both keeps every number the engine derives from
// them within what the client reads back.
constexpr int kWinningPoints = 7;
constexpr int kMaxRoundWins = kWinningPoints - 1 + 3;
constexpr int kMaxRoundNumber = 2 * (kWinningPoints - 1) + 1;

// Play passes counter-clockwise: seat s to seat s - 1.
int nextToPlay(int seat) { return (seat + kShape.seats - 1) % kShape.seats; }

void checkRound(const RoundState& r, Problems& p) {
  p.require(r.roundNumber >= 0 && r.roundNumber <= kMaxRoundNumber, "roundNumber is outside 0..13");
  p.seat(r.dealerSeat, "dealerSeat");
  p.seat(r.hakemSeat, "hakemSeat");
  p.seat(r.turnSeat, "turnSeat");
  if (r.deferredTrumpPosition) {
    p.require(*r.deferredTrumpPosition == 11 || *r.deferredTrumpPosition == 13,
              "deferredTrumpPosition is neither 11 nor 13");
  }
  validation::checkRoundCards(r, p);
  if (r.winningTeam) {
    p.team(*r.winningTeam, "winningTeam");
  }
  if (p.found()) {
    return;
  }
  validation::checkTrickCounts(r, p);

  // Where the cards are in each phase follows from the deal: the full deck
  // before the cut, five cards each after it, all thirteen once the trump is
  // named or deferred, then one fewer for each trick a seat played to.
  const int wonMost = std::max(r.tricksWon[0], r.tricksWon[1]);
  switch (r.phase) {
    case RoundPhase::awaitingCut:
      validation::checkDealt(r, p, 0, kShape.deckSize);
      break;
    case RoundPhase::awaitingTrump:
      validation::checkDealt(r, p, kCutPacket, kShape.deckSize - kShape.seats * kCutPacket);
      break;
    case RoundPhase::awaitingDeferredReveal:
      p.require(r.deferredTrumpPosition.has_value(), "a deferred reveal without a deferred position");
      validation::checkDealt(r, p, kShape.handSize, 0);
      break;
    case RoundPhase::playing:
      validation::checkInPlay(r, p, nextToPlay);
      p.require(wonMost < kTricksToWin, "play goes on after a team took seven tricks");
      if (!p.found()) {
        p.require(!r.hands[static_cast<std::size_t>(r.turnSeat)].empty(), "the seat to play holds no card");
      }
      break;
    case RoundPhase::complete:
      p.require(r.winningTeam.has_value(), "a complete round without a winning team");
      validation::checkInPlay(r, p, nextToPlay);
      p.require(r.currentTrick.plays.empty(), "a complete round with a trick in progress");
      if (r.winningTeam && !p.found()) {
        p.require(r.tricksWon[static_cast<std::size_t>(*r.winningTeam)] == kTricksToWin && wonMost == kTricksToWin,
                  "the winning team did not take seven tricks");
      }
      break;
  }
}

void checkMatch(const MatchState& m, std::optional<int> ownSeat, Problems& p) {
  validation::checkRoster(m.players, ownSeat, m.dealerSeat, p);
  p.require(m.roundWins.size() == 2, "roundWins does not hold two counts");
  for (int wins : m.roundWins) {
    p.require(wins >= 0 && wins <= kMaxRoundWins, "roundWins is outside 0..9");
  }
  p.require(m.roundNumber >= 0 && m.roundNumber <= kMaxRoundNumber, "roundNumber is outside 0..13");
  if (m.winner) {
    p.team(*m.winner, "winner");
  }
  checkRound(m.round, p);
}

void checkView(const PlayerView& v, Problems& p) {
  p.seat(v.seat, "seat");
  p.seat(v.dealerSeat, "dealerSeat");
  p.seat(v.hakemSeat, "hakemSeat");
  p.seat(v.turnSeat, "turnSeat");
  p.require(v.ownHand.size() <= static_cast<std::size_t>(kShape.handSize), "ownHand holds more than 13 cards");
  for (const Card& c : v.ownHand) {
    p.card(c, "ownHand");
  }
  p.seat(v.currentTrick.leadSeat, "currentTrick leadSeat");
  p.require(v.currentTrick.plays.size() < static_cast<std::size_t>(kShape.seats),
            "currentTrick holds four or more plays");
  for (const TrickPlay& play : v.currentTrick.plays) {
    p.seat(play.seat, "currentTrick seat");
    p.card(play.card, "currentTrick");
  }
  validation::checkViewCardsDistinct(v, p);
  if (v.deferredTrumpPosition) {
    p.require(*v.deferredTrumpPosition == 11 || *v.deferredTrumpPosition == 13,
              "deferredTrumpPosition is neither 11 nor 13");
  }
  p.require(v.tricksWon.size() == 2, "tricksWon does not hold two counts");
  p.require(v.roundWins.size() == 2, "roundWins does not hold two counts");
}

}  // namespace

std::optional<std::string> playerViewProblem(const PlayerView& view) {
  return validation::firstProblem(kShape, [&](Problems& p) { checkView(view, p); });
}

std::optional<std::string> roundProblem(const RoundState& round) {
  return validation::firstProblem(kShape, [&](Problems& p) { checkRound(round, p); });
}

std::optional<std::string> matchProblem(const MatchState& match, std::optional<int> ownSeat) {
  return validation::firstProblem(kShape, [&](Problems& p) { checkMatch(match, ownSeat, p); });
}

PlayerView readCheckedPlayerView(const Json& json) {
  PlayerView view = PlayerView::fromJson(json);
  validation::throwIfProblem(playerViewProblem(view));
  return view;
}

RoundState readCheckedRound(const Json& json) {
  RoundState round = RoundState::fromJson(json);
  validation::throwIfProblem(roundProblem(round));
  return round;
}

MatchState readCheckedMatch(const Json& json, std::optional<int> ownSeat) {
  MatchState match = MatchState::fromJson(json);
  validation::throwIfProblem(matchProblem(match, ownSeat));
  return match;
}

}  // namespace zolv
