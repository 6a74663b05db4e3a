/*
 * Rebuilds a display-only six-seat yorn match from one seat's view and works out the hand result
 * that the view does not carry. yornToDisplayMatch decodes payload.view, checks the viewer's seat
 * and copies the round's public fields into a RoundState. Only the viewer's hand is filled in
 * there. It takes the outcome from yornComputeOutcome and wraps everything in a MatchState that
 * also carries the payload's status, winner and log.
 */
#include "multiplayer/protocol/yorn_adapt_view.h"

#include "engine/json_read.h"

#include <algorithm>
#include "engine/yorn/seats.h"

#include <string>

namespace zolv {

namespace {

constexpr int kSeats = 6;

int teamTricks(const yorn::PlayerView& view, int team) {
  // A malformed view may carry fewer than two counts; it then counts as none.
  return team < static_cast<int>(view.tricksWon.size()) ? view.tricksWon[static_cast<std::size_t>(team)] : 0;
}

}  // namespace

std::optional<yorn::HandOutcome> yornComputeOutcome(const yorn::PlayerView& view) {
  if (view.phase == yorn::RoundPhase::noBid) {
    // A team is its seats' parity. A dealer at seat 3 gives team 1 one point, and the third member
    // stays empty because no bid was made.
    return yorn::HandOutcome{view.dealerSeat & 1, 1, std::nullopt};
  }
  // A result needs a finished hand with both a bidder and a highest bid; in any other state there
  // is none yet.
  if (view.phase != yorn::RoundPhase::complete || !view.bidderSeat || !view.highestBid) {
    return std::nullopt;
  }
  const int bidderTeam = *view.bidderSeat & 1;
  const int bid = view.highestBid->amount;
  // Example: bidder seat 4 gives team 0 and bid 7. If the team took 8 tricks the result is {0, 7,
  // true}; if it took 5, it is {1, 14, false}.
  if (teamTricks(view, bidderTeam) >= bid) {
    return yorn::HandOutcome{bidderTeam, bid, true};
  }
  return yorn::HandOutcome{1 - bidderTeam, 2 * bid, false};
}

yorn::MatchState yornToDisplayMatch(const std::vector<PlayerInfo>& players, const MatchViewPayload& payload) {
  const yorn::PlayerView view = yorn::PlayerView::fromJson(payload.view);
  // The check comes before hands is indexed by this seat below.
  if (view.seat < 0 || view.seat >= kSeats) {
    throw ArgumentError("yorn view seat out of range: " + std::to_string(view.seat));
  }

  yorn::RoundState hand;
  hand.handNumber = view.handNumber;
  hand.dealerSeat = view.dealerSeat;
  hand.phase = view.phase;
  hand.biddingRound = view.biddingRound;
  hand.bidMinimum = view.bidMinimum;
  hand.highestBid = view.highestBid;
  // The bid order is rebuilt from the dealer. bidStep is always 0 here, whatever the view holds.
  hand.bidOrder = yorn::dealOrderFor(view.dealerSeat);
  hand.bidStep = 0;
  hand.bidTurnSeat = view.bidTurnSeat;
  hand.bidderSeat = view.bidderSeat;
  hand.kavroSuit = view.kavroSuit;
  hand.pendingKavroSeat = view.pendingKavroSeat;
  // Six hands whatever the roster holds, so the viewer's seat always has one.
  hand.hands.assign(std::max<std::size_t>(players.size(), kSeats), {});
  // The index is in range because hands has at least six entries and the seat was checked to be in
  // 0..5.
  hand.hands[static_cast<std::size_t>(view.seat)] = view.ownHand;
  hand.turnSeat = view.turnSeat;
  hand.currentTrick = view.currentTrick;
  hand.tricksWon = view.tricksWon;
  // The viewer cannot know other seats' void suits, so all six start empty.
  hand.voidSuits.assign(kSeats, SuitSet{});
  hand.outcome = yornComputeOutcome(view);

  yorn::MatchState match;
  match.players = players;
  match.dealerSeat = view.dealerSeat;
  match.leadingTeam = view.leadingTeam;
  match.lead = view.lead;
  match.handNumber = view.handNumber;
  // Status, winner and log come from the payload, not from the decoded view.
  match.status = payload.status;
  match.winner = payload.winner;
  match.log = payload.log;
  match.round = std::move(hand);
  return match;
}

}  // namespace zolv
