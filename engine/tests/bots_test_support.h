// Shared fixtures of the bot tests: one game-neutral description of a seat's
// situation, turned into either game's MatchView, and one adapter per game
// that reaches that game's bot entry points.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bots/level1.h"
#include "bots/level2.h"
#include "bots/level3.h"
#include "round.h"
#include "types.h"
#include "view.h"
#include "yorn/bots/game.h"
#include "yorn/bots/level1.h"
#include "yorn/bots/level2.h"
#include "yorn/bots/level3.h"
#include "yorn/round.h"
#include "yorn/seats.h"
#include "yorn/view.h"

namespace zolv::bots::testing {

inline Card c(Suit suit, int rank) { return Card{suit, static_cast<std::uint8_t>(rank)}; }
inline Card S(int rank) { return c(Suit::S, rank); }
inline Card H(int rank) { return c(Suit::H, rank); }
inline Card D(int rank) { return c(Suit::D, rank); }
inline Card C(int rank) { return c(Suit::C, rank); }

// "12H" for the Queen of hearts: the form the card checks compare, so that a
// failure reads as cards.
inline std::string describe(const Card& card) {
  static const char* const kNames[] = {"S", "H", "D", "C"};
  std::string out = std::to_string(card.rank);
  out.append(kNames[static_cast<int>(card.suit) & 3]);
  return out;
}
inline std::string describe(const std::vector<Card>& cards) {
  std::string out;
  for (const Card& card : cards) {
    if (!out.empty()) out.push_back(' ');
    out.append(describe(card));
  }
  return out;
}

// A suit as its JSON text, "\"H\"". Built by appending: g++ 12 warns
// falsely (-Wrestrict) on chains of string concatenation.
inline std::string suit_json(Suit suit) {
  std::string out = "\"";
  out.append(suit_letter(suit));
  out.push_back('"');
  return out;
}

// A completed trick: led by the first play's seat, won by `winner`.
inline CompletedTrick done(Seat winner, std::vector<TrickPlay> plays) {
  const Seat lead = plays.empty() ? winner : plays.front().seat;
  return CompletedTrick{lead, winner, std::move(plays)};
}

// What a seat sees, in terms that fit both games (seats 0 to 3: seat 2 is a
// partner of seat 0 in both, seats 1 and 3 are opponents in both).
struct Scenario {
  Seat seat = 0;
  std::optional<Suit> trump;
  std::vector<Card> hand;
  std::vector<TrickPlay> trick;  // the current trick, in play order
  std::vector<CompletedTrick> history;
  std::vector<std::pair<Seat, Suit>> voids;
};

using Voids = std::vector<std::pair<Seat, Suit>>;

// The scenario of seat 0 from its parts.
inline Scenario scene(std::optional<Suit> trump, std::vector<Card> hand, std::vector<TrickPlay> trick = {},
                      std::vector<CompletedTrick> history = {}, Voids voids = {}) {
  Scenario s;
  s.trump = trump;
  s.hand = std::move(hand);
  s.trick = std::move(trick);
  s.history = std::move(history);
  s.voids = std::move(voids);
  return s;
}

struct FourPlayer {
  using View = view::MatchView;
  static constexpr const char* kName = "four-player";

  static View make(const Scenario& s) {
    View v;
    v.seat = s.seat;
    v.teammate_seat = partner_of(s.seat);
    v.phase = RoundPhase::Playing;
    v.turn_seat = s.seat;
    v.trump_suit = s.trump;
    v.own_hand = s.hand;
    v.current_trick.lead_seat = s.trick.empty() ? s.seat : s.trick.front().seat;
    v.current_trick.plays = s.trick;
    v.trick_history = s.history;
    for (auto [seat, suit] : s.voids) v.void_suits.at(seat).insert(suit);
    for (std::size_t i = 0; i < kSeats; ++i) v.hand_sizes[i] = static_cast<std::uint8_t>(s.hand.size());
    return v;
  }
  static Card level1(const View& v) { return bots::level1::choose_card_level1(v); }
  static Card follow_or_ruff(const View& v, const std::vector<Card>& cards, Suit lead) {
    return bots::level1::follow_or_ruff(v, cards, lead);
  }
  static Card level2(const View& v) { return bots::level2::choose_card_level2(v); }
  static Card level3(const View& v) { return bots::level3::choose_card_level3(v); }
  static Card discard_from(const std::vector<Card>& cards) { return bots::level2::discard_from(cards); }
  static bool is_king_trap(const View& v, const std::vector<Card>& cards) {
    return bots::level2::is_king_trap(v, cards);
  }
  static std::vector<Card> legal(const std::vector<Card>& hand, std::optional<Suit> lead) {
    return round::legal_moves(hand, lead);
  }
};

struct SixPlayer {
  using View = yorn::view::MatchView;
  static constexpr const char* kName = "six-player";

  static View make(const Scenario& s) {
    View v;
    v.seat = s.seat;
    const auto mates = yorn::seats::teammates_of(s.seat);
    v.teammate_seats.assign(mates.begin(), mates.end());
    v.phase = yorn::RoundPhase::Playing;
    v.turn_seat = s.seat;
    v.kavro_suit = s.trump;
    v.own_hand = s.hand;
    v.current_trick.lead_seat = s.trick.empty() ? s.seat : s.trick.front().seat;
    v.current_trick.plays = s.trick;
    v.trick_history = s.history;
    for (auto [seat, suit] : s.voids) v.void_suits.at(seat).insert(suit);
    for (std::size_t i = 0; i < yorn::kSeats; ++i) v.hand_sizes[i] = static_cast<std::uint32_t>(s.hand.size());
    return v;
  }
  static Card level1(const View& v) { return yorn::bots::level1::choose_card_level1(v); }
  static Card follow_or_ruff(const View& v, const std::vector<Card>& cards, Suit lead) {
    return yorn::bots::level1::follow_or_ruff(v, cards, lead);
  }
  static Card level2(const View& v) { return yorn::bots::level2::choose_card_level2(v); }
  static Card level3(const View& v) { return yorn::bots::level3::choose_card_level3(v); }
  static Card discard_from(const std::vector<Card>& cards) { return yorn::bots::level2::discard_from(cards); }
  static bool is_king_trap(const View& v, const std::vector<Card>& cards) {
    return yorn::bots::level2::is_king_trap(v, cards);
  }
  static std::vector<Card> legal(const std::vector<Card>& hand, std::optional<Suit> lead) {
    return yorn::round::legal_moves(hand, lead);
  }
};

// The four-player and six-player views of the scenario of seat 0 (the kavro
// suit stands in the trump's place).
inline view::MatchView four(std::optional<Suit> trump, std::vector<Card> hand, std::vector<TrickPlay> trick = {},
                            std::vector<CompletedTrick> history = {}, Voids voids = {}) {
  return FourPlayer::make(scene(trump, std::move(hand), std::move(trick), std::move(history), std::move(voids)));
}
inline yorn::view::MatchView six(std::optional<Suit> kavro, std::vector<Card> hand, std::vector<TrickPlay> trick = {},
                                 std::vector<CompletedTrick> history = {}, Voids voids = {}) {
  return SixPlayer::make(scene(kavro, std::move(hand), std::move(trick), std::move(history), std::move(voids)));
}

// The card of a bot of `level` (1 to 3) for the view, checked to be legal by
// the game's rules; from level 2 on also checked to repeat for the same view.
template <class Game>
Card checked_bot_card(const typename Game::View& view, int level) {
  const auto choose = [&view, level] {
    return level == 1 ? Game::level1(view) : level == 2 ? Game::level2(view) : Game::level3(view);
  };
  const std::optional<Suit> lead = card_utils::lead_suit(view.current_trick);
  const std::vector<Card> legal = Game::legal(view.own_hand, lead);
  const Card card = choose();
  EXPECT_TRUE(card_utils::contains(legal, card))
      << "level " << level << " played " << describe(card) << " from " << describe(view.own_hand);
  if (level >= 2) {
    EXPECT_EQ(describe(choose()), describe(card)) << "level " << level << " changed its mind";
  }
  return card;
}

struct GameNames {
  template <class T>
  static std::string GetName(int) {
    return T::kName;
  }
};

using BothGames = ::testing::Types<FourPlayer, SixPlayer>;

}  // namespace zolv::bots::testing
