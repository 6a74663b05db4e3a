#include "engine/yorn/validation.h"

#include "engine/validation_checks.h"

namespace zolv::yorn {

namespace {

using validation::Problems;

constexpr validation::GameShape kShape{6, "six", 8, 48, 3, "hand"};
constexpr int kMaxBid = 8;

void checkRound(const RoundState& r, Problems& p) {
  p.require(r.handNumber >= 0, "handNumber is negative");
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
    p.require(r.outcome->points >= 0, "outcome points are negative");
  }

  switch (r.phase) {
    case RoundPhase::bidding:
      p.require(r.bidStep < static_cast<int>(r.bidOrder.size()), "bidStep lies outside bidOrder");
      break;
    case RoundPhase::playing:
      p.require(r.bidderSeat.has_value() && r.highestBid.has_value(), "play without a won bidding");
      if (!p.found() && !r.pendingKavroSeat) {
        p.require(!r.hands[static_cast<std::size_t>(r.turnSeat)].empty(), "the seat to play holds no card");
      }
      break;
    case RoundPhase::complete:
    case RoundPhase::noBid:
      p.require(r.outcome.has_value(), "a finished hand without an outcome");
      break;
    case RoundPhase::awaitingCut:
      break;
  }
}

void checkMatch(const MatchState& m, std::optional<int> ownSeat, Problems& p) {
  validation::checkRoster(m.players, ownSeat, m.dealerSeat, p);
  p.team(m.leadingTeam, "leadingTeam");
  p.require(m.lead >= 0, "lead is negative");
  p.require(m.handNumber >= 0, "handNumber is negative");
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
