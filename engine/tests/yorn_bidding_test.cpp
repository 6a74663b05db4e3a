// Six-player cut and bidding: every edge case as one table of scenarios. Each
// scenario starts from a fresh hand over the ordered deck and runs a list of
// actions, each with the exact events it must produce or the exact message of
// its rejection; a final check looks at the state that the scenario reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "json.h"
#include "yorn/bidding.h"
#include "yorn/deck.h"
#include "yorn/match_engine.h"
#include "yorn/round.h"
#include "yorn/types.h"

namespace zolv::yorn {
namespace {

// The three actions a scenario step can apply, dispatched by apply.
enum class Act { Cut, Bid, Pass };

struct Step {
  Act act;
  Seat seat;
  // Pass steps carry 0 here and apply ignores it.
  std::uint32_t value;  // cut index or bid amount
  // Either the exact JSON of the events (starts with '[') or the rejection message.
  std::string expect;
};

// The event text must match the encoder's key order exactly, since steps compare whole strings.
std::string passed(Seat seat, int bidding_round) {
  return R"({"type":"bid_passed","seat":)" + std::to_string(seat) + R"(,"biddingRound":)" +
         std::to_string(bidding_round) + "}";
}
std::string made(Seat seat, std::uint32_t amount, int bidding_round) {
  return R"({"type":"bid_made","seat":)" + std::to_string(seat) + R"(,"amount":)" + std::to_string(amount) +
         R"(,"biddingRound":)" + std::to_string(bidding_round) + "}";
}
std::string won(Seat seat, std::uint32_t amount) {
  return R"({"type":"bidding_won","seat":)" + std::to_string(seat) + R"(,"amount":)" + std::to_string(amount) + "}";
}
// Comes between the last pass or bid of round 1 and the next event, as the scenarios show.
const std::string kMore = R"({"type":"dealt_more_cards"})";
// Joins events with commas inside brackets: list({a, b}) is "[a,b]", and an empty list gives "[]",
// which still counts as an event list.
std::string list(const std::vector<std::string>& events) {
  std::string out = "[";
  for (std::size_t i = 0; i < events.size(); ++i) out += (i ? "," : "") + events[i];
  return out + "]";
}

// A successful cut produces exactly one deck_cut event with the seat and index.
Step cut(Seat seat, std::uint32_t index) {
  return {Act::Cut, seat, index,
          R"([{"type":"deck_cut","seat":)" + std::to_string(seat) + R"(,"cutIndex":)" + std::to_string(index) + "}]"};
}
// The message does not start with '[', so the test treats it as the rejection text.
Step cut_refused(Seat seat, std::uint32_t index, std::string message) { return {Act::Cut, seat, index, message}; }
Step bid(Seat seat, std::uint32_t amount, std::string events) { return {Act::Bid, seat, amount, std::move(events)}; }
Step pass(Seat seat, std::string events) { return {Act::Pass, seat, 0, std::move(events)}; }

// Passes by the given seats in one bidding round, each giving only its bid_passed.
std::vector<Step> passes(std::vector<Seat> seats, int bidding_round) {
  // Each pass is checked on its own, so none of these seats may be the last of a round, whose pass
  // adds further events.
  std::vector<Step> steps;
  for (Seat s : seats) steps.push_back(pass(s, list({passed(s, bidding_round)})));
  return steps;
}

// One hand played from a fresh deal: the parts are run as one list of steps, then check inspects
// the state reached.
struct Scenario {
  const char* name;
  Seat dealer;
  std::vector<std::vector<Step>> parts;  // concatenated in order
  std::function<void(const RoundState&)> check;
};

// Rotating brings the card at the index to the top: for 17, deck[17] comes first and deck[16]
// last, the deck a cut at 17 should deal from.
std::vector<Card> deck_cut_at(std::size_t index) {
  std::vector<Card> deck = deck::fresh_deck();
  std::rotate(deck.begin(), deck.begin() + static_cast<std::ptrdiff_t>(index), deck.end());
  return deck;
}

void expect_hand_sizes(const RoundState& round, std::size_t size) {
  for (const auto& hand : round.hands) EXPECT_EQ(hand.size(), size);
}

// The bidder leads the first trick with no kavro, no pending kavro and no outcome yet.
void expect_playing_led_by(const RoundState& round, Seat bidder) {
  EXPECT_EQ(round.phase, RoundPhase::Playing);
  EXPECT_EQ(round.bidder_seat, bidder);
  EXPECT_EQ(round.turn_seat, bidder);
  EXPECT_EQ(round.current_trick.lead_seat, bidder);
  EXPECT_TRUE(round.current_trick.plays.empty());
  EXPECT_FALSE(round.kavro_suit.has_value());
  EXPECT_FALSE(round.pending_kavro_seat.has_value());
  EXPECT_FALSE(round.outcome.has_value());
}

// Rejections are compared word for word, so these texts must match the engine's exactly.
const std::string kNotOpen = "Bidding is not open right now.";
const std::string kNotYourTurn = "It is not your turn to bid.";

// Dealer 2 bids in the order 3, 4, 5, 0, 1 in rounds 1 and 2, then 2 alone.
std::vector<Scenario> scenarios() {
  return {
      {"cut by the dealer's right deals five each",
       2,
       {{cut_refused(4, 0, "Only the player to the dealer's right may cut the deck."),
         bid(3, 6, kNotOpen), pass(3, kNotOpen), cut(3, 0),
         cut_refused(3, 0, "The deck cannot be cut right now.")}},
       [](const RoundState& r) {
         // Dealer 2 deals from seat 3 round to itself in fives: seat 3 gets deck[0..5), seat 4
         // deck[5..10) and seat 2, sixth, deck[25..30); the rest stays in the deck.
         const auto deck = deck::fresh_deck();
         EXPECT_EQ(r.phase, RoundPhase::Bidding);
         EXPECT_EQ(r.hands[3], std::vector<Card>(deck.begin(), deck.begin() + 5));
         EXPECT_EQ(r.hands[4], std::vector<Card>(deck.begin() + 5, deck.begin() + 10));
         EXPECT_EQ(r.hands[2], std::vector<Card>(deck.begin() + 25, deck.begin() + 30));
         EXPECT_EQ(r.remaining_deck, std::vector<Card>(deck.begin() + 30, deck.end()));
         EXPECT_EQ(r.bidding_round, 1);
         EXPECT_EQ(r.bid_minimum, 6u);
         EXPECT_EQ(r.bid_turn_seat, 3);
         EXPECT_EQ(r.bid_order, (std::vector<Seat>{3, 4, 5, 0, 1}));
       }},
      {"a cut moves the cards from the cut point to the top",
       2,
       {{cut(3, 17)}},
       [](const RoundState& r) {
         const auto deck = deck_cut_at(17);
         EXPECT_EQ(r.hands[3], std::vector<Card>(deck.begin(), deck.begin() + 5));
         EXPECT_EQ(r.hands[2], std::vector<Card>(deck.begin() + 25, deck.begin() + 30));
         EXPECT_EQ(r.remaining_deck, std::vector<Card>(deck.begin() + 30, deck.end()));
       }},
      {"a cut of the whole deck is accepted, one more is not",
       0,
       {{cut_refused(1, 49, "Invalid cut point."), cut(1, 48)}},
       [](const RoundState& r) {
         // Seat 1, right of dealer 0, is refused a cut at 49 and may cut at 48.
         const auto deck = deck::fresh_deck();
         EXPECT_EQ(r.hands[1], std::vector<Card>(deck.begin(), deck.begin() + 5));
         EXPECT_EQ(r.hands[0], std::vector<Card>(deck.begin() + 25, deck.begin() + 30));
       }},
      {"round 1 minimum 6, then one above the standing bid",
       2,
       {{cut(3, 0), bid(3, 5, "Bid must be at least 6."), bid(3, 4, "Bid must be at least 6."),
         bid(3, 9, "A bid cannot exceed 8 tricks."), bid(4, 6, kNotYourTurn), pass(4, kNotYourTurn),
         bid(3, 6, list({made(3, 6, 1)})), bid(4, 6, "Bid must be at least 7."),
         bid(4, 9, "A bid cannot exceed 8 tricks."), bid(4, 7, list({made(4, 7, 1)}))}},
       [](const RoundState& r) {
         // After two bids the step is 2 and the turn is seat 5; each bid must exceed the standing
         // one by at least one and never exceed 8.
         EXPECT_EQ(r.highest_bid, (Bid{4, 7}));
         EXPECT_EQ(r.bid_step, 2u);
         EXPECT_EQ(r.bid_turn_seat, 5);
         EXPECT_EQ(r.bid_minimum, 6u);  // the round's opening minimum is kept
         expect_hand_sizes(r, 5);
       }},
      {"five passes in round 1 deal three more each and open round 2",
       2,
       {{cut(3, 0)}, passes({3, 4, 5, 0}, 1), {pass(1, list({passed(1, 1), kMore}))}},
       [](const RoundState& r) {
         // A second deal of three each gives eight cards per seat.
         expect_hand_sizes(r, 8);
         const auto deck = deck::fresh_deck();
         // The second deal goes round from the dealer's right again, three each.
         EXPECT_EQ(r.hands[3][5], deck[30]);
         // Seat 3 gets deck[30..33) as cards 5 to 7; seat 2, sixth to receive, gets deck[45..48),
         // so its last card is deck[47], and nothing is left.
         EXPECT_EQ(r.hands[2][7], deck[47]);
         EXPECT_TRUE(r.remaining_deck.empty());
         EXPECT_EQ(r.phase, RoundPhase::Bidding);
         EXPECT_EQ(r.bidding_round, 2);
         // Round 2 opens at 7 with a new order and no standing bid.
         EXPECT_EQ(r.bid_minimum, 7u);
         EXPECT_EQ(r.bid_order, (std::vector<Seat>{3, 4, 5, 0, 1}));
         EXPECT_EQ(r.bid_step, 0u);
         EXPECT_EQ(r.bid_turn_seat, 3);
         EXPECT_FALSE(r.highest_bid.has_value());
       }},
      {"round 2 opens at 7 with no bid standing",
       2,
       {{cut(3, 0)}, passes({3, 4, 5, 0}, 1), {pass(1, list({passed(1, 1), kMore}))},
        {bid(3, 6, "Bid must be at least 7."), bid(3, 7, list({made(3, 7, 2)}))}},
       [](const RoundState& r) { EXPECT_EQ(r.highest_bid, (Bid{3, 7})); }},
      {"a bid of 6 stands through round 2 and wins when the dealer passes",
       2,
       {{cut(3, 0), bid(3, 6, list({made(3, 6, 1)}))},
        passes({4, 5, 0}, 1),
        {pass(1, list({passed(1, 1), kMore})), bid(3, 6, "Bid must be at least 7.")},
        passes({3, 4, 5, 0, 1}, 2),
        {bid(2, 5, "Bid must be at least 7."), bid(2, 6, "Bid must be at least 7."),
         pass(3, kNotYourTurn), pass(2, list({passed(2, 3), won(3, 6)}))}},
       [](const RoundState& r) {
         // The dealer's pass in round 3 gives the hand to the standing 6 of seat 3, who then
         // leads.
         expect_playing_led_by(r, 3);
         EXPECT_EQ(r.highest_bid, (Bid{3, 6}));
         EXPECT_EQ(r.bidding_round, 3);
         expect_hand_sizes(r, 8);
       }},
      {"round 2 goes round the same five seats",
       2,
       {{cut(3, 0), bid(3, 6, list({made(3, 6, 1)}))}, passes({4, 5, 0}, 1),
        {pass(1, list({passed(1, 1), kMore}))}, passes({3, 4, 5, 0}, 2)},
       [](const RoundState& r) {
         // After four round-2 passes the turn is at seat 1, the fifth in order, and round 2 is
         // still open.
         EXPECT_EQ(r.bidding_round, 2);
         EXPECT_EQ(r.bid_turn_seat, 1);
       }},
      {"after round 2 the dealer alone bids, above the standing bid",
       2,
       {{cut(3, 0), bid(3, 6, list({made(3, 6, 1)}))}, passes({4, 5, 0}, 1),
        {pass(1, list({passed(1, 1), kMore}))}, passes({3, 4, 5, 0, 1}, 2),
        {bid(2, 7, list({made(2, 7, 3), won(2, 7)})), pass(2, kNotOpen), bid(2, 8, kNotOpen)}},
       [](const RoundState& r) {
         // A bid by the dealer in round 3 wins at once, since nobody else may bid; later actions
         // find bidding closed.
         expect_playing_led_by(r, 2);
         EXPECT_EQ(r.highest_bid, (Bid{2, 7}));
       }},
      {"a player may raise his own standing bid",
       2,
       {{cut(3, 0), bid(3, 6, list({made(3, 6, 1)}))}, passes({4, 5, 0}, 1),
        {pass(1, list({passed(1, 1), kMore})), bid(3, 7, list({made(3, 7, 2)}))}},
       [](const RoundState& r) { EXPECT_EQ(r.highest_bid, (Bid{3, 7})); }},
      {"nobody bids: round 3 minimum 5, the dealer's pass ends the hand",
       3,
       {{cut(4, 0)}, passes({4, 5, 0, 1}, 1), {pass(2, list({passed(2, 1), kMore}))},
        passes({4, 5, 0, 1, 2}, 2),
        {bid(3, 4, "Bid must be at least 5."), bid(4, 5, kNotYourTurn),
         pass(3, list({passed(3, 3), R"({"type":"no_bid","dealerSeat":3})"})),
         pass(3, kNotOpen)}},
       [](const RoundState& r) {
         // With no bid in three rounds, the round 3 minimum drops to 5 and the dealer's pass ends
         // the hand as NoBid with a fixed outcome whose bidderSucceeded is null.
         EXPECT_EQ(r.phase, RoundPhase::NoBid);
         ASSERT_TRUE(r.outcome.has_value());
         EXPECT_EQ(json::to_direct(*r.outcome), R"({"awardedTeam":1,"points":1,"bidderSucceeded":null})");
         EXPECT_FALSE(r.bidder_seat.has_value());
         EXPECT_FALSE(r.highest_bid.has_value());
         expect_hand_sizes(r, 8);
       }},
      {"nobody bids but the dealer, who may bid 5",
       3,
       {{cut(4, 0)}, passes({4, 5, 0, 1}, 1), {pass(2, list({passed(2, 1), kMore}))},
        passes({4, 5, 0, 1, 2}, 2), {bid(3, 5, list({made(3, 5, 3), won(3, 5)}))}},
       [](const RoundState& r) {
         // The dealer alone may bid the round 3 minimum of 5 and wins with it.
         expect_playing_led_by(r, 3);
         EXPECT_EQ(r.highest_bid, (Bid{3, 5}));
       }},
      {"a bid of 8 in round 1 deals the rest and wins at once",
       2,
       {{cut(3, 0), pass(3, list({passed(3, 1)})), bid(4, 8, list({made(4, 8, 1), kMore, won(4, 8)})),
         bid(5, 8, kNotOpen), pass(5, kNotOpen)}},
       [](const RoundState& r) {
         // A bid of 8 in round 1 deals the second three cards before winning; seat 3's pass makes
         // the step 1, and the turn stays with seat 4.
         expect_playing_led_by(r, 4);
         expect_hand_sizes(r, 8);
         EXPECT_TRUE(r.remaining_deck.empty());
         EXPECT_EQ(r.bidding_round, 1);
         EXPECT_EQ(r.bid_step, 1u);
         EXPECT_EQ(r.bid_turn_seat, 4);
         EXPECT_EQ(r.highest_bid, (Bid{4, 8}));
       }},
      {"a bid of 8 in round 2 wins with no further deal",
       2,
       {{cut(3, 0)}, passes({3, 4, 5, 0}, 1), {pass(1, list({passed(1, 1), kMore}))},
        {pass(3, list({passed(3, 2)})), bid(4, 8, list({made(4, 8, 2), won(4, 8)}))}},
       [](const RoundState& r) {
         // In round 2 the deck is already dealt, so a bid of 8 gives no dealt_more_cards event.
         expect_playing_led_by(r, 4);
         expect_hand_sizes(r, 8);
         EXPECT_EQ(r.bidding_round, 2);
       }},
      {"a bid of 8 over a standing 7",
       2,
       {{cut(3, 0), bid(3, 7, list({made(3, 7, 1)})), bid(4, 8, list({made(4, 8, 1), kMore, won(4, 8)}))}},
       [](const RoundState& r) { expect_playing_led_by(r, 4); }},
  };
}

// Maps a step to the round action it names; the return after the switch covers no enumerator and
// only keeps every path returning.
ActionResult apply(const RoundState& round, const Step& step) {
  switch (step.act) {
    case Act::Cut: return round::cut_deck(round, step.seat, step.value);
    case Act::Bid: return round::place_bid(round, step.seat, step.value);
    case Act::Pass: return round::pass_bid(round, step.seat);
  }
  return ActionResult::failure("unreachable");
}

TEST(YornBidding, Scenarios) {
  for (const Scenario& scenario : scenarios()) {
    SCOPED_TRACE(scenario.name);
    // Each scenario starts from a fresh hand for its dealer over the unshuffled deck, independent
    // of the others.
    RoundState round = match_engine::begin_hand(scenario.dealer, 1, deck::fresh_deck());
    // Counts steps across all parts, so a failure names its place in the whole scenario.
    std::size_t index = 0;
    for (const auto& part : scenario.parts) {
      for (const Step& step : part) {
        SCOPED_TRACE("step " + std::to_string(index++) + " seat " + std::to_string(step.seat));
        // The copy proves each action leaves its input round unchanged and returns the new state
        // in the result.
        const RoundState before = round;
        ActionResult result = apply(round, step);
        EXPECT_EQ(round, before);  // the input is never changed
        // A leading '[' marks an expected event list; anything else is an expected rejection,
        // after which the round does not advance.
        if (step.expect.starts_with('[')) {
          ASSERT_TRUE(result.ok) << result.error;
          EXPECT_EQ(json::to_direct(result.events), step.expect);
          round = std::move(result.round);
        } else {
          ASSERT_FALSE(result.ok);
          EXPECT_EQ(result.error, step.expect);
          // A rejection encodes as just ok false and the message, quoted the same way as any JSON
          // string.
          EXPECT_EQ(json::to_direct(result), R"({"ok":false,"error":)" + json::to_direct(step.expect) + "}");
        }
      }
    }
    scenario.check(round);
  }
}

TEST(YornBidding, BidOrderPerRound) {
  // Bidding starts right of the dealer and takes the five other seats; round 3 is the dealer
  // alone, and dealer 5 wraps to start at seat 0.
  EXPECT_EQ(bidding::bid_order_for(2, 1), (std::vector<Seat>{3, 4, 5, 0, 1}));
  EXPECT_EQ(bidding::bid_order_for(2, 2), (std::vector<Seat>{3, 4, 5, 0, 1}));
  EXPECT_EQ(bidding::bid_order_for(2, 3), (std::vector<Seat>{2}));
  EXPECT_EQ(bidding::bid_order_for(5, 1), (std::vector<Seat>{0, 1, 2, 3, 4}));
}

TEST(YornBidding, EleventhTurnIsTheLast) {
  // Every non-dealer passes twice and the dealer once: eleven turns in all.
  RoundState round = match_engine::begin_hand(0, 1, deck::fresh_deck());
  // Seat 1 is to the right of dealer 0, so its cut is accepted.
  round = round::cut_deck(round, 1, 5).round;
  int turns = 0;
  while (round.phase == RoundPhase::Bidding) {
    // Always passing for whoever's turn it is lets the loop run until bidding closes.
    ActionResult result = round::pass_bid(round, round.bid_turn_seat);
    ASSERT_TRUE(result.ok);
    round = std::move(result.round);
    ++turns;
  }
  EXPECT_EQ(turns, 11);
  EXPECT_EQ(round.phase, RoundPhase::NoBid);
}

}  // namespace
}  // namespace zolv::yorn
