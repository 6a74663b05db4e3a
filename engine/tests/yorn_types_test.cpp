/*
 * Exercises the JSON forms of the six-player round, match, event and result types. The direct form
 * writes keys in the types' field order, and the generic form sorts them alphabetically. The
 * reader must accept both forms and give back an equal value. The tests also fix what the reader
 * refuses, by the text of its error, and the looser spellings it still takes, such as enums
 * written as one-key objects and structs written as positional arrays.
 */
#include <gtest/gtest.h>

#include <string>

#include "json.h"
#include "yorn/match_engine.h"
#include "yorn/types.h"

namespace zolv::yorn {
namespace {

// The reader's description of why the text does not decode, or "accepted".
template <class T>
std::string decode_error(const std::string& text) {
  // Only decode failures become text; any other exception reaches the test as it is.
  try {
    json::decode<T>(text);
  } catch (const json::DecodeError& error) {
    return error.what();
  }
  return "accepted";
}

// A hand in the middle of play, with every optional field set.
RoundState busy_round() {
  // The fields are set directly rather than through play, so a combination such as 300 tricks for
  // team 0 is stored just as given.
  RoundState round = match_engine::begin_hand(2, 4, {Card{Suit::D, 9}});
  round.phase = RoundPhase::Playing;
  round.bidding_round = 2;
  round.bid_minimum = 7;
  round.highest_bid = Bid{4, 7};
  round.bidder_seat = 4;
  round.kavro_suit = Suit::C;
  round.pending_kavro_seat = 5;
  round.hands[1] = {Card{Suit::H, 3}, Card{Suit::S, 14}};
  round.current_trick = CurrentTrick{4, {TrickPlay{4, Card{Suit::H, 12}}}};
  round.trick_history.push_back(CompletedTrick{4, 1, {TrickPlay{4, Card{Suit::S, 5}}, TrickPlay{5, Card{Suit::S, 7}}}});
  // 300 does not fit in a byte, so the round trip shows that the count survives as written.
  round.tricks_won = {300, 1};
  round.void_suits[3].insert(Suit::D);
  round.void_suits[3].insert(Suit::S);
  // The outcome carries a known false for bidderSucceeded, unlike the null case tested further on.
  round.outcome = HandOutcome{0, 14, false};
  return round;
}

TEST(YornTypes, NewHandDirectForm) {
  RoundState round = match_engine::begin_hand(5, 1, {Card{Suit::S, 3}, Card{Suit::C, 14}});
  // A new hand writes every optional field as null except outcome, which is left out entirely;
  // bidOrder lists the five seats other than dealer 5.
  EXPECT_EQ(json::to_direct(round),
            R"({"handNumber":1,"dealerSeat":5,"phase":"awaiting_cut","biddingRound":1,"bidMinimum":6,)"
            R"("highestBid":null,"bidOrder":[0,1,2,3,4],"bidStep":0,"bidTurnSeat":0,"bidderSeat":null,)"
            R"("kavroSuit":null,"pendingKavroSeat":null,"hands":[[],[],[],[],[],[]],)"
            R"("remainingDeck":[{"suit":"S","rank":3},{"suit":"C","rank":14}],"turnSeat":0,)"
            R"("currentTrick":{"leadSeat":0,"plays":[]},"trickHistory":[],"tricksWon":[0,0],)"
            R"("voidSuits":[[],[],[],[],[],[]]})");
}

TEST(YornTypes, RoundEnvelopeKeyOrder) {
  // The generic form yields its items in alphabetical key order, and the loop joins them with
  // commas.
  json::Generic sorted = json::to_generic(busy_round());
  std::string keys;
  for (const auto& item : sorted.items()) keys += item.key() + ",";
  EXPECT_EQ(keys,
            "bidMinimum,bidOrder,bidStep,bidTurnSeat,bidderSeat,biddingRound,currentTrick,dealerSeat,handNumber,"
            "hands,highestBid,kavroSuit,outcome,pendingKavroSeat,phase,remainingDeck,trickHistory,tricksWon,"
            "turnSeat,voidSuits,");
  // Nested objects are sorted as well, so awardedTeam comes before bidderSucceeded and points.
  EXPECT_EQ(json::dump(sorted["outcome"]), R"({"awardedTeam":0,"bidderSucceeded":false,"points":14})");
  EXPECT_EQ(json::dump(sorted["highestBid"]), R"({"amount":7,"seat":4})");
}

TEST(YornTypes, RoundReadsBackFromBothForms) {
  RoundState round = busy_round();
  std::string direct = json::to_direct(round);
  // The direct form keeps the declared field order inside outcome, with points before
  // bidderSucceeded.
  EXPECT_NE(direct.find(R"("tricksWon":[300,1])"), std::string::npos);
  EXPECT_NE(direct.find(R"("outcome":{"awardedTeam":0,"points":14,"bidderSucceeded":false})"), std::string::npos);
  EXPECT_EQ(json::decode<RoundState>(direct), round);
  // Decoding the sorted generic text must give the same round, so the reader does not depend on
  // key order.
  EXPECT_EQ(json::decode<RoundState>(json::dump(json::to_generic(round))), round);
}

TEST(YornTypes, MatchWinnerKeyPlacement) {
  MatchState match;
  match.round = match_engine::begin_hand(0, 1, {});
  // Seat 0 is the only human seat.
  for (std::uint8_t s = 0; s < kSeats; ++s) match.players[s] = PlayerInfo{s, s != 0};
  std::string fresh = json::to_direct(match);
  // Until a winner is set, the winner key is absent rather than null.
  EXPECT_EQ(fresh.find("winner"), std::string::npos);
  EXPECT_EQ(fresh.rfind(R"({"players":[{"seat":0,"isBot":false},{"seat":1,"isBot":true})", 0), 0u) << fresh;
  // The match's own fields follow the players array in declaration order, and round comes last.
  EXPECT_NE(fresh.find(R"(],"dealerSeat":0,"leadingTeam":0,"lead":0,"handNumber":1,"status":"in_progress","round":{)"),
            std::string::npos)
      << fresh;

  match.status = MatchStatus::Complete;
  match.winner = 1;
  // Once winner is set, it sits between status and round in the direct form.
  EXPECT_NE(json::to_direct(match).find(R"("status":"complete","winner":1,"round":{)"), std::string::npos);
  std::string sorted = json::dump(json::to_generic(match));
  EXPECT_EQ(sorted.rfind(R"({"dealerSeat":0,"handNumber":1,"lead":0,"leadingTeam":0,"players":[{"isBot":false,"seat":0})",
                         0),
            0u)
      << sorted;
  // In the sorted form round comes before status, and winner is the last key.
  EXPECT_TRUE(sorted.ends_with(R"(},"status":"complete","winner":1})")) << sorted;
  EXPECT_EQ(json::decode<MatchState>(sorted), match);
}

TEST(YornTypes, OptionalFieldsMissingOrNull) {
  RoundState round = match_engine::begin_hand(1, 1, {});
  json::Generic generic = json::to_generic(round);
  // A null outcome reads as no outcome, and the round then writes no outcome key at all.
  generic["outcome"] = nullptr;
  RoundState with_null = json::decode<RoundState>(json::dump(generic));
  EXPECT_FALSE(with_null.outcome.has_value());
  EXPECT_EQ(json::to_direct(with_null).find("outcome"), std::string::npos);

  // With the optional keys removed altogether the round still reads back equal, since each missing
  // key decodes to an empty optional.
  generic.erase("outcome");
  generic.erase("highestBid");
  generic.erase("bidderSeat");
  generic.erase("kavroSuit");
  generic.erase("pendingKavroSeat");
  EXPECT_EQ(json::decode<RoundState>(json::dump(generic)), round);

  HandOutcome no_bid{1, 1, std::nullopt};
  // bidderSucceeded is written as null on output but may be left out on input.
  EXPECT_EQ(json::to_direct(no_bid), R"({"awardedTeam":1,"points":1,"bidderSucceeded":null})");
  EXPECT_EQ(json::decode<HandOutcome>(R"({"awardedTeam":1,"points":1})"), no_bid);
}

TEST(YornTypes, RoundRejections) {
  const json::Generic base = json::to_generic(match_engine::begin_hand(1, 1, {}));
  struct Case {
    const char* key;
    const char* value;  // null: remove the key
    const char* needle;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"bidStep", nullptr, "missing field \"bidStep\""},
           {"bidStep", "null", "bidStep"},
           {"hands", "[[],[],[],[],[]]", "exactly 6"},
           {"hands", "[[],[],[],[],[],[],[]]", "exactly 6"},
           {"voidSuits", "[[],[],[],[],[]]", "exactly 6"},
           {"tricksWon", "[0,0,0]", "exactly 2"},
           {"kavroSuit", "\"s\"", "kavroSuit"},
           {"biddingRound", "256", "biddingRound"},
           {"bidMinimum", "4294967296", "bidMinimum"},
           {"phase", "\"no bid\"", "phase"},
       }) {
    SCOPED_TRACE(c.key);
    json::Generic generic = base;
    if (c.value == nullptr) {
      generic.erase(c.key);
    } else {
      generic[c.key] = json::Generic::parse(c.value);
    }
    // The failing text is decoded a second time only to print its message if the expectation
    // fails.
    EXPECT_NE(decode_error<RoundState>(json::dump(generic)).find(c.needle), std::string::npos)
        << decode_error<RoundState>(json::dump(generic));
  }
  // Replaces the opening brace with a bidStep entry, so the text holds that key twice.
  std::string twice = "{\"bidStep\":1," + json::dump(base).substr(1);
  EXPECT_NE(decode_error<RoundState>(twice).find("duplicate field \"bidStep\""), std::string::npos);
}

TEST(YornTypes, ReaderAcceptsTheLenientForms) {
  json::Generic generic = json::to_generic(match_engine::begin_hand(1, 1, {}));
  // An enum may be given as an object whose only key is its name, with a null value.
  generic["kavroSuit"] = json::Generic::parse(R"({"S":null})");
  generic["phase"] = json::Generic::parse(R"({"no_bid":null})");
  // Void suits are read into a set, so the repeated H collapses and two suits remain.
  generic["voidSuits"] = json::Generic::parse(R"([["H","S","H"],[],[],[],[],[]])");
  // Unknown keys are ignored, whatever their value.
  generic["somethingElse"] = json::Generic::parse(R"([1,{"x":null}])");
  RoundState round = json::decode<RoundState>(json::dump(generic));
  EXPECT_EQ(round.kavro_suit, Suit::S);
  EXPECT_EQ(round.phase, RoundPhase::NoBid);
  EXPECT_TRUE(round.void_suits[0].contains(Suit::H));
  EXPECT_TRUE(round.void_suits[0].contains(Suit::S));
  EXPECT_EQ(round.void_suits[0].size(), 2u);
  // Structs can also be read from positional arrays in field order.
  EXPECT_EQ(json::decode<Bid>("[4,7]"), (Bid{4, 7}));
  EXPECT_EQ(json::decode<HandOutcome>("[1,2,null]"), (HandOutcome{1, 2, std::nullopt}));
  // In array form all three outcome fields are required, even though the object form lets
  // bidderSucceeded be absent.
  EXPECT_NE(decode_error<HandOutcome>("[1,2]"), "accepted");
}

TEST(YornTypes, PlayersNeedExactlySix) {
  using Players = std::array<PlayerInfo, kSeats>;
  std::string five = R"([{"seat":0,"isBot":false},{"seat":1,"isBot":true},{"seat":2,"isBot":true},)"
                     R"({"seat":3,"isBot":true},{"seat":4,"isBot":true}])";
  // Five players break the fixed length of the array.
  EXPECT_NE(decode_error<Players>(five).find("exactly 6"), std::string::npos);
  // Drops the closing bracket and appends a sixth player with its keys in reverse order, which the
  // reader accepts.
  std::string six = five.substr(0, five.size() - 1) + R"(,{"isBot":true,"seat":5}])";
  EXPECT_EQ(json::decode<Players>(six)[5], (PlayerInfo{5, true}));
}

TEST(YornTypes, EventForms) {
  struct Case {
    GameEvent event;
    const char* direct;
    const char* sorted;
  };
  // Each event writes type first in the direct form and then its fields in order; the sorted form
  // puts type wherever it falls alphabetically.
  for (const Case& c : std::initializer_list<Case>{
           {event::HandStarted{1, 4}, R"({"type":"hand_started","handNumber":1,"dealerSeat":4})",
            R"({"dealerSeat":4,"handNumber":1,"type":"hand_started"})"},
           {event::DeckCut{2, 17}, R"({"type":"deck_cut","seat":2,"cutIndex":17})",
            R"({"cutIndex":17,"seat":2,"type":"deck_cut"})"},
           {event::BidMade{4, 7, 2}, R"({"type":"bid_made","seat":4,"amount":7,"biddingRound":2})",
            R"({"amount":7,"biddingRound":2,"seat":4,"type":"bid_made"})"},
           {event::BidPassed{3, 1}, R"({"type":"bid_passed","seat":3,"biddingRound":1})",
            R"({"biddingRound":1,"seat":3,"type":"bid_passed"})"},
           {event::DealtMoreCards{}, R"({"type":"dealt_more_cards"})", R"({"type":"dealt_more_cards"})"},
           {event::BiddingWon{4, 7}, R"({"type":"bidding_won","seat":4,"amount":7})",
            R"({"amount":7,"seat":4,"type":"bidding_won"})"},
           {event::NoBid{3}, R"({"type":"no_bid","dealerSeat":3})", R"({"dealerSeat":3,"type":"no_bid"})"},
           {event::KavroAsked{5}, R"({"type":"kavro_asked","seat":5})", R"({"seat":5,"type":"kavro_asked"})"},
           {event::KavroDeclared{4, Suit::D}, R"({"type":"kavro_declared","bidderSeat":4,"suit":"D"})",
            R"({"bidderSeat":4,"suit":"D","type":"kavro_declared"})"},
           {event::CardPlayed{2, Card{Suit::H, 12}}, R"({"type":"card_played","seat":2,"card":{"suit":"H","rank":12}})",
            R"({"card":{"rank":12,"suit":"H"},"seat":2,"type":"card_played"})"},
           {event::TrickWon{1, 4}, R"({"type":"trick_won","winnerSeat":1,"leadSeat":4})",
            R"({"leadSeat":4,"type":"trick_won","winnerSeat":1})"},
           {event::HandWon{1, 1, std::nullopt}, R"({"type":"hand_won","team":1,"points":1,"bidderSucceeded":null})",
            R"({"bidderSucceeded":null,"points":1,"team":1,"type":"hand_won"})"},
           {event::HandWon{0, 16, false}, R"({"type":"hand_won","team":0,"points":16,"bidderSucceeded":false})",
            R"({"bidderSucceeded":false,"points":16,"team":0,"type":"hand_won"})"},
           {event::MatchWon{1}, R"({"type":"match_won","team":1})", R"({"team":1,"type":"match_won"})"},
       }) {
    SCOPED_TRACE(c.direct);
    EXPECT_EQ(json::to_direct(c.event), c.direct);
    EXPECT_EQ(json::dump(json::to_generic(c.event)), c.sorted);
  }
}

TEST(YornTypes, ResultForms) {
  // A failure carries only ok and the error text, with no round or events.
  EXPECT_EQ(json::to_direct(ActionResult::failure("Bidding is not open right now.")),
            R"({"ok":false,"error":"Bidding is not open right now."})");
  ActionResult ok = ActionResult::success(match_engine::begin_hand(0, 1, {}), {event::DealtMoreCards{}});
  std::string text = json::to_direct(ok);
  // A success writes ok, then the round, then the events; the round text ends with the voidSuits
  // array, which accounts for the closing brackets before events.
  EXPECT_EQ(text.rfind(R"({"ok":true,"round":{"handNumber":1,)", 0), 0u) << text;
  EXPECT_TRUE(text.ends_with(R"(]]},"events":[{"type":"dealt_more_cards"}]})")) << text;

  // A default match with one event: the match object comes first and ends with its round's
  // voidSuits.
  MatchWithEvents created;
  created.events.push_back(event::HandStarted{1, 4});
  std::string match_text = json::to_direct(created);
  EXPECT_EQ(match_text.rfind(R"({"match":{"players":)", 0), 0u);
  EXPECT_TRUE(match_text.ends_with(R"(]]}},"events":[{"type":"hand_started","handNumber":1,"dealerSeat":4}]})"))
      << match_text;
}

}  // namespace
}  // namespace zolv::yorn
