// What the computer players need to know about a game, and nothing more.
//
// The bots of the four-player and the six-player game play by the same
// rules; the games differ only in the number of seats, the lowest rank and
// the size of a suit, the partners of a seat, which field of the view holds
// the trump, the turn order, and their own round rules for legal cards and
// the trick winner. Each game is described once here, and every bot decision
// is written once over such a description.
//
// A description G gives:
//   G::View                      the seat view the bots read
//   G::kSeats, G::kLowestRank, G::kHighestRank
//   G::kCardsPerSuit             an int: counts of cards still out ("13 - held
//                                - played") are worked out signed
//   G::trump(view)               the trump suit, possibly none
//   G::teammates(view)           the bot's partners, as the view lists them
//   G::next_seat(seat)           the seat that plays after `seat`
//   G::legal_moves(hand, lead)   the cards that may be played, in hand order
//   G::trick_leader(trick, trump) the play winning the trick so far, or none
// The view also carries, under the same names in both games: seat, own_hand,
// hand_sizes, current_trick, trick_history and void_suits.
//
// `game_of_t<View>` finds the description of a view's game, so that generic
// bot code can be called with either game's view. The six-player description
// lives beside its game, in yorn/bots/game.h.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "round.h"
#include "types.h"
#include "view.h"

namespace zolv::bots {

template <class G>
concept GameDescription = requires(const typename G::View& view, Seat seat, std::span<const Card> hand,
                                   std::optional<Suit> suit, const CurrentTrick& trick) {
  { G::kSeats } -> std::convertible_to<std::size_t>;
  { G::kLowestRank } -> std::convertible_to<std::uint8_t>;
  { G::kHighestRank } -> std::convertible_to<std::uint8_t>;
  { G::kCardsPerSuit } -> std::convertible_to<int>;
  { G::trump(view) } -> std::same_as<std::optional<Suit>>;
  { G::teammates(view) } -> std::same_as<std::vector<Seat>>;
  { G::next_seat(seat) } -> std::same_as<Seat>;
  { G::legal_moves(hand, suit) } -> std::same_as<std::vector<Card>>;
  { G::trick_leader(trick, suit) } -> std::same_as<std::optional<TrickPlay>>;
};

// Two teams of two: seats 0 and 2 against 1 and 3; 52 cards, ranks 2 to 14.
struct FourPlayerGame {
  using View = view::MatchView;
  static constexpr std::size_t kSeats = 4;
  static constexpr std::uint8_t kLowestRank = 2;
  static constexpr std::uint8_t kHighestRank = 14;
  static constexpr int kCardsPerSuit = 13;

  static std::optional<Suit> trump(const View& view) { return view.trump_suit; }
  static std::vector<Seat> teammates(const View& view) { return {view.teammate_seat}; }
  // The turn passes to (seat - 1) & 3.
  static Seat next_seat(Seat seat) { return counter_clockwise_of(seat); }
  static std::vector<Card> legal_moves(std::span<const Card> hand, std::optional<Suit> lead) {
    return round::legal_moves(hand, lead);
  }
  static std::optional<TrickPlay> trick_leader(const CurrentTrick& trick, std::optional<Suit> trump) {
    return round::current_trick_leader(trick, trump);
  }
};

static_assert(GameDescription<FourPlayerGame>);
static_assert(FourPlayerGame::kCardsPerSuit == 13);

template <class View>
struct GameOf;
template <>
struct GameOf<view::MatchView> {
  using type = FourPlayerGame;
};
template <class View>
using game_of_t = typename GameOf<View>::type;
// A seat's view of a game that has a description.
template <class View>
concept GameView = requires { typename GameOf<View>::type; };

}  // namespace zolv::bots
