/*
 * Checks the yorn match engine. It covers creating a match from a roster, starting a hand,
 * applying a finished hand's result to the lead ledger and gathering cards for the next deck.
 * played_hand builds a finished hand of eight tricks in fresh-deck order, and unbid_hand builds
 * one left in its deal, so apply_hand_result runs without any bidding or play code. Random draws
 * are pinned with rng::seed_for_tests. A copy of rng::generator() then replays them to predict the
 * dealer, the shuffle and the riffle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "fault.h"
#include "rng.h"
#include "yorn/deck.h"
#include "yorn/match_engine.h"
#include "yorn/seats.h"

namespace zolv::yorn {
namespace {

std::array<PlayerInfo, kSeats> roster() {
  std::array<PlayerInfo, kSeats> players{};
  // Every seat but 2 gets true in the second field. The roster is therefore not uniform, and a
  // seat mix-up would show in the players comparisons.
  for (std::uint8_t s = 0; s < kSeats; ++s) players[s] = PlayerInfo{s, s != 2};
  return players;
}

// Wraps around the six seats; for example, seats_after(5, 2) is 1.
Seat seats_after(Seat seat, std::size_t n) { return static_cast<Seat>((seat + n) % kSeats); }

// A hand played to the end: eight tricks of the fresh deck in order, led
// from the dealer's right.
RoundState played_hand(Seat dealer, HandOutcome outcome) {
  RoundState round = match_engine::begin_hand(dealer, 3, {});
  const std::vector<Card> cards = deck::fresh_deck();
  for (std::size_t t = 0; t < 8; ++t) {
    CompletedTrick trick{seats_after(dealer, 1), seats_after(dealer, 2), {}};
    for (std::size_t p = 0; p < kSeats; ++p) {
      // Trick t takes cards 6t to 6t+5 of the fresh deck, so eight tricks use all 48 cards in deck
      // order.
      trick.plays.push_back(TrickPlay{seats_after(dealer, 1 + p), cards[t * kSeats + p]});
    }
    round.trick_history.push_back(trick);
  }
  round.phase = RoundPhase::Complete;
  round.bidder_seat = seats_after(dealer, 1);
  round.outcome = outcome;
  return round;
}

// A hand that ended in the bidding: each seat still holds its eight cards.
RoundState unbid_hand(Seat dealer) {
  RoundState round = match_engine::begin_hand(dealer, 3, {});
  const std::vector<Card> cards = deck::fresh_deck();
  // Card i goes to seat i % 6, so each seat ends with eight cards and none are left undealt.
  for (std::size_t i = 0; i < cards.size(); ++i) round.hands[i % kSeats].push_back(cards[i]);
  round.phase = RoundPhase::NoBid;
  // A NoBid hand awards one point to the dealer's team, and bidder_succeeded is left empty.
  round.outcome = HandOutcome{seats::team_of(dealer), 1, std::nullopt};
  return round;
}

std::vector<Card> sorted_cards(std::vector<Card> cards) {
  // The sort orders cards by suit, then by rank. The riffle test compares the sorted result with
  // fresh_deck to show that no card was lost or repeated.
  std::sort(cards.begin(), cards.end(), [](const Card& a, const Card& b) {
    return std::pair(a.suit, a.rank) < std::pair(b.suit, b.rank);
  });
  return cards;
}

TEST(YornMatchEngine, CreateMatch) {
  std::array<bool, kSeats> dealers_seen{};
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    rng::seed_for_tests(seed);
    // The dealer is drawn first, then the fresh deck is shuffled.
    std::mt19937_64 replay = rng::generator();
    const auto dealer = static_cast<Seat>(std::uniform_int_distribution<std::uint64_t>(0, 5)(replay));
    std::vector<Card> deck = deck::fresh_deck();
    std::shuffle(deck.begin(), deck.end(), replay);

    MatchWithEvents created = match_engine::create_match(roster());
    // Equal generators after create_match show that it made exactly these draws and no more.
    EXPECT_TRUE(replay == rng::generator());
    const MatchState& match = created.match;
    ASSERT_EQ(match.dealer_seat, dealer);
    dealers_seen[dealer] = true;
    EXPECT_EQ(match.players, roster());
    // The leading team is the team of the seat after the dealer; dealer 2 gives (3 & 1) = 1.
    EXPECT_EQ(match.leading_team, (dealer + 1) & 1);
    EXPECT_EQ(match.lead, 0u);
    EXPECT_EQ(match.hand_number, 1u);
    EXPECT_EQ(match.status, MatchStatus::InProgress);
    EXPECT_FALSE(match.winner.has_value());
    // The whole shuffled deck becomes remaining_deck of hand 1. Nothing is dealt until the cut.
    EXPECT_EQ(match.round, match_engine::begin_hand(dealer, 1, deck));
    EXPECT_EQ(match.round.remaining_deck.size(), 48u);
    ASSERT_EQ(created.events.size(), 1u);
    EXPECT_EQ(created.events[0], GameEvent(event::HandStarted{1, dealer}));
  }
  // Across the 60 seeds every dealer seat from 0 to 5 must turn up at least once.
  EXPECT_TRUE(std::all_of(dealers_seen.begin(), dealers_seen.end(), [](bool seen) { return seen; }));
}

TEST(YornMatchEngine, LeadingTeamIsTheTeamWithoutTheDeal) {
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    rng::seed_for_tests(seed);
    const MatchState match = match_engine::create_match(roster()).match;
    if (match.dealer_seat == 0) {
      EXPECT_EQ(match.leading_team, 1);
    } else if (match.dealer_seat == 3) {
      EXPECT_EQ(match.leading_team, 0);
    }
  }
}

TEST(YornMatchEngine, BeginHand) {
  const std::vector<Card> cards = {Card{Suit::D, 4}, Card{Suit::S, 9}};
  // With dealer 3 the bidding runs over the five other seats, starting at seat 4 and leaving out
  // the dealer. Seat 4 also holds the first turn and leads the empty current trick.
  const RoundState round = match_engine::begin_hand(3, 7, cards);
  EXPECT_EQ(round.hand_number, 7u);
  EXPECT_EQ(round.dealer_seat, 3);
  EXPECT_EQ(round.phase, RoundPhase::AwaitingCut);
  EXPECT_EQ(round.bidding_round, 1);
  EXPECT_EQ(round.bid_minimum, 6u);
  EXPECT_FALSE(round.highest_bid.has_value());
  EXPECT_EQ(round.bid_order, (std::vector<Seat>{4, 5, 0, 1, 2}));
  EXPECT_EQ(round.bid_step, 0u);
  EXPECT_EQ(round.bid_turn_seat, 4);
  EXPECT_FALSE(round.bidder_seat || round.kavro_suit || round.pending_kavro_seat || round.outcome);
  for (const auto& hand : round.hands) EXPECT_TRUE(hand.empty());
  EXPECT_EQ(round.remaining_deck, cards);
  EXPECT_EQ(round.turn_seat, 4);
  EXPECT_EQ(round.current_trick, (CurrentTrick{4, {}}));
  EXPECT_TRUE(round.trick_history.empty());
  EXPECT_EQ(round.tricks_won, (std::array<std::uint32_t, 2>{0, 0}));
  for (const SuitSet& voids : round.void_suits) EXPECT_TRUE(voids.empty());
}

// The ledger: a hand's points add to the lead of the team that holds it or
// come off it; more than the lead turns it over to the other side, and only
// then does the deal pass. A lead of 50 ends the match.
TEST(YornMatchEngine, LedgerExamples) {
  struct Case {
    const char* name;
    std::uint32_t lead;
    Team leading;
    Seat dealer;
    HandOutcome outcome;
    std::uint32_t new_lead;
    Team new_leading;
    Seat new_dealer;
    bool ends;
  };
  // Examples traced through the ledger. A lead of 13 for team 0 minus team 1's 10 leaves 3. A lead
  // of 4 minus 6 turns over to team 1 with 2, and the deal moves from seat 5 to seat 0. A lead of
  // 3 minus 3 is 0 and stays with team 0, since the points are not more than the lead.
  for (const Case& c : std::initializer_list<Case>{
           {"team 0 takes over a lead of 0", 0, 1, 0, {0, 6, true}, 6, 0, 1, false},
           {"the leader adds its bid", 6, 0, 2, {0, 7, true}, 13, 0, 2, false},
           {"the other side takes points off", 13, 0, 4, {1, 10, false}, 3, 0, 4, false},
           {"the lead falls to 0 and stays", 3, 0, 1, {1, 3, true}, 0, 0, 1, false},
           {"a double penalty below the lead", 44, 0, 3, {1, 16, false}, 28, 0, 3, false},
           {"the lead changes sides", 4, 0, 5, {1, 6, true}, 2, 1, 0, false},
           {"the no-bid point comes off the lead", 2, 0, 3, {1, 1, std::nullopt}, 1, 0, 3, false},
           {"49 does not end the match", 43, 1, 2, {1, 6, true}, 49, 1, 2, false},
           {"50 ends the match", 45, 1, 2, {1, 5, true}, 50, 1, 2, true},
           {"more than 50 ends it too", 40, 0, 1, {0, 16, false}, 56, 0, 1, true},
           {"a turnover can end it", 0, 0, 4, {1, 50, true}, 50, 1, 4, true},
       }) {
    SCOPED_TRACE(c.name);
    MatchState match;
    match.players = roster();
    match.dealer_seat = c.dealer;
    match.leading_team = c.leading;
    match.lead = c.lead;
    match.hand_number = 3;
    match.round = played_hand(c.dealer, c.outcome);
    const MatchState before = match;

    const MatchResult result = match_engine::apply_hand_result(match);
    // apply_hand_result returns a new state and leaves its argument unchanged.
    EXPECT_EQ(match, before);  // the input is left alone
    ASSERT_TRUE(result.ok) << result.error;
    const MatchState& next = result.match;
    EXPECT_EQ(next.lead, c.new_lead);
    EXPECT_EQ(next.leading_team, c.new_leading);
    EXPECT_EQ(next.dealer_seat, c.new_dealer);
    EXPECT_EQ(next.players, match.players);
    // Two events always come out: HandWon first, then MatchWon when the match ends or HandStarted
    // for the next hand.
    ASSERT_EQ(result.events.size(), 2u);
    EXPECT_EQ(result.events[0], GameEvent(event::HandWon{c.outcome.awarded_team, c.outcome.points,
                                                         c.outcome.bidder_succeeded}));
    if (c.ends) {
      EXPECT_EQ(next.status, MatchStatus::Complete);
      EXPECT_EQ(next.winner, c.new_leading);
      // An ended match keeps the finished round and its hand number; no new hand is begun.
      EXPECT_EQ(next.hand_number, 3u);
      EXPECT_EQ(next.round, match.round);
      EXPECT_EQ(result.events[1], GameEvent(event::MatchWon{c.new_leading}));
    } else {
      EXPECT_EQ(next.status, MatchStatus::InProgress);
      EXPECT_FALSE(next.winner.has_value());
      EXPECT_EQ(next.hand_number, 4u);
      // After a played hand the next deck is the cards in the order played.
      EXPECT_EQ(next.round, match_engine::begin_hand(c.new_dealer, 4, deck::fresh_deck()));
      EXPECT_EQ(result.events[1], GameEvent(event::HandStarted{4, c.new_dealer}));
    }
  }
}

TEST(YornMatchEngine, HandWithoutBidRifflesTheGatheredCardsTwice) {
  MatchState match;
  match.players = roster();
  match.dealer_seat = 3;
  match.leading_team = 0;
  match.lead = 5;
  match.hand_number = 2;
  match.round = unbid_hand(3);

  // Seeding 99 twice makes light_shuffle here draw the same numbers it drew inside
  // apply_hand_result, so the two decks must match.
  rng::seed_for_tests(99);
  const MatchResult result = match_engine::apply_hand_result(match);
  ASSERT_TRUE(result.ok);
  rng::seed_for_tests(99);
  const std::vector<Card> expected = deck::light_shuffle(match_engine::collect_cards_for_next_deck(match.round));
  EXPECT_EQ(result.match.round.remaining_deck, expected);
  EXPECT_EQ(sorted_cards(expected), deck::fresh_deck());
  // Team 0's lead of 5 loses the dealer team's single no-bid point. The deal stays with seat 3.
  EXPECT_EQ(result.match.lead, 4u);  // the dealer's team 1 took a point off team 0's lead
  EXPECT_EQ(result.match.dealer_seat, 3);
  EXPECT_EQ(result.match.round.hand_number, 3u);
}

TEST(YornMatchEngine, HandNotFinished) {
  rng::seed_for_tests(5);
  MatchState match = match_engine::create_match(roster()).match;
  MatchResult result = match_engine::apply_hand_result(match);
  EXPECT_FALSE(result.ok);
  // create_match leaves the first hand awaiting its cut with no outcome, so scoring it is refused
  // with this error.
  EXPECT_EQ(result.error, "applyHandResult called before the hand finished.");
  // Any hand with an outcome counts as finished, whatever its phase.
  match.round.outcome = HandOutcome{1, 6, true};
  match.round.phase = RoundPhase::Playing;
  EXPECT_TRUE(match_engine::apply_hand_result(match).ok);
}

TEST(YornMatchEngine, CollectCardsAfterFiveTricks) {
  // Dealer 4: the held cards follow from seat 5 round to seat 4.
  RoundState round = match_engine::begin_hand(4, 1, {Card{Suit::H, 9}});
  const std::vector<Card> cards = deck::fresh_deck();
  std::vector<Card> expected;
  for (std::size_t t = 0; t < 5; ++t) {
    CompletedTrick trick{0, 0, {}};
    for (std::size_t p = 0; p < kSeats; ++p) {
      trick.plays.push_back(TrickPlay{static_cast<Seat>(p), cards[t * kSeats + p]});
      expected.push_back(cards[t * kSeats + p]);
    }
    round.trick_history.push_back(trick);
  }
  std::size_t next = 30;
  // Held hands are gathered from seat 5, the seat after dealer 4, around to the dealer. Each hand
  // contributes three cards, taken from card 30 onward.
  for (Seat seat : {5, 0, 1, 2, 3, 4}) {
    for (int i = 0; i < 3; ++i) {
      round.hands[seat].push_back(cards[next]);
      expected.push_back(cards[next++]);
    }
  }
  // Neither the current trick nor the undealt cards are gathered.
  round.current_trick.plays.push_back(TrickPlay{1, Card{Suit::S, 3}});
  EXPECT_EQ(match_engine::collect_cards_for_next_deck(round), expected);

  // Dealer seat 7 lies outside the six seats, and gathering raises EngineFault.
  round.dealer_seat = 7;
  EXPECT_THROW(match_engine::collect_cards_for_next_deck(round), EngineFault);
}

}  // namespace
}  // namespace zolv::yorn
