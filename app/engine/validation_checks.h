#pragma once

// The checks that both games' validation share: seats, cards, the tricks and
// the roster, with the counts and words of one game in their messages. Only
// the two validation modules include this.

#include "engine/types.h"
#include "engine/validation.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zolv::validation {

// The numbers of one game and the words its messages use for them.
struct GameShape {
  int seats;              // 4 or 6
  const char* seatsWord;  // "four" or "six"
  int handSize;           // cards dealt to a seat, also the tricks of a round
  int deckSize;
  int lowestRank;
  const char* roundWord;  // what the game calls one deal: "round" or "hand"
};

// Collects the first problem; later checks are skipped once one is found.
class Problems {
 public:
  explicit Problems(const GameShape& shape) : shape_(shape) {}

  const GameShape& shape() const { return shape_; }
  bool found() const { return first_.has_value(); }
  std::optional<std::string> take() { return std::move(first_); }

  void require(bool ok, const std::string& what) {
    if (!found() && !ok) {
      first_ = what;
    }
  }
  void seat(int value, const std::string& where) {
    require(value >= 0 && value < shape_.seats, where + " is not a seat 0.." + std::to_string(shape_.seats - 1));
  }
  void team(int value, const std::string& where) { require(value == 0 || value == 1, where + " is not a team"); }
  void card(const Card& c, const std::string& where) {
    require(c.rank >= shape_.lowestRank && c.rank <= 14,
            where + " holds a rank outside " + std::to_string(shape_.lowestRank) + "..14");
  }

 private:
  GameShape shape_;
  std::optional<std::string> first_;
};

// A seat view's own hand and the trick in progress come from one deck: no
// card stands twice among them. A view from outside that repeats one would
// hand the trick helpers a hand the rules never deal.
template <typename View>
void checkViewCardsDistinct(const View& v, Problems& p) {
  std::set<std::pair<int, int>> seen;
  for (const Card& c : v.ownHand) {
    p.require(seen.insert({static_cast<int>(c.suit), c.rank}).second, "ownHand repeats a card");
  }
  for (const TrickPlay& play : v.currentTrick.plays) {
    p.require(seen.insert({static_cast<int>(play.card.suit), play.card.rank}).second,
              "currentTrick repeats a card of the trick or of ownHand");
  }
}

// The per-seat and per-team list sizes of a round, then every card it holds:
// hands, deck, the trick in progress and the finished tricks together hold
// each card once and together the whole deck (the rules only ever move cards
// between them, and a card short ends the process in the last trick); trick
// seats are seats; trick counts stay within a round. Stops after the sizes
// when they are wrong.
template <typename Round>
void checkRoundCards(const Round& r, Problems& p) {
  const GameShape& shape = p.shape();
  const auto seats = static_cast<std::size_t>(shape.seats);
  const std::string seatsWord = shape.seatsWord;
  const std::string handSize = std::to_string(shape.handSize);
  p.require(r.hands.size() == seats, "hands does not hold " + seatsWord + " hands");
  p.require(r.voidSuits.size() == seats, "voidSuits does not hold " + seatsWord + " sets");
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
  for (const std::vector<Card>& hand : r.hands) {
    p.require(hand.size() <= static_cast<std::size_t>(shape.handSize), "a hand holds more than " + handSize + " cards");
    for (const Card& c : hand) {
      count(c, "hands");
    }
  }
  for (const Card& c : r.remainingDeck) {
    count(c, "remainingDeck");
  }
  p.seat(r.currentTrick.leadSeat, "currentTrick leadSeat");
  p.require(r.currentTrick.plays.size() < seats, "currentTrick holds " + seatsWord + " or more plays");
  for (const TrickPlay& play : r.currentTrick.plays) {
    p.seat(play.seat, "currentTrick play seat");
    count(play.card, "currentTrick");
  }
  p.require(r.trickHistory.size() <= static_cast<std::size_t>(shape.handSize),
            "trickHistory holds more than " + handSize + " tricks");
  for (const CompletedTrick& trick : r.trickHistory) {
    p.seat(trick.leadSeat, "trickHistory leadSeat");
    p.seat(trick.winnerSeat, "trickHistory winnerSeat");
    p.require(trick.plays.size() == seats, "a finished trick does not hold " + seatsWord + " plays");
    for (const TrickPlay& play : trick.plays) {
      p.seat(play.seat, "trickHistory play seat");
      count(play.card, "trickHistory");
    }
  }
  p.require(cards == shape.deckSize, std::string("the ") + shape.roundWord + " holds " + std::to_string(cards) +
                                         " cards, not " + std::to_string(shape.deckSize));
  for (int won : r.tricksWon) {
    p.require(won >= 0 && won <= shape.handSize, "tricksWon is outside 0.." + handSize);
  }
}

// A round between the deals and the first trick: every seat holds
// `handCards`, the deck `deckCards`, and no card has been played. Expects
// checkRoundCards to have passed.
template <typename Round>
void checkDealt(const Round& r, Problems& p, int handCards, int deckCards) {
  for (const std::vector<Card>& hand : r.hands) {
    const std::string held = std::to_string(hand.size());
    p.require(static_cast<int>(hand.size()) == handCards,
              "a hand holds " + held + " cards where the rules deal " + std::to_string(handCards));
  }
  p.require(static_cast<int>(r.remainingDeck.size()) == deckCards,
            "remainingDeck holds " + std::to_string(r.remainingDeck.size()) + " cards where the rules leave " +
                std::to_string(deckCards));
  p.require(r.trickHistory.empty() && r.currentTrick.plays.empty(), "cards were played before play began");
}

// A round in play or finished by its last trick: the whole deck dealt, the
// trick in progress played seat after seat (`next`) from its lead up to the
// seat to play, and every seat holding its dealt cards less one for each trick
// it played to. The rules never let a seat play twice to a trick or miss its
// turn; a state where one did runs a seat out of cards before the last trick.
// Expects checkRoundCards to have passed.
template <typename Round, typename Next>
void checkInPlay(const Round& r, Problems& p, Next next) {
  const GameShape& shape = p.shape();
  p.require(r.remainingDeck.empty(), "cards are left in remainingDeck during play");
  std::vector<bool> played(static_cast<std::size_t>(shape.seats), false);
  int seat = r.currentTrick.leadSeat;
  for (const TrickPlay& play : r.currentTrick.plays) {
    p.require(play.seat == seat, "the current trick is not played in turn from its lead seat");
    if (p.found()) {
      return;
    }
    played[static_cast<std::size_t>(seat)] = true;
    seat = next(seat);
  }
  p.require(r.turnSeat == seat, "turnSeat is not the seat after the last play of the current trick");
  const int finished = static_cast<int>(r.trickHistory.size());
  for (std::size_t s = 0; s < played.size(); ++s) {
    const int left = shape.handSize - finished - (played[s] ? 1 : 0);
    p.require(static_cast<int>(r.hands[s].size()) == left,
              "seat " + std::to_string(s) + " holds " + std::to_string(r.hands[s].size()) + " cards, not the " +
                  std::to_string(left) + " left after the tricks played");
  }
}

// Each finished trick counts once for its winner's team (seat & 1 in both
// games). Expects checkRoundCards to have passed.
template <typename Round>
void checkTrickCounts(const Round& r, Problems& p) {
  int won[2] = {0, 0};
  for (const CompletedTrick& trick : r.trickHistory) {
    ++won[trick.winnerSeat & 1];
  }
  p.require(r.tricksWon[0] == won[0] && r.tricksWon[1] == won[1], "tricksWon does not count the finished tricks");
}

// A full roster listed by seat, the own seat (when given) among it, and the
// dealer a seat.
inline void checkRoster(const std::vector<PlayerInfo>& players, std::optional<int> ownSeat, int dealerSeat,
                        Problems& p) {
  p.require(players.size() == static_cast<std::size_t>(p.shape().seats),
            std::string("players does not hold ") + p.shape().seatsWord + " seats");
  for (std::size_t i = 0; i < players.size(); ++i) {
    p.require(players[i].seat == static_cast<int>(i), "players are not listed by seat");
  }
  if (ownSeat) {
    p.require(*ownSeat >= 0 && *ownSeat < static_cast<int>(players.size()), "the own seat is not in the roster");
  }
  p.seat(dealerSeat, "dealerSeat");
}

// The first problem `check` finds.
template <typename Check>
std::optional<std::string> firstProblem(const GameShape& shape, Check check) {
  Problems p(shape);
  check(p);
  return p.take();
}

// Refuses a well-formed state the engine would not accept.
inline void throwIfProblem(const std::optional<std::string>& problem) {
  if (problem) {
    throw InvalidStateError(*problem);
  }
}

}  // namespace zolv::validation
