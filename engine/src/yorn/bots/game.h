// The six-player game as the computer players see it (see bots/game.h for
// what a game description gives).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bots/game.h"
#include "yorn/round.h"
#include "yorn/seats.h"
#include "yorn/types.h"
#include "yorn/view.h"

namespace zolv::bots {

// Two teams of three: seats 0, 2, 4 against 1, 3, 5; 48 cards, ranks 3 to 14.
// The trump is the kavro suit, none until the bidder names it.
struct SixPlayerGame {
  using View = yorn::view::MatchView;
  static constexpr std::size_t kSeats = yorn::kSeats;
  static constexpr std::uint8_t kLowestRank = yorn::kLowestRank;
  static constexpr std::uint8_t kHighestRank = yorn::kHighestRank;
  static constexpr int kCardsPerSuit = kHighestRank - kLowestRank + 1;

  static std::optional<Suit> trump(const View& view) { return view.kavro_suit; }
  static std::vector<Seat> teammates(const View& view) { return view.teammate_seats; }
  // The turn passes to (seat + 1) mod 6.
  static Seat next_seat(Seat seat) { return yorn::seats::right_of(seat); }
  static std::vector<Card> legal_moves(std::span<const Card> hand, std::optional<Suit> lead) {
    return yorn::round::legal_moves(hand, lead);
  }
  static std::optional<TrickPlay> trick_leader(const CurrentTrick& trick, std::optional<Suit> trump) {
    return yorn::round::current_trick_leader(trick.plays, trump);
  }
};

static_assert(GameDescription<SixPlayerGame>);
static_assert(SixPlayerGame::kSeats == 6 && SixPlayerGame::kCardsPerSuit == 12);

template <>
struct GameOf<yorn::view::MatchView> {
  using type = SixPlayerGame;
};

}  // namespace zolv::bots
