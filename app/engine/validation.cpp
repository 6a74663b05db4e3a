#include "engine/validation.h"

#include <set>
#include <utility>

namespace zolv {

namespace {

constexpr int kSeats = 4;
constexpr int kHandSize = 13;
constexpr int kDeckSize = 52;
constexpr int kU8Max = 255;

// Collects the first problem; later checks are skipped once one is found.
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
    require(value >= 0 && value < kSeats, where + " is not a seat 0.." + std::to_string(kSeats - 1));
  }
  void team(int value, const std::string& where) { require(value == 0 || value == 1, where + " is not a team"); }
  void card(const Card& c, const std::string& where) {
    require(c.rank >= 2 && c.rank <= 14, where + " holds a rank outside 2..14");
  }
  void play(const TrickPlay& p, const std::string& where) {
    seat(p.seat, where + " seat");
    card(p.card, where);
  }

 private:
  std::optional<std::string> first_;
};

void checkRound(const RoundState& r, Problems& p) {
  p.require(r.roundNumber >= 0, "roundNumber is negative");
  p.seat(r.dealerSeat, "dealerSeat");
  p.seat(r.hakemSeat, "hakemSeat");
  p.seat(r.turnSeat, "turnSeat");
  if (r.deferredTrumpPosition) {
    p.require(*r.deferredTrumpPosition == 11 || *r.deferredTrumpPosition == 13,
              "deferredTrumpPosition is neither 11 nor 13");
  }
  p.require(r.hands.size() == kSeats, "hands does not hold four hands");
  p.require(r.voidSuits.size() == kSeats, "voidSuits does not hold four sets");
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
  for (std::size_t seat = 0; seat < r.hands.size(); ++seat) {
    p.require(r.hands[seat].size() <= kHandSize, "a hand holds more than 13 cards");
    for (const Card& c : r.hands[seat]) {
      count(c, "hands");
    }
  }
  for (const Card& c : r.remainingDeck) {
    count(c, "remainingDeck");
  }

  p.seat(r.currentTrick.leadSeat, "currentTrick leadSeat");
  p.require(r.currentTrick.plays.size() < kSeats, "currentTrick holds four or more plays");
  for (const TrickPlay& play : r.currentTrick.plays) {
    p.seat(play.seat, "currentTrick play seat");
    count(play.card, "currentTrick");
  }
  p.require(r.trickHistory.size() <= kHandSize, "trickHistory holds more than 13 tricks");
  for (const CompletedTrick& trick : r.trickHistory) {
    p.seat(trick.leadSeat, "trickHistory leadSeat");
    p.seat(trick.winnerSeat, "trickHistory winnerSeat");
    p.require(trick.plays.size() == kSeats, "a finished trick does not hold four plays");
    for (const TrickPlay& play : trick.plays) {
      p.seat(play.seat, "trickHistory play seat");
      count(play.card, "trickHistory");
    }
  }
  p.require(cards <= kDeckSize, "the round holds more than 52 cards");

  for (int won : r.tricksWon) {
    p.require(won >= 0 && won <= kHandSize, "tricksWon is outside 0..13");
  }
  if (r.winningTeam) {
    p.team(*r.winningTeam, "winningTeam");
  }

  switch (r.phase) {
    case RoundPhase::awaitingDeferredReveal:
      p.require(r.deferredTrumpPosition.has_value(), "a deferred reveal without a deferred position");
      if (r.deferredTrumpPosition && !p.found()) {
        p.require(static_cast<int>(r.hands[static_cast<std::size_t>(r.hakemSeat)].size()) >= *r.deferredTrumpPosition,
                  "the hakem's hand is shorter than the deferred position");
      }
      break;
    case RoundPhase::playing:
      if (!p.found()) {
        p.require(!r.hands[static_cast<std::size_t>(r.turnSeat)].empty(), "the seat to play holds no card");
      }
      break;
    case RoundPhase::complete:
      p.require(r.winningTeam.has_value(), "a complete round without a winning team");
      break;
    case RoundPhase::awaitingCut:
    case RoundPhase::awaitingTrump:
      break;
  }
}

void checkMatch(const MatchState& m, std::optional<int> ownSeat, Problems& p) {
  p.require(m.players.size() == kSeats, "players does not hold four seats");
  for (std::size_t i = 0; i < m.players.size(); ++i) {
    p.require(m.players[i].seat == static_cast<int>(i), "players are not listed by seat");
  }
  if (ownSeat) {
    p.require(*ownSeat >= 0 && *ownSeat < static_cast<int>(m.players.size()), "the own seat is not in the roster");
  }
  p.seat(m.dealerSeat, "dealerSeat");
  p.require(m.roundWins.size() == 2, "roundWins does not hold two counts");
  for (int wins : m.roundWins) {
    p.require(wins >= 0 && wins <= kU8Max, "roundWins is outside 0..255");
  }
  p.require(m.roundNumber >= 0, "roundNumber is negative");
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
  p.require(v.ownHand.size() <= kHandSize, "ownHand holds more than 13 cards");
  for (const Card& c : v.ownHand) {
    p.card(c, "ownHand");
  }
  p.seat(v.currentTrick.leadSeat, "currentTrick leadSeat");
  p.require(v.currentTrick.plays.size() < kSeats, "currentTrick holds four or more plays");
  for (const TrickPlay& play : v.currentTrick.plays) {
    p.play(play, "currentTrick");
  }
  if (v.deferredTrumpPosition) {
    p.require(*v.deferredTrumpPosition == 11 || *v.deferredTrumpPosition == 13,
              "deferredTrumpPosition is neither 11 nor 13");
  }
  p.require(v.tricksWon.size() == 2, "tricksWon does not hold two counts");
  p.require(v.roundWins.size() == 2, "roundWins does not hold two counts");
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

}  // namespace zolv
