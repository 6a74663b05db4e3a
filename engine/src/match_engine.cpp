/*
 * Runs a match across its rounds. It builds the match state with its first round already begun,
 * and after each finished round it awards match points. It then either ends the match or picks the
 * next dealer and starts a new round from the cards gathered back. Each entry point returns a new
 * state together with the events it produced, and errors come back as MatchResult::failure, not
 * exceptions. apply_round_result accepts only a round that is Complete and has a winning team.
 */
#include "match_engine.h"

#include "deck.h"
#include "fault.h"
#include "rng.h"
#include "round.h"

namespace zolv::match_engine {

namespace {

// Used by both create paths: round 1, zero wins for both teams, no winner yet, and the round dealt
// from the given deck.
MatchState new_match(const std::array<PlayerInfo, kSeats>& players, Seat dealer, std::vector<Card> deck) {
  MatchState match;
  match.players = players;
  match.dealer_seat = dealer;
  match.round_wins = {0, 0};
  match.round_number = 1;
  match.status = MatchStatus::InProgress;
  match.winner.reset();
  match.round = begin_round(dealer, 1, std::move(deck));
  return match;
}

event::RoundStarted round_started(const RoundState& round) {
  return event::RoundStarted{round.round_number, round.dealer_seat, round.hakem_seat};
}

}  // namespace

RoundState begin_round(Seat dealer, std::uint32_t round_number, std::vector<Card> deck) {
  RoundState round;
  round.round_number = round_number;
  round.dealer_seat = dealer;
  // The hakem is the seat counter-clockwise of the dealer; that seat takes the first turn and
  // leads the first trick while the round waits for the cut.
  round.hakem_seat = counter_clockwise_of(dealer);
  round.remaining_deck = std::move(deck);
  round.phase = RoundPhase::AwaitingCut;
  round.turn_seat = round.hakem_seat;
  round.current_trick.lead_seat = round.hakem_seat;
  return round;
}

MatchWithEvents create_match(const std::array<PlayerInfo, kSeats>& players) {
  // The dealer is drawn before the shuffle.
  auto dealer = static_cast<Seat>(rng::uniform_int(0, kSeats - 1));
  MatchState match = new_match(players, dealer, deck::shuffled(deck::fresh_deck()));
  std::vector<GameEvent> events{round_started(match.round)};
  return MatchWithEvents{std::move(match), std::move(events)};
}

MatchResult create_match_with_deck(const std::array<PlayerInfo, kSeats>& players, Seat dealer,
                                   const std::vector<Card>& deck) {
  // Only the card count is checked here, not which cards they are.
  if (deck.size() != deck::kDeckSize) {
    return MatchResult::failure("createMatchWithDeck expects 52 cards, got " + std::to_string(deck.size()));
  }
  MatchState match = new_match(players, dealer, deck);
  std::vector<GameEvent> events{round_started(match.round)};
  return MatchResult::success(std::move(match), std::move(events));
}

MatchResult apply_round_result(const MatchState& match) {
  const RoundState& round = match.round;
  if (round.phase != RoundPhase::Complete || !round.winning_team.has_value()) {
    return MatchResult::failure("applyRoundResult called before the round finished.");
  }
  const Team team = *round.winning_team;
  const bool kot = round.kot.value_or(false);
  const bool g_kot = round.g_kot.value_or(false);
  // g_kot outranks kot: with both set the team gets 3 points, with only kot 2, otherwise 1.
  const std::uint8_t points = g_kot ? 3 : kot ? 2 : 1;

  // Works on a copy, so the caller's state is unchanged whether this succeeds or not.
  MatchState next = match;
  // Match points are 8-bit and wrap, like every counter of the state.
  std::uint8_t& wins = at(next.round_wins, team);
  wins = static_cast<std::uint8_t>(wins + points);

  std::vector<GameEvent> events;
  events.push_back(event::RoundWon{team, kot, g_kot, round.tricks_won});

  // Reaching kWinningPoints ends the match here, with no next round and no RoundStarted event.
  if (wins >= kWinningPoints) {
    next.status = MatchStatus::Complete;
    next.winner = team;
    events.push_back(event::MatchWon{team});
    return MatchResult::success(std::move(next), std::move(events));
  }

  Seat next_dealer;
  if (kot) {
    // The hakem's partner becomes the next hakem.
    next_dealer = counter_clockwise_of(round.hakem_seat);
  } else if (team == team_of(round.hakem_seat)) {
    // The hakem's team won: the same seat is hakem again.
    next_dealer = match.dealer_seat;
  } else {
    // The hakem's team lost: the hakem passes on in turn order.
    next_dealer = counter_clockwise_of(match.dealer_seat);
  }

  std::vector<Card> deck = collect_cards_for_next_deck(round);
  // Only kot or g_kot rounds are reshuffled; otherwise the gathered order becomes the next deck
  // unchanged.
  if (kot || g_kot) deck = deck::shuffled(deck);

  next.dealer_seat = next_dealer;
  next.round_number = match.round_number + 1;
  next.round = begin_round(next_dealer, next.round_number, std::move(deck));
  events.push_back(round_started(next.round));
  return MatchResult::success(std::move(next), std::move(events));
}

std::vector<Card> collect_cards_for_next_deck(const RoundState& round) {
  std::vector<Card> cards;
  cards.reserve(deck::kDeckSize);
  // Played cards come first, trick by trick in history order and each trick in play order, before
  // the cards still held in hands.
  for (const CompletedTrick& trick : round.trick_history) {
    for (const TrickPlay& play : trick.plays) cards.push_back(play.card);
  }
  // Hands in deal order: the hakem's first, the dealer's last. A dealer seat
  // above 3 is a broken state and faults here, before anything is gathered.
  const Seat dealer = round.dealer_seat;
  at(round.hands, dealer);
  for (const Seat seat : round::deal_order(dealer)) {
    const std::vector<Card>& hand = at(round.hands, seat);
    cards.insert(cards.end(), hand.begin(), hand.end());
  }
  return cards;
}

}  // namespace zolv::match_engine
