#include "engine/yorn/validation.h"

#include <set>
#include <utility>

namespace zolv::yorn {

namespace {

constexpr int kSeats = 6;
constexpr int kHandSize = 8;
constexpr int kDeckSize = 48;
constexpr int kMaxBid = 8;

class Problems {
 public:
  bool found() const { return first_.has_value(); }
  std::optional<std::string> take() { return std::move(first_); }

  void require(bool ok, const std::string& what) {
    if (!found() && !ok) {
      first_ = what;
    }
  }
  void seat(int value, const std::string& where) {
    require(value >= 0 && value < kSeats, where + " is not a seat 0..5");
  }
  void team(int value, const std::string& where) { require(value == 0 || value == 1, where + " is not a team"); }
  void card(const Card& c, const std::string& where) {
    require(c.rank >= 3 && c.rank <= 14, where + " holds a rank outside 3..14");
  }

 private:
  std::optional<std::string> first_;
};

void checkRound(const RoundState& r, Problems& p) {
  p.require(r.handNumber >= 0, "handNumber is negative");
  p.seat(r.dealerSeat, "dealerSeat");
  p.require(r.biddingRound >= 1 && r.biddingRound <= 3, "biddingRound is outside 1..3");
  p.require(r.bidMinimum >= 0, "bidMinimum is negative");
  if (r.highestBid) {
    p.seat(r.highestBid->seat, "highestBid seat");
    p.require(r.highestBid->amount >= 0 && r.highestBid->amount <= kMaxBid, "highestBid is outside 0..8");
  }
  p.require(r.bidOrder.size() <= kSeats, "bidOrder holds more than six seats");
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
  p.require(r.hands.size() == kSeats, "hands does not hold six hands");
  p.require(r.voidSuits.size() == kSeats, "voidSuits does not hold six sets");
  p.require(r.tricksWon.size() == 2, "tricksWon does not hold two counts");
  if (p.found()) {
    return;
  }

  std::set<std::pair<int, int>> seen;
  int cards = 0;
  auto count = [&](const Card& c, const std::string& where) {
    p.card(c, where);
    p.require(seen.insert({static_cast<int>(c.suit), c.rank}).second, where + " repeats a card");
    ++cards;
  };
  for (const auto& hand : r.hands) {
    p.require(hand.size() <= kHandSize, "a hand holds more than 8 cards");
    for (const Card& c : hand) {
      count(c, "hands");
    }
  }
  for (const Card& c : r.remainingDeck) {
    count(c, "remainingDeck");
  }
  p.seat(r.currentTrick.leadSeat, "currentTrick leadSeat");
  p.require(r.currentTrick.plays.size() < kSeats, "currentTrick holds six or more plays");
  for (const TrickPlay& play : r.currentTrick.plays) {
    p.seat(play.seat, "currentTrick play seat");
    count(play.card, "currentTrick");
  }
  p.require(r.trickHistory.size() <= kHandSize, "trickHistory holds more than 8 tricks");
  for (const CompletedTrick& trick : r.trickHistory) {
    p.seat(trick.leadSeat, "trickHistory leadSeat");
    p.seat(trick.winnerSeat, "trickHistory winnerSeat");
    p.require(trick.plays.size() == kSeats, "a finished trick does not hold six plays");
    for (const TrickPlay& play : trick.plays) {
      p.seat(play.seat, "trickHistory play seat");
      count(play.card, "trickHistory");
    }
  }
  p.require(cards <= kDeckSize, "the hand holds more than 48 cards");
  for (int won : r.tricksWon) {
    p.require(won >= 0 && won <= kHandSize, "tricksWon is outside 0..8");
  }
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
  p.require(m.players.size() == kSeats, "players does not hold six seats");
  for (std::size_t i = 0; i < m.players.size(); ++i) {
    p.require(m.players[i].seat == static_cast<int>(i), "players are not listed by seat");
  }
  if (ownSeat) {
    p.require(*ownSeat >= 0 && *ownSeat < static_cast<int>(m.players.size()), "the own seat is not in the roster");
  }
  p.seat(m.dealerSeat, "dealerSeat");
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
  p.require(v.ownHand.size() <= kHandSize, "ownHand holds more than 8 cards");
  for (const Card& c : v.ownHand) {
    p.card(c, "ownHand");
  }
  p.seat(v.currentTrick.leadSeat, "currentTrick leadSeat");
  p.require(v.currentTrick.plays.size() < kSeats, "currentTrick holds six or more plays");
  for (const TrickPlay& play : v.currentTrick.plays) {
    p.seat(play.seat, "currentTrick play seat");
    p.card(play.card, "currentTrick");
  }
  p.require(v.tricksWon.size() == 2, "tricksWon does not hold two counts");
  p.team(v.leadingTeam, "leadingTeam");
}

}  // namespace

std::optional<std::string> playerViewProblem(const PlayerView& view) {
  Problems p;
  checkView(view, p);
  return p.take();
}

PlayerView readCheckedPlayerView(const Json& json) {
  PlayerView view = PlayerView::fromJson(json);
  if (auto problem = playerViewProblem(view)) {
    throw InvalidStateError(*problem);
  }
  return view;
}

std::optional<std::string> roundProblem(const RoundState& round) {
  Problems p;
  checkRound(round, p);
  return p.take();
}

std::optional<std::string> matchProblem(const MatchState& match, std::optional<int> ownSeat) {
  Problems p;
  checkMatch(match, ownSeat, p);
  return p.take();
}

RoundState readCheckedRound(const Json& json) {
  RoundState round = RoundState::fromJson(json);
  if (auto problem = roundProblem(round)) {
    throw InvalidStateError(*problem);
  }
  return round;
}

MatchState readCheckedMatch(const Json& json, std::optional<int> ownSeat) {
  MatchState match = MatchState::fromJson(json);
  if (auto problem = matchProblem(match, ownSeat)) {
    throw InvalidStateError(*problem);
  }
  return match;
}

}  // namespace zolv::yorn
