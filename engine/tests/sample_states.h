// Deterministic four-player states for codec tests, benchmarks and fuzz seeds.
// They are shaped like engine states (dealt hands, finished tricks, a trick in
// progress) without going through the round rules.
#pragma once

#include <array>
#include <vector>

#include "deck.h"
#include "match_engine.h"
#include "types.h"

namespace zolv::samples {

inline std::array<PlayerInfo, kSeats> players() {
  return {PlayerInfo{0, false}, PlayerInfo{1, true}, PlayerInfo{2, true}, PlayerInfo{3, true}};
}

// The fresh deck in a fixed mixed order (7 is coprime with 52).
inline std::vector<Card> mixed_deck() {
  std::vector<Card> fresh = deck::fresh_deck();
  std::vector<Card> mixed;
  for (std::size_t i = 0; i < fresh.size(); ++i) mixed.push_back(fresh[(i * 7) % fresh.size()]);
  return mixed;
}

// Winner of four plays: the highest trump, else the highest card of the lead suit.
inline Seat simple_winner(const std::vector<TrickPlay>& plays, Suit trump) {
  const TrickPlay* best = &plays.front();
  for (const TrickPlay& play : plays) {
    bool play_trump = play.card.suit == trump;
    bool best_trump = best->card.suit == trump;
    if (play_trump && !best_trump) {
      best = &play;
    } else if (play.card.suit == best->card.suit && play.card.rank > best->card.rank) {
      best = &play;
    }
  }
  return best->seat;
}

// A match in its sixth round: trump declared, `tricks` tricks finished and
// `in_trick` cards of the next one played.
inline MatchState mid_round_match(std::size_t tricks = 5, std::size_t in_trick = 2) {
  MatchState match = match_engine::create_match_with_deck(players(), 1, mixed_deck()).value.match;
  match.round_wins = {3, 2};
  match.round_number = 6;
  RoundState& round = match.round;
  round.round_number = 6;
  Seat receiver = round.hakem_seat;
  for (const Card& card : round.remaining_deck) {
    round.hands[receiver].push_back(card);
    receiver = counter_clockwise_of(receiver);
  }
  round.remaining_deck.clear();
  round.trump_suit = Suit::D;
  round.phase = RoundPhase::Playing;
  Seat lead = round.hakem_seat;
  auto play_one = [&round](Seat seat, std::vector<TrickPlay>& plays) {
    auto& hand = round.hands[seat];
    std::size_t pick = 0;
    if (!plays.empty()) {
      Suit led = plays.front().card.suit;
      for (std::size_t k = 0; k < hand.size(); ++k) {
        if (hand[k].suit == led) {
          pick = k;
          break;
        }
      }
      if (hand[pick].suit != led) round.void_suits[seat].insert(led);
    }
    plays.push_back(TrickPlay{seat, hand[pick]});
    hand.erase(hand.begin() + static_cast<std::ptrdiff_t>(pick));
  };
  for (std::size_t t = 0; t < tricks; ++t) {
    CompletedTrick trick;
    trick.lead_seat = lead;
    Seat seat = lead;
    for (int k = 0; k < 4; ++k, seat = counter_clockwise_of(seat)) play_one(seat, trick.plays);
    trick.winner_seat = simple_winner(trick.plays, *round.trump_suit);
    ++round.tricks_won[team_of(trick.winner_seat)];
    lead = trick.winner_seat;
    round.trick_history.push_back(std::move(trick));
  }
  round.current_trick.lead_seat = lead;
  round.current_trick.plays.clear();
  Seat seat = lead;
  for (std::size_t k = 0; k < in_trick; ++k, seat = counter_clockwise_of(seat)) play_one(seat, round.current_trick.plays);
  round.turn_seat = seat;
  return match;
}

}  // namespace zolv::samples
