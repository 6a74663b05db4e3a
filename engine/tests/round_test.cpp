/*
 * Tests the round module's transitions and queries: cutting, declaring, deferring and revealing
 * trump, playing cards, legal moves and the trick leader. Each test builds a RoundState, either
 * through match_engine::begin_round and earlier actions or by writing fields directly. It then
 * applies one action and checks the returned ActionResult: its ok flag, its error text, the new
 * round and its events. The actions must follow the phases in order: cut, then AwaitingTrump, then
 * Playing (directly or through AwaitingDeferredReveal), then Complete. Rejections are compared by
 * exact message, and the order of the checks is part of what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "deck.h"
#include "fault.h"
#include "json.h"
#include "match_engine.h"
#include "rng.h"
#include "round.h"
#include "types.h"

namespace zolv {
namespace {

constexpr Card card(Suit suit, std::uint8_t rank) { return Card{suit, rank}; }

// Builds consecutive ranks of one suit, with both ends included.
std::vector<Card> run(Suit suit, std::uint8_t from, std::uint8_t to) {
  std::vector<Card> cards;
  for (unsigned rank = from; rank <= to; ++rank) cards.push_back(card(suit, static_cast<std::uint8_t>(rank)));
  return cards;
}

std::vector<Card> concat(std::vector<Card> a, const std::vector<Card>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Starts a round with the given dealer; the deck defaults to the fresh order.
RoundState fresh_round(Seat dealer, std::vector<Card> deck = deck::fresh_deck()) {
  return match_engine::begin_round(dealer, 1, std::move(deck));
}

// Unwraps a successful result; a failure fails the test with its message.
RoundState ok(const ActionResult& result) {
  EXPECT_TRUE(result.ok) << result.error;
  return result.round;
}

std::string error_of(const ActionResult& result) {
  EXPECT_FALSE(result.ok);
  return result.error;
}

// Falls back to a default-constructed event when the result holds none, or holds another kind, so
// the comparison that follows fails instead of crashing.
template <class E>
E only_event(const ActionResult& result) {
  EXPECT_EQ(result.events.size(), 1u);
  const E* event = result.events.empty() ? nullptr : std::get_if<E>(&result.events.front());
  EXPECT_NE(event, nullptr);
  return event != nullptr ? *event : E{};
}

// ---------------------------------------------------------------------------
// Cutting and dealing

TEST(RoundCut, DealsFivePerSeatInDealOrder) {
  // Expected hands after cutting a fresh deck on dealer 0's round, whose hakem is seat 3. The
  // fresh deck holds spades 2 to ace first, hearts next and clubs last, 13 cards each.
  struct Case {
    std::uint32_t cut;
    std::vector<Card> seat3, seat2, seat1, seat0;
  };
  // Cut 50 brings the last two cards, C13 and C14, to the top, so seat 3 opens with them. Cut 0
  // and cut 52 both leave the order as it was. Dealing gives five consecutive cards per seat, seat
  // 3 first and then counter-clockwise to seat 0.
  const std::vector<Case> cases = {
      {0, run(Suit::S, 2, 6), run(Suit::S, 7, 11), concat(run(Suit::S, 12, 14), run(Suit::H, 2, 3)),
       run(Suit::H, 4, 8)},
      {50, concat(run(Suit::C, 13, 14), run(Suit::S, 2, 4)), run(Suit::S, 5, 9),
       run(Suit::S, 10, 14), run(Suit::H, 2, 6)},
      {52, run(Suit::S, 2, 6), run(Suit::S, 7, 11), concat(run(Suit::S, 12, 14), run(Suit::H, 2, 3)),
       run(Suit::H, 4, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    const RoundState before = fresh_round(0);
    ActionResult result = round::cut_deck(before, 3, c.cut);
    RoundState after = ok(result);
    EXPECT_EQ(after.hands[3], c.seat3);
    EXPECT_EQ(after.hands[2], c.seat2);
    EXPECT_EQ(after.hands[1], c.seat1);
    EXPECT_EQ(after.hands[0], c.seat0);
    // Twenty cards dealt from 52 leave 32 for the second deal.
    EXPECT_EQ(after.remaining_deck.size(), 32u);
    EXPECT_EQ(after.phase, RoundPhase::AwaitingTrump);
    // Cutting changes neither the turn nor the trick.
    EXPECT_EQ(after.turn_seat, before.turn_seat);
    EXPECT_EQ(after.current_trick, before.current_trick);
    EXPECT_EQ(only_event<event::DeckCut>(result), (event::DeckCut{3, c.cut}));
    // Cut 0 and the full length leave the order alone: the 21st card is next.
    if (c.cut != 50) {
      EXPECT_EQ(after.remaining_deck.front(), card(Suit::H, 9));
    }
  }
}

TEST(RoundCut, ReplacesWhateverTheHandsHeld) {
  RoundState before = fresh_round(1);
  before.hands[2] = {card(Suit::D, 9)};
  // Cut 7 on dealer 1's round: hakem seat 0 comes first in the deal.
  RoundState after = ok(round::cut_deck(before, before.hakem_seat, 7));
  // Every seat ends with exactly five cards, so the planted D9 was overwritten rather than added
  // to.
  for (const auto& hand : after.hands) EXPECT_EQ(hand.size(), 5u);
  EXPECT_EQ(after.hands[0].front(), card(Suit::S, 9));  // hakem of dealer 1 is seat 0; the 8th card is on top
}

TEST(RoundCut, ShortDeckGivesWhatRemains) {
  // Twelve cards dealt five per seat in the order 3, 2, 1, 0 give 5, 5, 2 and none; a short deck
  // is not an error.
  RoundState before = fresh_round(0, run(Suit::S, 2, 13));  // 12 cards
  RoundState after = ok(round::cut_deck(before, 3, 0));
  EXPECT_EQ(after.hands[3].size(), 5u);
  EXPECT_EQ(after.hands[2].size(), 5u);
  EXPECT_EQ(after.hands[1].size(), 2u);
  EXPECT_TRUE(after.hands[0].empty());
  EXPECT_TRUE(after.remaining_deck.empty());
}

TEST(RoundCut, RejectionsInOrder) {
  const RoundState fresh = fresh_round(0);
  RoundState cut = ok(round::cut_deck(fresh, 3, 0));
  struct Case {
    const RoundState* round;
    Seat seat;
    std::uint32_t cut;
    const char* message;
  };
  // Each case breaks one rule more than the next one does, so the message shows which check comes
  // first: phase before hakem, hakem before cut point. Seat 7, off the table, is simply not the
  // hakem, and 53 is the first cut past the valid range of 0 to 52.
  for (const Case& c : std::vector<Case>{
           {&cut, 2, 99, "The deck cannot be cut right now."},
           {&fresh, 2, 99, "Only the hakem may cut the deck."},
           {&fresh, 7, 0, "Only the hakem may cut the deck."},
           {&fresh, 3, 53, "Invalid cut point."},
       }) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(error_of(round::cut_deck(*c.round, c.seat, c.cut)), c.message);
  }
  // A failure serialises to just its ok flag and its error text.
  EXPECT_EQ(json::to_direct(round::cut_deck(fresh, 3, 53)), R"({"ok":false,"error":"Invalid cut point."})");
}

// ---------------------------------------------------------------------------
// Trump

TEST(RoundTrump, DeclareDealsEightMoreAndOpensPlay) {
  // Dealer 2's hakem is seat 1, the seat before the dealer, who declares right after cutting at 0.
  const RoundState cut = ok(round::cut_deck(fresh_round(2), 1, 0));
  ActionResult result = round::declare_trump(cut, 1, Suit::D);
  RoundState after = ok(result);
  std::size_t next = 0;
  // Each seat in deal order keeps its five cut cards and then gets the next eight consecutive
  // cards of the remaining deck, so the offset into that deck grows by eight per seat.
  for (Seat seat : round::deal_order(2)) {
    ASSERT_EQ(after.hands[seat].size(), 13u);
    EXPECT_TRUE(std::equal(cut.hands[seat].begin(), cut.hands[seat].end(), after.hands[seat].begin()));
    EXPECT_TRUE(std::equal(after.hands[seat].begin() + 5, after.hands[seat].end(),
                           cut.remaining_deck.begin() + static_cast<std::ptrdiff_t>(next)));
    next += 8;
  }
  EXPECT_TRUE(after.remaining_deck.empty());
  EXPECT_EQ(after.trump_suit, Suit::D);
  EXPECT_EQ(after.phase, RoundPhase::Playing);
  // Play opens with the hakem leading an empty trick.
  EXPECT_EQ(after.turn_seat, 1);
  EXPECT_EQ(after.current_trick, (CurrentTrick{1, {}}));
  EXPECT_EQ(only_event<event::TrumpDeclared>(result), (event::TrumpDeclared{1, Suit::D}));
}

TEST(RoundTrump, DeferDealsAndWaitsForTheReveal) {
  const RoundState cut = ok(round::cut_deck(fresh_round(0), 3, 0));
  // Only the 11th and 13th card may be chosen. Both deal all 32 remaining cards, leave trump unset
  // and keep the turn where it was until the reveal.
  for (std::uint8_t position : {11, 13}) {
    SCOPED_TRACE(static_cast<int>(position));
    ActionResult result = round::defer_trump(cut, 3, position);
    RoundState after = ok(result);
    for (const auto& hand : after.hands) EXPECT_EQ(hand.size(), 13u);
    EXPECT_TRUE(after.remaining_deck.empty());
    EXPECT_EQ(after.trump_suit, std::nullopt);
    EXPECT_EQ(after.deferred_trump_position, position);
    EXPECT_EQ(after.phase, RoundPhase::AwaitingDeferredReveal);
    EXPECT_EQ(after.turn_seat, cut.turn_seat);
    EXPECT_EQ(only_event<event::TrumpDeferred>(result), (event::TrumpDeferred{3, position}));
  }
}

TEST(RoundTrump, RejectionsInOrder) {
  const RoundState fresh = fresh_round(0);
  const RoundState cut = ok(round::cut_deck(fresh, 3, 0));
  EXPECT_EQ(error_of(round::declare_trump(fresh, 3, Suit::S)), "Trump cannot be declared right now.");
  EXPECT_EQ(error_of(round::declare_trump(cut, 2, Suit::S)), "Only the hakem may declare trump.");
  EXPECT_EQ(error_of(round::defer_trump(fresh, 0, 12)), "Trump cannot be declared right now.");
  EXPECT_EQ(error_of(round::defer_trump(cut, 0, 12)), "Only the hakem may declare trump.");
  // Declare and defer share their phase and hakem messages. The position is checked last, which is
  // why seat 0 with position 12 reports the hakem error. Positions between, below and beyond 11
  // and 13 are all refused.
  for (std::uint8_t position : {0, 1, 10, 12, 14, 255}) {
    EXPECT_EQ(error_of(round::defer_trump(cut, 3, position)),
              "Deferred trump position must be the 11th or 13th card.");
  }
  // After declaring, the phase is Playing, so a second declaration is refused.
  const RoundState declared = ok(round::declare_trump(cut, 3, Suit::H));
  EXPECT_EQ(error_of(round::declare_trump(declared, 3, Suit::H)), "Trump cannot be declared right now.");
}

TEST(RoundTrump, RevealTurnsTheHakemsDeferredCard) {
  // Put the 2 of clubs where it becomes the hakem's last card of the second deal.
  std::vector<Card> deck = deck::fresh_deck();
  // Index 39 holds the 2 of clubs. At index 27 it becomes the eighth card of the second deal,
  // which starts at index 20 with seat 3, so it lands as the hakem's 13th card. The 11th card is
  // index 25, the ace of hearts, which the swap leaves in place.
  std::swap(deck[27], deck[39]);
  const RoundState cut = ok(round::cut_deck(fresh_round(0, deck), 3, 0));
  struct Case {
    std::uint8_t position;
    Card revealed;
  };
  for (const Case& c : {Case{13, card(Suit::C, 2)}, Case{11, card(Suit::H, 14)}}) {
    SCOPED_TRACE(static_cast<int>(c.position));
    // Each pass defers from the same cut state, so the two positions do not interfere.
    ActionResult deferred = round::defer_trump(cut, 3, c.position);
    EXPECT_EQ(json::to_direct(deferred.events),
              R"([{"type":"trump_deferred","hakemSeat":3,"position":)" + std::to_string(c.position) + "}]");
    const RoundState waiting = ok(deferred);
    ActionResult revealed = round::reveal_deferred_trump(waiting);
    // The reveal sets trump to the suit of the hakem's card at the 1-based position, clears the
    // position and gives the lead to the hakem.
    RoundState after = ok(revealed);
    EXPECT_EQ(only_event<event::TrumpRevealed>(revealed),
              (event::TrumpRevealed{3, c.revealed.suit, c.revealed, c.position}));
    EXPECT_EQ(after.trump_suit, c.revealed.suit);
    EXPECT_EQ(after.deferred_trump_position, std::nullopt);
    EXPECT_EQ(after.phase, RoundPhase::Playing);
    EXPECT_EQ(after.turn_seat, 3);
    EXPECT_EQ(after.current_trick, (CurrentTrick{3, {}}));
    EXPECT_EQ(after.hands, waiting.hands);  // the revealed card stays in the hand
    EXPECT_EQ(after.hands[3][c.position - 1u], c.revealed);
  }
}

TEST(RoundTrump, RevealRejectionsAndBrokenStates) {
  const RoundState cut = ok(round::cut_deck(fresh_round(0), 3, 0));
  // Outside AwaitingDeferredReveal, reveal answers with an ordinary error, including right after a
  // successful reveal.
  EXPECT_EQ(error_of(round::reveal_deferred_trump(cut)), "There is no deferred trump to reveal right now.");
  RoundState waiting = ok(round::defer_trump(cut, 3, 13));
  EXPECT_EQ(error_of(round::reveal_deferred_trump(ok(round::reveal_deferred_trump(waiting)))),
            "There is no deferred trump to reveal right now.");

  // States that the actions cannot produce throw EngineFault instead of returning an error. The
  // cases are a missing position, a hakem hand too short for position 13, and a hakem seat outside
  // 0 to 3.
  RoundState no_position = waiting;
  no_position.deferred_trump_position.reset();
  try {
    round::reveal_deferred_trump(no_position);
    ADD_FAILURE() << "no fault";
  } catch (const EngineFault& fault) {
    EXPECT_STREQ(fault.what(), "AwaitingDeferredReveal always carries a position");
  }
  RoundState short_hand = waiting;
  short_hand.hands[3].resize(12);
  EXPECT_THROW(round::reveal_deferred_trump(short_hand), EngineFault);
  RoundState bad_hakem = waiting;
  bad_hakem.hakem_seat = 4;
  EXPECT_THROW(round::reveal_deferred_trump(bad_hakem), EngineFault);
}

// ---------------------------------------------------------------------------
// Legal moves and the trick leader

TEST(RoundQuestions, LegalMoves) {
  // With no lead suit, or with a lead suit the hand lacks, every card is legal. Otherwise only the
  // cards of the lead suit are legal, kept in hand order.
  const std::vector<Card> hand = {card(Suit::S, 3), card(Suit::H, 9), card(Suit::C, 2), card(Suit::H, 4)};
  struct Case {
    std::optional<Suit> lead;
    std::vector<Card> legal;
  };
  for (const Case& c : std::vector<Case>{
           {std::nullopt, hand},
           {Suit::H, {card(Suit::H, 9), card(Suit::H, 4)}},
           {Suit::S, {card(Suit::S, 3)}},
           {Suit::D, hand},
       }) {
    EXPECT_EQ(round::legal_moves(hand, c.lead), c.legal);
  }
  EXPECT_TRUE(round::legal_moves({}, Suit::S).empty());
}

TEST(RoundQuestions, TrickLeader) {
  // Builds a trick led by seat 2 with turns passing counter-clockwise, so the cards fall to seats
  // 2, 1, 0 and 3.
  auto trick = [](std::vector<Card> cards) {
    CurrentTrick t{2, {}};
    Seat seat = 2;
    for (const Card& c : cards) {
      t.plays.push_back(TrickPlay{seat, c});
      seat = counter_clockwise_of(seat);
    }
    return t;
  };
  const auto spades_trick = trick({card(Suit::S, 9), card(Suit::S, 13), card(Suit::H, 2), card(Suit::S, 14)});
  struct Case {
    CurrentTrick trick;
    std::optional<Suit> trump;
    std::optional<TrickPlay> leader;
  };
  // A trump beats any card of the lead suit, and between two trumps the higher one wins. With no
  // trump in the trick, the highest lead-suit card wins and off-suit aces count for nothing. Equal
  // cards leave the earlier play ahead, a single card leads alone, and an empty trick has no
  // leader.
  for (const Case& c : std::vector<Case>{
           {spades_trick, Suit::H, TrickPlay{0, card(Suit::H, 2)}},
           {spades_trick, Suit::D, TrickPlay{3, card(Suit::S, 14)}},
           {spades_trick, std::nullopt, TrickPlay{3, card(Suit::S, 14)}},
           {trick({card(Suit::D, 5), card(Suit::C, 14), card(Suit::H, 14), card(Suit::S, 14)}), Suit::D,
            TrickPlay{2, card(Suit::D, 5)}},
           {trick({card(Suit::D, 5), card(Suit::C, 14), card(Suit::H, 14), card(Suit::S, 14)}), std::nullopt,
            TrickPlay{2, card(Suit::D, 5)}},
           {trick({card(Suit::D, 5), card(Suit::C, 3), card(Suit::C, 9), card(Suit::D, 2)}), Suit::C,
            TrickPlay{0, card(Suit::C, 9)}},
           {trick({card(Suit::D, 5), card(Suit::D, 5)}), std::nullopt, TrickPlay{2, card(Suit::D, 5)}},
           {trick({card(Suit::H, 3)}), Suit::S, TrickPlay{2, card(Suit::H, 3)}},
           {trick({}), Suit::S, std::nullopt},
       }) {
    EXPECT_EQ(round::current_trick_leader(c.trick, c.trump), c.leader);
  }
}

// ---------------------------------------------------------------------------
// Playing cards

// Dealer 0 (hakem 3), trump S, seat 3 to lead; each hand as given.
RoundState playing_round(std::array<std::vector<Card>, kSeats> hands, Seat hakem = 3) {
  // The dealer is the seat after the hakem, wrapping 3 to 0, so begin_round derives the hakem
  // asked for. The deck is then emptied and the hands, trump, phase and trick are written in
  // directly.
  RoundState round = fresh_round(static_cast<Seat>((hakem + 1) & 3));
  round.remaining_deck.clear();
  round.hands = std::move(hands);
  round.trump_suit = Suit::S;
  round.phase = RoundPhase::Playing;
  round.turn_seat = hakem;
  round.current_trick = CurrentTrick{hakem, {}};
  return round;
}

TEST(RoundPlay, TurnPassesCounterClockwiseAndTrickCompletes) {
  RoundState round = playing_round({{{card(Suit::H, 5), card(Suit::C, 2)},
                                     {card(Suit::H, 14), card(Suit::D, 2)},
                                     {card(Suit::S, 2), card(Suit::D, 3)},
                                     {card(Suit::H, 9), card(Suit::D, 4)}}});
  struct Step {
    Seat seat;
    Card card;
  };
  // Seat 3 leads a heart, and seat 2, holding none, trumps it with the 2 of spades.
  const std::vector<Step> steps = {{3, card(Suit::H, 9)}, {2, card(Suit::S, 2)}, {1, card(Suit::H, 14)},
                                   {0, card(Suit::H, 5)}};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    ActionResult result = round::play_card(round, steps[i].seat, steps[i].card);
    round = ok(result);
    ASSERT_FALSE(result.events.empty());
    EXPECT_EQ(result.events.front(), GameEvent(event::CardPlayed{steps[i].seat, steps[i].card}));
    // The first three cards only pass the turn; the fourth adds the trick's own event after its
    // CardPlayed.
    if (i < 3) {
      EXPECT_EQ(result.events.size(), 1u);
      EXPECT_EQ(round.turn_seat, counter_clockwise_of(steps[i].seat));
      EXPECT_EQ(round.current_trick.plays.size(), i + 1);
    }
  }
  // Seat 2 trumped the heart lead: it wins and leads next.
  EXPECT_EQ(round.trick_history.size(), 1u);
  EXPECT_EQ(round.trick_history[0].lead_seat, 3);
  EXPECT_EQ(round.trick_history[0].winner_seat, 2);
  EXPECT_EQ(round.trick_history[0].plays.size(), 4u);
  // Seat 2 is on team 0, so team 0 is credited with the trick.
  EXPECT_EQ(round.tricks_won, (std::array<std::uint8_t, 2>{1, 0}));
  EXPECT_EQ(round.turn_seat, 2);
  EXPECT_EQ(round.current_trick, (CurrentTrick{2, {}}));
  // Seat 2 is marked void in hearts because it did not follow; seat 0 followed and stays unmarked.
  EXPECT_TRUE(round.void_suits[2].contains(Suit::H));
  EXPECT_TRUE(round.void_suits[0].empty());
  EXPECT_EQ(round.phase, RoundPhase::Playing);
  for (const auto& hand : round.hands) EXPECT_EQ(hand.size(), 1u);
}

TEST(RoundPlay, TrickWonEventFollowsTheFourthCard) {
  RoundState round = playing_round({{{card(Suit::H, 5)}, {card(Suit::H, 14)}, {card(Suit::H, 2)}, {card(Suit::H, 9)}}});
  round = ok(round::play_card(round, 3, card(Suit::H, 9)));
  round = ok(round::play_card(round, 2, card(Suit::H, 2)));
  round = ok(round::play_card(round, 1, card(Suit::H, 14)));
  ActionResult result = round::play_card(round, 0, card(Suit::H, 5));
  // The completing play emits card_played and then trick_won, which names the winner and the seat
  // that led the trick.
  EXPECT_EQ(json::to_direct(result.events),
            R"([{"type":"card_played","seat":0,"card":{"suit":"H","rank":5}},)"
            R"({"type":"trick_won","winnerSeat":1,"leadSeat":3}])");
}

TEST(RoundPlay, RejectionsInOrder) {
  const std::vector<Card> hearts_and_spade = {card(Suit::H, 3), card(Suit::S, 4)};
  // After seat 3 leads the 9 of hearts, seat 2 is to play holding a heart and a spade. The checks
  // run in this order: phase, turn (seat 6, off the table, also fails it), card in hand, then
  // following suit, whose message names the lead suit.
  RoundState round = playing_round({{{card(Suit::C, 5)}, {card(Suit::C, 6)}, hearts_and_spade, {card(Suit::H, 9)}}});
  round = ok(round::play_card(round, 3, card(Suit::H, 9)));
  EXPECT_EQ(error_of(round::play_card(fresh_round(0), 3, card(Suit::S, 2))), "No card can be played right now.");
  EXPECT_EQ(error_of(round::play_card(round, 1, card(Suit::D, 7))), "It is not your turn.");
  EXPECT_EQ(error_of(round::play_card(round, 6, card(Suit::S, 4))), "It is not your turn.");
  EXPECT_EQ(error_of(round::play_card(round, 2, card(Suit::D, 7))), "That card is not in your hand.");
  EXPECT_EQ(error_of(round::play_card(round, 2, card(Suit::S, 4))), "You must follow suit (H).");
  EXPECT_EQ(json::to_direct(round::play_card(round, 2, card(Suit::S, 4))),
            R"({"ok":false,"error":"You must follow suit (H)."})");
  ok(round::play_card(round, 2, card(Suit::H, 3)));
}

TEST(RoundPlay, FollowingWithoutTheLeadSuitMarksAVoid) {
  RoundState round = playing_round({{{card(Suit::C, 5)}, {card(Suit::C, 6)}, {card(Suit::D, 3), card(Suit::S, 4)},
                                     {card(Suit::H, 9)}}});
  round = ok(round::play_card(round, 3, card(Suit::H, 9)));
  // Seat 2 holds no heart, so both of its cards are legal.
  EXPECT_EQ(round::legal_moves(round.hands[2], Suit::H), round.hands[2]);
  RoundState after = ok(round::play_card(round, 2, card(Suit::D, 3)));
  // Only the lead suit is recorded as a void, not the suit actually played.
  EXPECT_TRUE(after.void_suits[2].contains(Suit::H));
  EXPECT_EQ(after.void_suits[2].size(), 1u);
  EXPECT_TRUE(round.void_suits[2].empty());  // the input is untouched
}

TEST(RoundPlay, EveryCopyOfThePlayedCardLeaves) {
  RoundState round = playing_round(
      {{{card(Suit::C, 5)}, {card(Suit::C, 6)}, {card(Suit::C, 7)},
        {card(Suit::H, 9), card(Suit::D, 2), card(Suit::H, 9), card(Suit::S, 3)}}});
  // The hand holds two 9s of hearts; playing one removes both and keeps the other cards in order.
  RoundState after = ok(round::play_card(round, 3, card(Suit::H, 9)));
  EXPECT_EQ(after.hands[3], (std::vector<Card>{card(Suit::D, 2), card(Suit::S, 3)}));
}

// The last card of a trick that seat 2 wins with the ace of hearts (team 0).
struct Ending {
  const char* name;
  Seat hakem;
  std::array<std::uint8_t, 2> tricks_before;
  bool complete;
  std::optional<bool> kot;
  std::optional<bool> g_kot;
};

TEST(RoundPlay, Endings) {
  // Hakem 0 is on team 0, which takes the trick, while hakem 3 is on team 1. Only a 7-0 finish
  // sets kot or gKot, depending on whether the hakem's team won. Starting from five tricks, team 0
  // reaches only six and play goes on.
  for (const Ending& e : std::vector<Ending>{
           {"7-2", 3, {6, 2}, true, std::nullopt, std::nullopt},
           {"7-1", 3, {6, 1}, true, std::nullopt, std::nullopt},
           {"7-0 for the hakem's team is kot", 0, {6, 0}, true, true, std::nullopt},
           {"7-0 against the hakem's team is gKot", 3, {6, 0}, true, std::nullopt, true},
           {"6-0 goes on", 3, {5, 0}, false, std::nullopt, std::nullopt},
       }) {
    SCOPED_TRACE(e.name);
    RoundState round = playing_round({{{card(Suit::H, 2), card(Suit::D, 2)},
                                       {card(Suit::H, 3), card(Suit::D, 3)},
                                       {card(Suit::H, 14), card(Suit::D, 4)},
                                       {card(Suit::H, 4), card(Suit::D, 5)}}},
                                     e.hakem);
    round.tricks_won = e.tricks_before;
    round.turn_seat = 0;  // seat 1 led
    round.current_trick = CurrentTrick{1, {TrickPlay{1, card(Suit::H, 3)}}};
    // The led card leaves seat 1's hand so that it exists only in the trick.
    round.hands[1].erase(round.hands[1].begin());
    // Counter-clockwise after seat 1 come seats 0 and 3, who play the 2 and 4 of hearts; seat 2's
    // ace then wins.
    for (Seat seat : {0, 3}) {
      round = ok(round::play_card(round, seat, round.hands[seat].front()));
    }
    RoundState after = ok(round::play_card(round, 2, card(Suit::H, 14)));
    EXPECT_EQ(after.tricks_won[0], e.tricks_before[0] + 1);
    EXPECT_EQ(after.phase, e.complete ? RoundPhase::Complete : RoundPhase::Playing);
    EXPECT_EQ(after.winning_team, e.complete ? std::optional<Team>(0) : std::nullopt);
    EXPECT_EQ(after.kot, e.kot);
    EXPECT_EQ(after.g_kot, e.g_kot);
    // Even on completion, the winner is set to lead an empty trick.
    EXPECT_EQ(after.turn_seat, 2);
    EXPECT_EQ(after.current_trick, (CurrentTrick{2, {}}));
    if (e.complete) {
      // Play stops at 7 tricks, cards left in hand or not.
      EXPECT_EQ(error_of(round::play_card(after, 2, card(Suit::D, 4))), "No card can be played right now.");
      const std::string text = json::to_direct(after);
      // Unset kot and gKot are left out of the JSON rather than written as false.
      EXPECT_EQ(text.find("\"kot\":false"), std::string::npos);
      EXPECT_EQ(text.find("\"gKot\":false"), std::string::npos);
    }
  }
}

// Random legal play from a fresh deal: the invariants of every state on the way.
TEST(RoundPlay, RandomRoundsKeepTheirInvariants) {
  // A fixed seed makes the 200 rounds repeat exactly.
  rng::seed_for_tests(20240601);
  for (int game = 0; game < 200; ++game) {
    const Seat dealer = static_cast<Seat>(rng::uniform_int(0, 3));
    RoundState round = fresh_round(dealer, deck::shuffled(deck::fresh_deck()));
    // Cut points span the whole valid range of 0 to 52. Trump is then either declared or deferred
    // and revealed.
    round = ok(round::cut_deck(round, round.hakem_seat, static_cast<std::uint32_t>(rng::uniform_int(0, 52))));
    if (rng::uniform_int(0, 1) == 0) {
      round = ok(round::declare_trump(round, round.hakem_seat, kAllSuits[rng::uniform_int(0, 3)]));
    } else {
      round = ok(round::defer_trump(round, round.hakem_seat, rng::uniform_int(0, 1) == 0 ? 11 : 13));
      round = ok(round::reveal_deferred_trump(round));
    }
    std::size_t plays = 0;
    while (round.phase == RoundPhase::Playing) {
      const Seat seat = round.turn_seat;
      const auto legal = round::legal_moves(round.hands[seat], round::lead_suit(round.current_trick));
      // The seat to play always has a card, because one team reaches seven tricks within the 13
      // that the hands allow.
      ASSERT_FALSE(legal.empty());
      // uniform_int includes both bounds, so the top index is the size minus one.
      const Card chosen = legal[rng::uniform_int(0, legal.size() - 1)];
      const RoundState before = round;
      ActionResult result = round::play_card(before, seat, chosen);
      round = ok(result);
      ++plays;
      EXPECT_EQ(round.hands[seat].size() + 1, before.hands[seat].size());
      // Two events mean the play completed a trick. The stored winner must match what
      // current_trick_leader computes for those plays under the round's trump.
      if (result.events.size() == 2) {
        const auto& done = round.trick_history.back();
        CurrentTrick full{done.lead_seat, done.plays};
        EXPECT_EQ(round::current_trick_leader(full, round.trump_suit)->seat, done.winner_seat);
      }
      // The remaining deck is empty once trump is set. So the cards in the current trick, four per
      // finished trick and those still in hands must total 52.
      std::size_t cards = round.current_trick.plays.size() + round.trick_history.size() * 4;
      for (const auto& hand : round.hands) cards += hand.size();
      ASSERT_EQ(cards, 52u);
    }
    ASSERT_EQ(round.phase, RoundPhase::Complete);
    const Team winner = *round.winning_team;
    EXPECT_EQ(round.tricks_won[winner], 7);
    EXPECT_LT(round.tricks_won[winner ^ 1], 7);
    // Play only stops when a trick completes, so every play belongs to a finished trick.
    EXPECT_EQ(plays, round.trick_history.size() * 4);
    const bool seven_nil = round.tricks_won[winner ^ 1] == 0;
    // kot or gKot is set exactly when the losing team took no trick.
    EXPECT_EQ(round.kot.has_value() || round.g_kot.has_value(), seven_nil);
  }
}

}  // namespace
}  // namespace zolv
