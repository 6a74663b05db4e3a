// Six-player trick play: legal moves, the trick winner, the kavro asked for by
// the first seat that cannot follow and named by the bidder, and the two ways
// a hand ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "export_test_support.h"
#include "fault.h"
#include "json.h"
#include "yorn/round.h"
#include "yorn/types.h"
#include "yorn_ffi.h"
#include "zolv_engine.h"

namespace zolv::yorn {
namespace {

// Parses text such as "10S": the last character is the suit and the rest is the rank. J, Q, K and
// A map to 11 to 14, and any other rank goes through stoi. A suit letter other than S, H or D
// falls through to clubs.
Card c(const char* text) {
  // "10S", "AH", "3C": rank then suit letter.
  std::string t(text);
  const char suit_letter = t.back();
  std::string rank = t.substr(0, t.size() - 1);
  std::uint8_t r = rank == "J" ? 11 : rank == "Q" ? 12 : rank == "K" ? 13 : rank == "A" ? 14
                                                                         : static_cast<std::uint8_t>(std::stoi(rank));
  Suit s = suit_letter == 'S' ? Suit::S : suit_letter == 'H' ? Suit::H : suit_letter == 'D' ? Suit::D : Suit::C;
  return Card{s, r};
}

std::vector<Card> cards(std::initializer_list<const char*> texts) {
  std::vector<Card> out;
  for (const char* t : texts) out.push_back(c(t));
  return out;
}

// A hand in play: the bidder has won with `bid` and leads the first trick.
RoundState playing(Seat bidder, std::uint32_t bid, std::array<std::vector<Card>, kSeats> hands) {
  RoundState r;
  r.dealer_seat = static_cast<Seat>((bidder + 5) % 6);
  r.phase = RoundPhase::Playing;
  r.bidding_round = 1;
  r.highest_bid = Bid{bidder, bid};
  r.bid_order = {0, 1, 2, 3, 4};
  r.bidder_seat = bidder;
  r.hands = std::move(hands);
  r.turn_seat = bidder;
  r.current_trick = CurrentTrick{bidder, {}};
  return r;
}

// Serialises the events to compact JSON so a whole event list can be compared as one string.
std::string events_of(const ActionResult& result) { return json::to_direct(result.events); }

// Records a failure with the engine's error text but still returns the round, so the test
// continues.
RoundState ok(const ActionResult& result) {
  EXPECT_TRUE(result.ok) << result.error;
  return result.round;
}

// With no led suit, the whole hand is legal. Holding the led suit restricts play to those cards,
// kept in hand order. Being void in the led suit makes the whole hand legal again.
TEST(YornRound, LegalMoves) {
  const auto hand = cards({"3S", "AH", "10S", "4C"});
  EXPECT_EQ(round::legal_moves(hand, std::nullopt), hand);
  EXPECT_EQ(round::legal_moves(hand, Suit::S), cards({"3S", "10S"}));
  EXPECT_EQ(round::legal_moves(hand, Suit::D), hand);
  EXPECT_TRUE(round::legal_moves({}, Suit::D).empty());
}

TEST(YornRound, TrickLeader) {
  struct Case {
    const char* name;
    std::vector<TrickPlay> plays;
    std::optional<Suit> kavro;
    std::optional<Seat> winner;
  };
  // 10S is led, AS follows, then 3H, which is off-suit.
  const std::vector<TrickPlay> spade_trick = {{0, c("10S")}, {1, c("AS")}, {2, c("3H")}};
  const std::vector<Case> cases = {
      {"empty trick", {}, Suit::H, std::nullopt},
      {"the lowest kavro beats the led ace", spade_trick, Suit::H, 2},
      {"no kavro: highest of the led suit", spade_trick, std::nullopt, 1},
      {"kavro named but none played", spade_trick, Suit::D, 1},
      {"an off-suit card never wins", {{3, c("5S")}, {4, c("AC")}, {5, c("KD")}}, std::nullopt, 3},
      {"unless it is the kavro", {{3, c("5S")}, {4, c("AC")}, {5, c("3C")}}, Suit::C, 4},
      {"highest of two kavro cards", {{3, c("5S")}, {4, c("4H")}, {5, c("9H")}, {0, c("AS")}}, Suit::H, 5},
      {"an earlier play wins a tie", {{1, c("10S")}, {2, c("10S")}}, std::nullopt, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto leader = round::current_trick_leader(k.plays, k.kavro);
    // Only the empty trick has no leader.
    ASSERT_EQ(leader.has_value(), k.winner.has_value());
    if (leader) {
      EXPECT_EQ(leader->seat, *k.winner);
    }
  }
}

// Seat 2 bid and leads spades; seat 4 holds none, nor does seat 5.
std::array<std::vector<Card>, kSeats> kavro_hands() {
  // The array index is the seat. With spades led, seat 3 can follow, while seats 4 and 5 cannot.
  return {cards({"AS", "3D"}), cards({"4S", "5D"}), cards({"10S", "JS", "QD"}),
          cards({"5S", "6S"}), cards({"3C", "9H"}), cards({"3H", "7D"})};
}

TEST(YornRound, KavroWalkthrough) {
  // Seat 2 has won with a bid of 6, so seat 1 deals.
  RoundState r = playing(2, 6, kavro_hands());

  // The bidder leads with any card; seat 3 can follow, so nobody asks yet.
  r = ok(round::play_card(r, 2, c("10S")));
  EXPECT_FALSE(r.pending_kavro_seat.has_value());
  EXPECT_EQ(r.turn_seat, 3);

  // Seat 3 follows; the next seat, 4, holds no spade: it asks for the kavro.
  ActionResult asked = round::play_card(r, 3, c("5S"));
  ASSERT_TRUE(asked.ok);
  EXPECT_EQ(events_of(asked),
            R"([{"type":"card_played","seat":3,"card":{"suit":"S","rank":5}},{"type":"kavro_asked","seat":4}])");
  r = asked.round;
  EXPECT_EQ(r.pending_kavro_seat, 4);
  EXPECT_EQ(r.turn_seat, 4);

  // Nobody may play now, the asking seat and the bidder included.
  for (Seat s = 0; s < kSeats; ++s) {
    SCOPED_TRACE(s);
    if (r.hands[s].empty()) continue;
    ActionResult refused = round::play_card(r, s, r.hands[s].front());
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "Waiting for kavro to be declared.");
  }
  // Every seat except the bidder, seat 2.
  for (Seat s : {0, 1, 3, 4, 5}) {
    ActionResult refused = round::declare_kavro(r, static_cast<Seat>(s), Suit::H);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "Only the bidder may declare kavro.");
  }

  ActionResult declared = round::declare_kavro(r, 2, Suit::H);
  ASSERT_TRUE(declared.ok);
  EXPECT_EQ(events_of(declared), R"([{"type":"kavro_declared","bidderSeat":2,"suit":"H"}])");
  r = declared.round;
  EXPECT_EQ(r.kavro_suit, Suit::H);
  EXPECT_FALSE(r.pending_kavro_seat.has_value());
  EXPECT_EQ(r.turn_seat, 4);  // the asking seat plays next
  EXPECT_EQ(round::declare_kavro(r, 2, Suit::S).error, "Nobody has asked for kavro yet.");

  // Seat 4 may now play any card; spades join its known voids.
  r = ok(round::play_card(r, 4, c("3C")));
  // The void is recorded only once the off-suit card is played, and only spades are marked, so the
  // set has size 1.
  EXPECT_TRUE(r.void_suits[4].contains(Suit::S));
  EXPECT_EQ(r.void_suits[4].size(), 1u);

  // Seat 5 is void too but the kavro is named: no second ask; it trumps.
  ActionResult ruff = round::play_card(r, 5, c("3H"));
  EXPECT_EQ(events_of(ruff), R"([{"type":"card_played","seat":5,"card":{"suit":"H","rank":3}}])");
  r = ok(ruff);
  EXPECT_TRUE(r.void_suits[5].contains(Suit::S));

  // The ace of spades cannot beat the three of hearts.
  r = ok(round::play_card(r, 0, c("AS")));
  ActionResult last = round::play_card(r, 1, c("4S"));
  EXPECT_EQ(events_of(last),
            R"([{"type":"card_played","seat":1,"card":{"suit":"S","rank":4}},)"
            R"({"type":"trick_won","winnerSeat":5,"leadSeat":2}])");
  r = ok(last);
  ASSERT_EQ(r.trick_history.size(), 1u);
  EXPECT_EQ(r.trick_history[0].winner_seat, 5);
  EXPECT_EQ(r.trick_history[0].lead_seat, 2);
  EXPECT_EQ(r.trick_history[0].plays.size(), 6u);
  // Seat 5 is odd, so the trick goes to team 1; tricks_won is indexed by seat parity.
  EXPECT_EQ(r.tricks_won, (std::array<std::uint32_t, 2>{0, 1}));
  EXPECT_EQ(r.turn_seat, 5);
  EXPECT_EQ(r.current_trick.lead_seat, 5);
  EXPECT_TRUE(r.current_trick.plays.empty());
  EXPECT_EQ(r.phase, RoundPhase::Playing);
  // Seat 0 followed suit, so no void is recorded for it.
  EXPECT_TRUE(r.void_suits[0].empty());
}

TEST(YornRound, PlayRejections) {
  RoundState r = playing(2, 6, kavro_hands());
  RoundState led = ok(round::play_card(r, 2, c("10S")));
  RoundState bidding = r;
  bidding.phase = RoundPhase::Bidding;
  // After 10S and 5S, seat 4 is void in spades and would be asked. Clearing the ask by hand builds
  // a state with no ask pending for that void seat.
  RoundState unasked = ok(round::play_card(led, 3, c("5S")));
  unasked.pending_kavro_seat.reset();  // a void seat to play with no ask pending

  struct Case {
    const char* name;
    RoundState round;
    Seat seat;
    const char* card;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"bidding", bidding, 2, "10S", "No card can be played right now."},
      {"not the turn seat", r, 3, "5S", "It is not your turn."},
      {"card not held", r, 2, "AS", "That card is not in your hand."},
      {"the follower plays spades", led, 3, "5S", nullptr},
      {"an ask is pending", ok(round::play_card(led, 3, c("6S"))), 4, "3C",
       "Waiting for kavro to be declared."},
      {"void without an ask", unasked, 4, "3C", "You must ask for kavro before playing."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const RoundState before = k.round;
    ActionResult result = round::play_card(k.round, k.seat, c(k.card));
    if (k.message == nullptr) {
      EXPECT_TRUE(result.ok);
      continue;
    }
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, k.message);
    // A refusal must leave the input round equal to the copy taken before the call.
    EXPECT_EQ(k.round, before);
  }

  // A follower holding the led suit must play it.
  RoundState follow = playing(3, 6, {cards({"3D"}), cards({"4D"}), cards({"5D"}), cards({"AS", "9D"}),
                                     cards({"KS", "QD"}), cards({"6D"})});
  follow = ok(round::play_card(follow, 3, c("AS")));
  EXPECT_EQ(round::play_card(follow, 4, c("QD")).error, "You must follow suit (S).");
  RoundState hearts = playing(3, 6, {cards({"3D"}), cards({"4D"}), cards({"5D"}), cards({"AH", "9D"}),
                                     cards({"KH", "QD"}), cards({"6D"})});
  hearts = ok(round::play_card(hearts, 3, c("AH")));
  EXPECT_EQ(round::play_card(hearts, 4, c("QD")).error, "You must follow suit (H).");
}

TEST(YornRound, DeclareRejections) {
  RoundState bidding = playing(2, 6, kavro_hands());
  bidding.phase = RoundPhase::Bidding;
  bidding.pending_kavro_seat = 4;
  // With a pending seat set during bidding, the phase message comes first, so the phase is checked
  // before the ask.
  EXPECT_EQ(round::declare_kavro(bidding, 2, Suit::H).error, "Kavro cannot be declared right now.");
  RoundState open = playing(2, 6, kavro_hands());
  EXPECT_EQ(round::declare_kavro(open, 2, Suit::H).error, "Nobody has asked for kavro yet.");
  open.pending_kavro_seat = 4;
  // With no bidder recorded, even seat 2 is refused as not the bidder.
  open.bidder_seat.reset();
  EXPECT_EQ(round::declare_kavro(open, 2, Suit::H).error, "Only the bidder may declare kavro.");
}

// The last play of a trick led by seat 0: seats 0 to 4 have played spades,
// seat 5 plays the sixth card; `winner` holds the ace.
RoundState before_last_play(Seat bidder, std::uint32_t bid, std::array<std::uint32_t, 2> tricks_won, Seat winner) {
  // Seats 0 to 4 play spades of rank 3 + seat, except that the winner plays the ace (14); each
  // keeps one diamond. Seat 5's first card is a spade: the ace if it is the winner, otherwise 9.
  // For example, winner 3 gives 3S 4S 5S AS 7S and then 9S. Hearts are named kavro, but none is
  // played.
  std::array<std::vector<Card>, kSeats> hands{};
  RoundState r = playing(bidder, bid, hands);
  r.tricks_won = tricks_won;
  r.current_trick.lead_seat = 0;
  for (Seat s = 0; s < 5; ++s) {
    r.current_trick.plays.push_back({s, Card{Suit::S, static_cast<std::uint8_t>(s == winner ? 14 : 3 + s)}});
    r.hands[s] = {Card{Suit::D, static_cast<std::uint8_t>(3 + s)}};
  }
  r.hands[5] = {Card{Suit::S, static_cast<std::uint8_t>(winner == 5 ? 14 : 9)}, Card{Suit::D, 9}};
  r.turn_seat = 5;
  r.kavro_suit = Suit::H;
  return r;
}

TEST(YornRound, HandEnds) {
  struct Case {
    const char* name;
    Seat bidder;
    std::uint32_t bid;
    std::array<std::uint32_t, 2> before;
    Seat winner;
    const char* outcome;  // nullptr: play goes on
  };
  const std::vector<Case> cases = {
      {"bid 6 made with the sixth trick", 1, 6, {2, 5}, 3, R"({"awardedTeam":1,"points":6,"bidderSucceeded":true})"},
      {"bid 6 set by the third trick", 1, 6, {2, 5}, 0, R"({"awardedTeam":0,"points":12,"bidderSucceeded":false})"},
      {"bid 8 set by the first trick", 4, 8, {0, 0}, 5, R"({"awardedTeam":1,"points":16,"bidderSucceeded":false})"},
      {"bid 8 made with the eighth trick", 4, 8, {7, 0}, 2, R"({"awardedTeam":0,"points":8,"bidderSucceeded":true})"},
      {"bid 5 set at 4", 0, 5, {3, 3}, 1, R"({"awardedTeam":1,"points":10,"bidderSucceeded":false})"},
      {"bid 7 goes on", 0, 7, {4, 0}, 0, nullptr},
      {"bid 7 goes on for the defenders", 0, 7, {0, 0}, 1, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RoundState r = before_last_play(k.bidder, k.bid, k.before, k.winner);
    const Card sixth = r.hands[5].front();
    ActionResult result = round::play_card(r, 5, sixth);
    ASSERT_TRUE(result.ok) << result.error;
    // A finished trick never asks for the kavro, and no event marks the hand's end.
    std::string expected = "[";
    expected += json::to_direct(GameEvent{event::CardPlayed{5, sixth}});
    expected += R"(,{"type":"trick_won","winnerSeat":)";
    expected += std::to_string(k.winner);
    expected += R"(,"leadSeat":0}])";
    EXPECT_EQ(events_of(result), expected);
    const RoundState& next = result.round;
    EXPECT_FALSE(next.pending_kavro_seat.has_value());
    // Only the winner's team, by seat parity, gains this trick.
    EXPECT_EQ(next.tricks_won[k.winner & 1], k.before[k.winner & 1] + 1);
    EXPECT_EQ(next.turn_seat, k.winner);
    EXPECT_EQ(next.current_trick.lead_seat, k.winner);
    if (k.outcome == nullptr) {
      EXPECT_EQ(next.phase, RoundPhase::Playing);
      EXPECT_FALSE(next.outcome.has_value());
    } else {
      EXPECT_EQ(next.phase, RoundPhase::Complete);
      ASSERT_TRUE(next.outcome.has_value());
      EXPECT_EQ(json::to_direct(*next.outcome), k.outcome);
      // A completed hand refuses any further play.
      EXPECT_EQ(round::play_card(next, k.winner, Card{Suit::D, 3}).error, "No card can be played right now.");
    }
  }
}

TEST(YornRound, SixthPlayNeverAsks) {
  // The trick's winner holds no card of the suit just led: the next trick has
  // no led suit yet, so nobody asks.
  RoundState r = before_last_play(1, 6, {0, 0}, 3);
  r.kavro_suit.reset();
  r = ok(round::play_card(r, 5, r.hands[5].front()));
  EXPECT_FALSE(r.pending_kavro_seat.has_value());
  EXPECT_EQ(r.turn_seat, 3);
}

// Inconsistent states throw EngineFault instead of returning a refusal: a trick completing with no
// bidder recorded, and a turn seat outside 0 to 5.
TEST(YornRound, BrokenStatesAreFaults) {
  RoundState r = before_last_play(1, 6, {0, 0}, 3);
  r.bidder_seat.reset();
  EXPECT_THROW(round::play_card(r, 5, r.hands[5].front()), EngineFault);
  RoundState far = playing(2, 6, kavro_hands());
  far.turn_seat = 7;
  EXPECT_THROW(round::play_card(far, 7, c("3D")), EngineFault);
}

using zolv::test_support::take;

TEST(YornRoundExports, TextInTextOut) {
  // Card keys are accepted in either order, and output always puts suit first. The led suit is a
  // JSON string or the literal null.
  EXPECT_EQ(take(yorn_legal_moves_json(R"([{"suit":"S","rank":3},{"rank":9,"suit":"H"}])", R"("H")")),
            R"([{"suit":"H","rank":9}])");
  EXPECT_EQ(take(yorn_legal_moves_json(R"([{"suit":"S","rank":3}])", "null")), R"([{"suit":"S","rank":3}])");
  EXPECT_EQ(take(yorn_current_trick_leader_json(R"({"leadSeat":2,"plays":[]})", R"("H")")), "null");
  EXPECT_EQ(take(yorn_current_trick_leader_json(
                R"({"leadSeat":0,"plays":[{"seat":0,"card":{"suit":"S","rank":10}},)"
                R"({"seat":1,"card":{"suit":"S","rank":14}},{"seat":2,"card":{"suit":"H","rank":3}}]})",
                R"("H")")),
            R"({"seat":2,"card":{"suit":"H","rank":3}})");

  // The round is in the Playing phase, so the bid and cut exports refuse with phase messages. Seat
  // 3 is refused because the bidder, seat 2, leads.
  const std::string round = json::to_direct(playing(2, 6, kavro_hands()));
  EXPECT_EQ(take(yorn_play_card_json(round.c_str(), 3, R"({"suit":"S","rank":5})")),
            R"({"ok":false,"error":"It is not your turn."})");
  EXPECT_EQ(take(yorn_declare_kavro_json(round.c_str(), 2, R"("D")")),
            R"({"ok":false,"error":"Nobody has asked for kavro yet."})");
  EXPECT_EQ(take(yorn_pass_bid_json(round.c_str(), 2)), R"({"ok":false,"error":"Bidding is not open right now."})");
  EXPECT_EQ(take(yorn_place_bid_json(round.c_str(), 2, 7)),
            R"({"ok":false,"error":"Bidding is not open right now."})");
  EXPECT_EQ(take(yorn_cut_deck_json(round.c_str(), 0, 0)),
            R"({"ok":false,"error":"The deck cannot be cut right now."})");
  // A card with reversed keys is accepted. The ok envelope begins with the round, whose first
  // field is handNumber.
  const std::string played = take(yorn_play_card_json(round.c_str(), 2, R"({"rank":10,"suit":"S"})"));
  EXPECT_TRUE(played.starts_with(R"({"ok":true,"round":{"handNumber":1,)")) << played;
  EXPECT_TRUE(played.ends_with(R"("events":[{"type":"card_played","seat":2,"card":{"suit":"S","rank":10}}]})"))
      << played;
}

TEST(YornRoundExportsDeathTest, BadTextEndsTheProcess) {
  const std::string round = json::to_direct(playing(2, 6, kavro_hands()));
  // Malformed input ends the process with a message instead of returning ok:false. The cases are
  // an unknown suit letter, a lowercase suit, a bad byte in the suit text and a bad byte inside a
  // JSON array.
  EXPECT_DEATH(take(yorn_play_card_json(round.c_str(), 2, R"({"suit":"X","rank":10})")),
               "FFI input must decode to the expected shape");
  EXPECT_DEATH(take(yorn_declare_kavro_json("{}", 2, "\xFF")), "FFI input must decode to the expected shape");
  EXPECT_DEATH(take(yorn_legal_moves_json("[]", "\"s\"")), "FFI input must decode to the expected shape");
  EXPECT_DEATH(take(yorn_current_trick_leader_json("[\xFF]", "null")), "FFI input must be valid UTF-8");
}

}  // namespace
}  // namespace zolv::yorn
