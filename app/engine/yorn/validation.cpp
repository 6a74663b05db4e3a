#include "engine/yorn/validation.h"

#include "engine/validation_checks.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zolv::yorn {

namespace {

using validation::Problems;

constexpr validation::GameShape kShape{6, "six", 8, 48, 3, "hand"};
constexpr int kMaxBid = 8;
// The rules' deal: five cards each at the cut, three more after the first
// bidding round (or at once on a bid of eight). A hand ends when the bidders
// have taken their bid or the others the rest of nine.
constexpr int kFirstDeal = 5;
constexpr int kTargetSum = 9;
// A new hand opens the first bidding round at six.
constexpr int kFirstMinimum = 6;
// A hand scores at most twice the highest bid, and a match ends once a lead
// reaches fifty; so a real lead never passes 49 + 16.
constexpr int kMaxPoints = 2 * kMaxBid;
constexpr int kMaxLead = 49 + kMaxPoints;
// A match can swing back and forth without end in principle, but none lasts
// ten thousand hands; the bound keeps the engine's next number far inside
// what the client reads back.
constexpr int kMaxHandNumber = 10000;

// Play, dealing and bidding pass from seat s to seat s + 1.
int nextSeat(int seat) { return (seat + 1) % kShape.seats; }

// The bidding order of a bidding round: the five seats from the dealer's
// right in rounds 1 and 2, the dealer alone in round 3.
std::vector<int> bidOrderFor(int dealer, int biddingRound) {
  if (biddingRound == 3) {
    return {dealer};
  }
  std::vector<int> order;
  for (int step = 1; step < kShape.seats; ++step) {
    order.push_back((dealer + step) % kShape.seats);
  }
  return order;
}

// The bidding state of a hand before its cut, as every new hand opens it.
void checkNewHand(const RoundState& r, Problems& p) {
  p.require(r.biddingRound == 1 && r.bidMinimum == kFirstMinimum && !r.highestBid,
            "a hand awaiting the cut is not at the opening of the bidding");
  p.require(r.bidOrder == bidOrderFor(r.dealerSeat, 1), "a hand awaiting the cut does not bid from the dealer's right");
  p.require(r.bidStep == 0 && r.bidTurnSeat == nextSeat(r.dealerSeat) && !r.bidderSeat,
            "a hand awaiting the cut is not at the opening of the bidding");
  p.require(!r.pendingKavroSeat && !r.outcome, "a hand awaiting the cut carries play");
}

// A hand in play waits on a kavro ask exactly when the rules raise one: no
// kavro named yet, a card led, and the seat to play holding none of its suit.
// Without the ask that seat has no legal move; with an ask the rules never
// raise, the bidder names a kavro nobody needed. Either way the match could
// not go on as the engine plays it.
void checkKavroAsk(const RoundState& r, Problems& p) {
  const auto& hand = r.hands[static_cast<std::size_t>(r.turnSeat)];
  const bool cannotFollow =
      !r.currentTrick.plays.empty() &&
      std::none_of(hand.begin(), hand.end(),
                   [&](const Card& c) { return c.suit == r.currentTrick.plays.front().card.suit; });
  const bool askDue = !r.kavroSuit && cannotFollow;
  p.require(!askDue || r.pendingKavroSeat == r.turnSeat,
            "the seat to play cannot follow suit and no kavro is named or asked for");
  p.require(!r.pendingKavroSeat || askDue, "a kavro ask the rules would not raise");
}

void checkRound(const RoundState& r, Problems& p) {
  p.require(r.handNumber >= 0 && r.handNumber <= kMaxHandNumber,
            "handNumber is outside 0.." + std::to_string(kMaxHandNumber));
  p.seat(r.dealerSeat, "dealerSeat");
  p.require(r.biddingRound >= 1 && r.biddingRound <= 3, "biddingRound is outside 1..3");
  p.require(r.bidMinimum >= 0, "bidMinimum is negative");
  if (r.highestBid) {
    p.seat(r.highestBid->seat, "highestBid seat");
    p.require(r.highestBid->amount >= 0 && r.highestBid->amount <= kMaxBid, "highestBid is outside 0..8");
  }
  p.require(r.bidOrder.size() <= static_cast<std::size_t>(kShape.seats), "bidOrder holds more than six seats");
  for (int seat : r.bidOrder) {
    p.seat(seat, "bidOrder");
  }
  p.require(r.bidStep >= 0, "bidStep is negative");
  p.seat(r.bidTurnSeat, "bidTurnSeat");
  if (r.bidderSeat) {
    p.seat(*r.bidderSeat, "bidderSeat");
  }
  if (r.pendingKavroSeat) {
    p.seat(*r.pendingKavroSeat, "pendingKavroSeat");
    p.require(r.bidderSeat.has_value(), "a kavro ask without a bidder");
  }
  p.seat(r.turnSeat, "turnSeat");
  validation::checkRoundCards(r, p);
  if (r.outcome) {
    p.team(r.outcome->awardedTeam, "outcome awardedTeam");
    p.require(r.outcome->points >= 0 && r.outcome->points <= kMaxPoints, "outcome points are outside 0..16");
  }
  if (p.found()) {
    return;
  }
  validation::checkTrickCounts(r, p);

  // Where the cards are in each phase follows from the deal: the full deck
  // before the cut, five cards each through the first bidding round, all
  // eight from then on, then one fewer for each trick a seat played to.
  switch (r.phase) {
    case RoundPhase::awaitingCut:
      checkNewHand(r, p);
      validation::checkDealt(r, p, 0, kShape.deckSize);
      break;
    case RoundPhase::bidding:
      p.require(r.bidStep < static_cast<int>(r.bidOrder.size()), "bidStep lies outside bidOrder");
      p.require(r.bidOrder == bidOrderFor(r.dealerSeat, r.biddingRound), "bidOrder is not the bidding round's order");
      if (!p.found()) {
        p.require(r.bidTurnSeat == r.bidOrder[static_cast<std::size_t>(r.bidStep)],
                  "bidTurnSeat is not the seat at bidStep");
      }
      if (r.biddingRound == 1) {
        validation::checkDealt(r, p, kFirstDeal, kShape.deckSize - kShape.seats * kFirstDeal);
      } else {
        validation::checkDealt(r, p, kShape.handSize, 0);
      }
      break;
    case RoundPhase::playing:
      p.require(r.bidderSeat.has_value() && r.highestBid.has_value(), "play without a won bidding");
      validation::checkInPlay(r, p, nextSeat);
      if (!p.found()) {
        const int bid = r.highestBid->amount;
        const auto bidders = static_cast<std::size_t>(*r.bidderSeat & 1);
        p.require(r.tricksWon[bidders] < bid && r.tricksWon[1 - bidders] < kTargetSum - bid,
                  "play goes on after the hand was decided");
      }
      if (!p.found() && !r.pendingKavroSeat) {
        p.require(!r.hands[static_cast<std::size_t>(r.turnSeat)].empty(), "the seat to play holds no card");
      }
      if (!p.found()) {
        checkKavroAsk(r, p);
      }
      break;
    case RoundPhase::complete:
      p.require(r.outcome.has_value(), "a finished hand without an outcome");
      validation::checkInPlay(r, p, nextSeat);
      p.require(r.currentTrick.plays.empty(), "a finished hand with a trick in progress");
      break;
    case RoundPhase::noBid:
      p.require(r.outcome.has_value(), "a finished hand without an outcome");
      validation::checkDealt(r, p, kShape.handSize, 0);
      break;
  }
}

void checkMatch(const MatchState& m, std::optional<int> ownSeat, Problems& p) {
  validation::checkRoster(m.players, ownSeat, m.dealerSeat, p);
  p.team(m.leadingTeam, "leadingTeam");
  p.require(m.lead >= 0 && m.lead <= kMaxLead, "lead is outside 0.." + std::to_string(kMaxLead));
  p.require(m.handNumber >= 0 && m.handNumber <= kMaxHandNumber,
            "handNumber is outside 0.." + std::to_string(kMaxHandNumber));
  if (m.winner) {
    p.team(*m.winner, "winner");
  }
  checkRound(m.round, p);
}

void checkView(const PlayerView& v, Problems& p) {
  p.seat(v.seat, "seat");
  p.seat(v.dealerSeat, "dealerSeat");
  p.seat(v.bidTurnSeat, "bidTurnSeat");
  p.seat(v.turnSeat, "turnSeat");
  if (v.bidderSeat) {
    p.seat(*v.bidderSeat, "bidderSeat");
  }
  if (v.pendingKavroSeat) {
    p.seat(*v.pendingKavroSeat, "pendingKavroSeat");
  }
  if (v.highestBid) {
    p.seat(v.highestBid->seat, "highestBid seat");
  }
  p.require(v.ownHand.size() <= static_cast<std::size_t>(kShape.handSize), "ownHand holds more than 8 cards");
  for (const Card& c : v.ownHand) {
    p.card(c, "ownHand");
  }
  p.seat(v.currentTrick.leadSeat, "currentTrick leadSeat");
  p.require(v.currentTrick.plays.size() < static_cast<std::size_t>(kShape.seats),
            "currentTrick holds six or more plays");
  for (const TrickPlay& play : v.currentTrick.plays) {
    p.seat(play.seat, "currentTrick play seat");
    p.card(play.card, "currentTrick");
  }
  validation::checkViewCardsDistinct(v, p);
  p.require(v.tricksWon.size() == 2, "tricksWon does not hold two counts");
  p.team(v.leadingTeam, "leadingTeam");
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

}  // namespace zolv::yorn
