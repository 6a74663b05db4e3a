/*
 * Rebuilds a four-player MatchState for display from one seat's view payload: the viewer's hand
 * sits among empty hands, and a completed round's winner and sweep flags are worked out from the
 * trick counts.
 */
#include "multiplayer/protocol/kavro_adapt_view.h"

#include <string>

#include "engine/json_read.h"

namespace zolv {

namespace {

constexpr int kTricksToWin = 7;

// A trick list shorter than the team index counts that team as zero, so a short list never reads
// out of range.
int teamCount(const std::vector<int>& counts, std::size_t team) { return team < counts.size() ? counts[team] : 0; }

}  // namespace

MatchState kavroToDisplayMatch(const std::vector<PlayerInfo>& players, const MatchViewPayload& payload) {
  const PlayerView view = PlayerView::fromJson(payload.view);
  if (view.seat < 0 || view.seat > 3) {
    throw ArgumentError("kavro view seat out of range: " + std::to_string(view.seat));
  }

  RoundState round;
  round.roundNumber = view.roundNumber;
  round.dealerSeat = view.dealerSeat;
  round.hakemSeat = view.hakemSeat;
  round.trumpSuit = view.trumpSuit;
  round.deferredTrumpPosition = view.deferredTrumpPosition;
  round.phase = view.phase;
  round.turnSeat = view.turnSeat;
  round.currentTrick = view.currentTrick;
  // Four empty hands come first, so indexing by the seat checked above stays in range.
  round.hands.assign(4, {});
  round.hands.at(static_cast<std::size_t>(view.seat)) = view.ownHand;
  round.tricksWon = view.tricksWon;
  round.voidSuits.assign(4, {});
  if (view.phase == RoundPhase::complete) {
    const int team0 = teamCount(view.tricksWon, 0);
    const int team1 = teamCount(view.tricksWon, 1);
    // Team 0 wins only with seven or more tricks. For example, {5, 7} gives team0 = 5 < 7, so team
    // 1 wins.
    const int winner = team0 < kTricksToWin ? 1 : 0;
    const bool sweep = (winner == 0 ? team1 : team0) == 0;
    // Seats alternate teams, so the low bit is the team. With tricks {7, 0} and hakem seat 2, the
    // hakem's team sweeps and kot is set; with hakem seat 1, gKot is set instead.
    const int hakemTeam = view.hakemSeat & 1;
    round.winningTeam = winner;
    round.kot = sweep && winner == hakemTeam;
    round.gKot = sweep && winner != hakemTeam;
  }

  MatchState match;
  match.players = players;
  match.dealerSeat = view.dealerSeat;
  match.roundNumber = view.roundNumber;
  match.roundWins = view.roundWins;
  match.status = payload.status;
  match.winner = payload.winner;
  match.log = payload.log;
  match.round = std::move(round);
  return match;
}

}  // namespace zolv
