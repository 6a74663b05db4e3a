/*
 * Exercises the deck helpers and the match engine directly: the fresh deck's order, shuffling as a
 * permutation, the state `begin_round` starts with, how `create_match_with_deck` checks its deck,
 * and how `apply_round_result` scores, ends a match or starts the next round. The helper
 * `finished` turns a newly created match into a completed round by laying the front of the dealt
 * deck out as finished tricks and dealing the rest into the hands. The scoring cases then rebuild
 * the expected next round with `begin_round` over `collect_cards_for_next_deck`. `card_counts`
 * compares decks as multisets, so no test depends on a shuffled order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "deck.h"
#include "fault.h"
#include "match_engine.h"
#include "sample_states.h"
#include "types.h"

namespace zolv {
namespace {

using match_engine::apply_round_result;
using match_engine::collect_cards_for_next_deck;
using match_engine::create_match;
using match_engine::create_match_with_deck;

// Maps each (suit, rank) pair to how often it occurs. Comparing two such maps checks that both
// lists hold the same cards the same number of times in any order; a deck holding the 2 of spades
// twice maps {S, 2} to 2.
std::map<std::pair<Suit, std::uint8_t>, int> card_counts(const std::vector<Card>& cards) {
  std::map<std::pair<Suit, std::uint8_t>, int> counts;
  for (const Card& card : cards) ++counts[{card.suit, card.rank}];
  return counts;
}

// Suits run S, H, D, C and each runs from rank 2 to 14. Index 12 is therefore the ace of spades,
// 13 opens hearts and 26 opens diamonds.
TEST(Deck, FreshDeckOrder) {
  std::vector<Card> cards = deck::fresh_deck();
  ASSERT_EQ(cards.size(), 52u);
  EXPECT_EQ(cards.front(), (Card{Suit::S, 2}));
  EXPECT_EQ(cards[12], (Card{Suit::S, 14}));
  EXPECT_EQ(cards[13], (Card{Suit::H, 2}));
  EXPECT_EQ(cards[26], (Card{Suit::D, 2}));
  EXPECT_EQ(cards.back(), (Card{Suit::C, 14}));
  for (const auto& [card, count] : card_counts(cards)) EXPECT_EQ(count, 1);
}

TEST(Deck, ShuffledIsAPermutationAndLeavesItsInputAlone) {
  const std::vector<Card> fresh = deck::fresh_deck();
  std::vector<Card> input = fresh;
  input.push_back(Card{Suit::S, 2});  // duplicates are shuffled like any card
  const std::vector<Card> before = input;
  std::vector<Card> out = deck::shuffled(input);
  // Comparing with the earlier copy shows that `shuffled` leaves its argument unchanged; only its
  // return value differs in order.
  EXPECT_EQ(input, before);
  EXPECT_EQ(card_counts(out), card_counts(input));
  EXPECT_TRUE(deck::shuffled({}).empty());
}

TEST(MatchEngine, BeginRound) {
  // With dealer 0 the hakem is seat 3, the seat counter-clockwise of the dealer ((0 + 3) & 3), and
  // the hakem also holds the turn and leads the first trick.
  RoundState round = match_engine::begin_round(0, 9, deck::fresh_deck());
  EXPECT_EQ(round.round_number, 9u);
  EXPECT_EQ(round.dealer_seat, 0);
  EXPECT_EQ(round.hakem_seat, 3);
  EXPECT_EQ(round.turn_seat, 3);
  EXPECT_EQ(round.current_trick.lead_seat, 3);
  EXPECT_TRUE(round.current_trick.plays.empty());
  EXPECT_EQ(round.phase, RoundPhase::AwaitingCut);
  EXPECT_EQ(round.remaining_deck, deck::fresh_deck());
  // The single negated OR fails if any one of the five optional fields is engaged.
  EXPECT_FALSE(round.trump_suit || round.deferred_trump_position || round.winning_team || round.kot || round.g_kot);
  for (const auto& hand : round.hands) EXPECT_TRUE(hand.empty());
  for (const auto& voids : round.void_suits) EXPECT_TRUE(voids.empty());
  EXPECT_EQ(round.tricks_won, (std::array<std::uint8_t, 2>{0, 0}));
  EXPECT_TRUE(round.trick_history.empty());
}

TEST(MatchEngine, CreateMatchWithDeck) {
  auto result = create_match_with_deck(samples::players(), 0, deck::fresh_deck());
  ASSERT_TRUE(result.ok) << result.error;
  const MatchState& match = result.value.match;
  EXPECT_EQ(match.players, samples::players());
  EXPECT_EQ(match.dealer_seat, 0);
  EXPECT_EQ(match.round_wins, (std::array<std::uint8_t, 2>{0, 0}));
  EXPECT_EQ(match.round_number, 1u);
  EXPECT_EQ(match.status, MatchStatus::InProgress);
  EXPECT_FALSE(match.winner.has_value());
  // The round equals `begin_round` over the same deck in the same order, so
  // `create_match_with_deck` keeps the given order. The event fields are round number 1, dealer 0
  // and hakem 3.
  EXPECT_EQ(match.round, match_engine::begin_round(0, 1, deck::fresh_deck()));
  ASSERT_EQ(result.value.events.size(), 1u);
  EXPECT_EQ(std::get<event::RoundStarted>(result.value.events[0]), (event::RoundStarted{1, 0, 3}));
}

// Only the count is checked: 51, 53 and 0 cards are refused with a message naming the count, while
// 52 copies of one card are accepted. Dealer 2 gives hakem 1.
TEST(MatchEngine, CreateMatchWithDeckCountsCardsOnly) {
  std::vector<Card> deck = deck::fresh_deck();
  deck.pop_back();
  auto short_deck = create_match_with_deck(samples::players(), 0, deck);
  EXPECT_FALSE(short_deck.ok);
  EXPECT_EQ(short_deck.error, "createMatchWithDeck expects 52 cards, got 51");
  deck.push_back(Card{Suit::C, 14});
  deck.push_back(Card{Suit::C, 14});
  EXPECT_EQ(create_match_with_deck(samples::players(), 0, deck).error, "createMatchWithDeck expects 52 cards, got 53");
  EXPECT_EQ(create_match_with_deck(samples::players(), 0, {}).error, "createMatchWithDeck expects 52 cards, got 0");
  auto same_card = create_match_with_deck(samples::players(), 2, std::vector<Card>(52, Card{Suit::H, 7}));
  ASSERT_TRUE(same_card.ok);
  EXPECT_EQ(same_card.value.match.round.hakem_seat, 1);
}

TEST(MatchEngine, CreateMatchDrawsDealerAndShuffles) {
  // `create_match` draws the dealer itself, so eight draws are checked rather than one fixed seat,
  // and each must give a seat from 0 to 3 and a full deck of the usual cards.
  for (int i = 0; i < 8; ++i) {
    MatchWithEvents created = create_match(samples::players());
    const MatchState& match = created.match;
    ASSERT_LE(match.dealer_seat, 3);
    EXPECT_EQ(match.round.dealer_seat, match.dealer_seat);
    EXPECT_EQ(match.round.hakem_seat, counter_clockwise_of(match.dealer_seat));
    EXPECT_EQ(card_counts(match.round.remaining_deck), card_counts(deck::fresh_deck()));
    ASSERT_EQ(created.events.size(), 1u);
    EXPECT_EQ(std::get<event::RoundStarted>(created.events[0]),
              (event::RoundStarted{1, match.dealer_seat, match.round.hakem_seat}));
  }
}

// A finished round: the dealt deck split into `tricks` finished tricks (taken by
// the winning team) and the rest left in the hands.
MatchState finished(Seat dealer, std::array<std::uint8_t, 2> wins, Team team, std::array<std::uint8_t, 2> tricks,
                    std::optional<bool> kot, std::optional<bool> g_kot) {
  MatchState match = create_match_with_deck(samples::players(), dealer, samples::mixed_deck()).value.match;
  match.round_wins = wins;
  match.round_number = 4;
  RoundState& round = match.round;
  round.round_number = 4;
  // Total finished tricks, e.g. {2, 7} gives 9 tricks using the first 36 cards of the deck.
  std::size_t played = static_cast<std::size_t>(tricks[0] + tricks[1]);
  std::vector<Card> deck = std::move(round.remaining_deck);
  // Puts the moved-from vector into a known empty state, so the completed round holds no undealt
  // cards.
  round.remaining_deck.clear();
  Seat winner = static_cast<Seat>(team);
  // Each trick is led by the hakem and credited to the seat numbered like the winning team (team 0
  // to seat 0, team 1 to seat 1). Plays go counter-clockwise through (hakem - k) & 3; for hakem 1
  // that is seats 1, 0, 3, 2, taking cards t*4 to t*4+3.
  for (std::size_t t = 0; t < played; ++t) {
    CompletedTrick trick{round.hakem_seat, winner, {}};
    for (std::size_t k = 0; k < 4; ++k) {
      trick.plays.push_back(TrickPlay{static_cast<Seat>((round.hakem_seat - k) & 3u), deck[t * 4 + k]});
    }
    round.trick_history.push_back(trick);
  }
  // Leftover cards go round the seats by index, so seat i % 4 gets card i. After 9 tricks, 16
  // cards remain and each hand gets 4.
  for (std::size_t i = played * 4; i < deck.size(); ++i) round.hands[i % 4].push_back(deck[i]);
  round.phase = RoundPhase::Complete;
  round.trump_suit = Suit::S;
  round.tricks_won = tricks;
  round.winning_team = team;
  round.kot = kot;
  round.g_kot = g_kot;
  return match;
}

// Dealer 2 makes seat 1 (team 1) the hakem. When the hakem's team wins, the dealer stays. When the
// other team wins, the dealer moves to seat 1 and the hakem to seat 0. Kot gives 2 points and
// dealer 0, making seat 3, the hakem's partner, the new hakem. gKot gives 3 points. Seven points
// end the match. Points are eight-bit, so 254 + 3 wraps to 1 and play goes on. Only the cases with
// a true kot or gKot flag expect a reshuffled deck.
TEST(MatchEngine, ScoringAndNextDealerTable) {
  struct Case {
    const char* name;
    Seat dealer;
    std::array<std::uint8_t, 2> wins_before;
    Team team;
    std::array<std::uint8_t, 2> tricks;
    std::optional<bool> kot, g_kot;
    std::array<std::uint8_t, 2> wins_after;
    bool match_over;
    // `next_dealer` is read only when `match_over` is false.
    Seat next_dealer;  // when the match goes on
    bool reshuffled;
  };
  // An empty optional, standing for a flag that was never set.
  const std::optional<bool> none;
  const Case cases[] = {
      {"hakem team wins keeps the hakem", 2, {0, 0}, 1, {3, 7}, none, none, {0, 1}, false, 2, false},
      {"other team wins moves the hakem on", 2, {0, 0}, 0, {7, 4}, none, none, {1, 0}, false, 1, false},
      {"kot gives two and the partner deals as hakem", 2, {0, 0}, 1, {0, 7}, true, none, {0, 2}, false, 0, true},
      {"gKot gives three and moves the hakem on", 2, {0, 0}, 0, {7, 0}, none, true, {3, 0}, false, 1, true},
      {"explicit false flags count as none", 2, {1, 1}, 1, {5, 7}, false, false, {1, 2}, false, 2, false},
      {"kot of a hakem at seat 3", 0, {2, 2}, 1, {0, 7}, true, none, {2, 4}, false, 2, true},
      {"seven ends the match", 2, {6, 5}, 0, {7, 2}, none, none, {7, 5}, true, 0, false},
      {"past seven also ends it", 2, {5, 0}, 0, {7, 0}, none, true, {8, 0}, true, 0, false},
      {"kot to seven", 0, {4, 5}, 1, {0, 7}, true, none, {4, 7}, true, 0, false},
      {"points wrap in eight bits", 2, {254, 0}, 0, {7, 0}, none, true, {1, 0}, false, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MatchState before = finished(c.dealer, c.wins_before, c.team, c.tricks, c.kot, c.g_kot);
    // The copy lets the next lines show that `apply_round_result` returns a new state and leaves
    // its argument as it was.
    const MatchState copy = before;
    auto result = apply_round_result(before);
    EXPECT_EQ(before, copy);  // the input is never changed
    ASSERT_TRUE(result.ok) << result.error;
    const MatchState& after = result.value.match;
    const auto& events = result.value.events;
    EXPECT_EQ(after.round_wins, c.wins_after);
    EXPECT_EQ(after.players, before.players);
    // The first event is always RoundWon; the second is MatchWon when the match ends and
    // RoundStarted otherwise. A missing flag and a false flag both report false.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::get<event::RoundWon>(events[0]),
              (event::RoundWon{c.team, c.kot.value_or(false), c.g_kot.value_or(false), c.tricks}));
    // A finished match keeps its dealer, round number and completed round exactly; only the
    // points, status and winner change.
    if (c.match_over) {
      EXPECT_EQ(after.status, MatchStatus::Complete);
      EXPECT_EQ(after.winner, std::optional<Team>(c.team));
      EXPECT_EQ(after.dealer_seat, before.dealer_seat);
      EXPECT_EQ(after.round_number, before.round_number);
      EXPECT_EQ(after.round, before.round);
      EXPECT_EQ(std::get<event::MatchWon>(events[1]).team, c.team);
      continue;
    }
    EXPECT_EQ(after.status, MatchStatus::InProgress);
    EXPECT_FALSE(after.winner.has_value());
    EXPECT_EQ(after.dealer_seat, c.next_dealer);
    EXPECT_EQ(after.round_number, 5u);
    const Seat next_hakem = counter_clockwise_of(c.next_dealer);
    EXPECT_EQ(std::get<event::RoundStarted>(events[1]), (event::RoundStarted{5, c.next_dealer, next_hakem}));
    // Without a reshuffle, the next deck is the collected cards in collection order. With one,
    // only its cards are checked, and its order is taken from the result so that the `begin_round`
    // comparison still checks every other field.
    std::vector<Card> collected = collect_cards_for_next_deck(before.round);
    std::vector<Card> expected_deck = collected;
    if (c.reshuffled) {
      // Never pin a shuffle: the deck holds the same cards, order unknown.
      expected_deck = after.round.remaining_deck;
      EXPECT_EQ(card_counts(expected_deck), card_counts(collected));
    }
    EXPECT_EQ(after.round, match_engine::begin_round(c.next_dealer, 5, expected_deck));
  }
}

TEST(MatchEngine, ApplyRoundResultRefusesUnfinishedRounds) {
  // Scoring needs the phase to be Complete and a winning team to be set. A mid-round match, a
  // Complete round without a winner, and a winner while still Playing are all refused with ok
  // false.
  MatchState playing = samples::mid_round_match();
  auto result = apply_round_result(playing);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "applyRoundResult called before the round finished.");

  MatchState no_winner = finished(2, {0, 0}, 0, {7, 3}, std::nullopt, std::nullopt);
  no_winner.round.winning_team.reset();
  EXPECT_EQ(apply_round_result(no_winner).error, "applyRoundResult called before the round finished.");

  MatchState winner_while_playing = finished(2, {0, 0}, 0, {7, 3}, std::nullopt, std::nullopt);
  winner_while_playing.round.phase = RoundPhase::Playing;
  EXPECT_FALSE(apply_round_result(winner_while_playing).ok);
}

TEST(MatchEngine, BrokenStatesFault) {
  // Values out of range (team 2, dealer seat 4) throw EngineFault instead of producing an error
  // result.
  MatchState bad_team = finished(2, {0, 0}, 0, {7, 3}, std::nullopt, std::nullopt);
  bad_team.round.winning_team = 2;
  EXPECT_THROW(apply_round_result(bad_team), EngineFault);

  MatchState bad_dealer = finished(2, {0, 0}, 0, {7, 3}, std::nullopt, std::nullopt);
  bad_dealer.round.dealer_seat = 4;
  EXPECT_THROW(collect_cards_for_next_deck(bad_dealer.round), EngineFault);
}

TEST(MatchEngine, CollectAfterNineTricks) {
  // Dealer 2: the hands come from seat 1 (the hakem), 0, 3, then 2.
  MatchState match = finished(2, {0, 0}, 1, {2, 7}, std::nullopt, std::nullopt);
  const RoundState& round = match.round;
  std::vector<Card> cards = collect_cards_for_next_deck(round);
  ASSERT_EQ(cards.size(), 52u);
  std::vector<Card> expected;
  for (const auto& trick : round.trick_history) {
    for (const auto& play : trick.plays) expected.push_back(play.card);
  }
  ASSERT_EQ(expected.size(), 36u);
  // The expected deck is the trick history's plays in order, followed by the hands from the hakem
  // counter-clockwise.
  for (Seat seat : {1, 0, 3, 2}) {
    ASSERT_EQ(round.hands[seat].size(), 4u);
    expected.insert(expected.end(), round.hands[seat].begin(), round.hands[seat].end());
  }
  EXPECT_EQ(cards, expected);
  EXPECT_EQ(card_counts(cards), card_counts(deck::fresh_deck()));
}

TEST(MatchEngine, CollectIgnoresCurrentTrickAndRemainingDeck) {
  // Dealer 0 makes seat 3 the hakem, so hands are gathered from seats 3, 0, 1, 2. The current
  // trick's 4 of hearts and the undealt 9 of spades are left out of the result.
  RoundState round = match_engine::begin_round(0, 1, {Card{Suit::S, 9}});
  round.current_trick.plays.push_back(TrickPlay{3, Card{Suit::H, 4}});
  round.hands[3] = {Card{Suit::C, 2}};
  round.hands[0] = {Card{Suit::D, 5}, Card{Suit::D, 6}};
  EXPECT_EQ(collect_cards_for_next_deck(round), (std::vector<Card>{{Suit::C, 2}, {Suit::D, 5}, {Suit::D, 6}}));
}

}  // namespace
}  // namespace zolv
