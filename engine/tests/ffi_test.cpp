// The export frame and the card, seat and match exports, called through the C
// interface exactly as a client calls them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "deck.h"
#include "export_test_support.h"
#include "json.h"
#include "match_engine.h"
#include "sample_states.h"
#include "types.h"
#include "zolv_engine.h"

namespace zolv {
namespace {

using zolv::test_support::take;

const char* const kPlayers =
    R"([{"seat":0,"isBot":false},{"seat":1,"isBot":true},{"seat":2,"isBot":true},{"seat":3,"isBot":true}])";

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
bool ends_with(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// No space or line break outside string values.
bool is_compact(const std::string& text) {
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      return false;
    }
  }
  return true;
}

TEST(ExportFrame, FreeStringAcceptsNull) { free_string(nullptr); }

// Each seat export accepts any byte and answers a seat in 0 to 3. The table fixes the results:
// counter_clockwise_of 0 gives 3, left_of 255 gives 0, and partner_of 6 gives 0. The checks
// further down hold the same ranges for all 256 inputs.
TEST(ExportFrame, SeatArithmetic) {
  struct Case {
    const char* name;
    std::uint8_t (*fn)(std::uint8_t);
    std::uint8_t seat, expected;
  };
  const Case cases[] = {
      {"counter_clockwise_of 0", counter_clockwise_of_ffi, 0, 3}, {"counter_clockwise_of 1", counter_clockwise_of_ffi, 1, 0},
      {"counter_clockwise_of 255", counter_clockwise_of_ffi, 255, 2}, {"left_of 3", left_of_ffi, 3, 0},
      {"left_of 0", left_of_ffi, 0, 1}, {"left_of 255", left_of_ffi, 255, 0},
      {"partner_of 1", partner_of_ffi, 1, 3}, {"partner_of 6", partner_of_ffi, 6, 0},
      {"partner_of 0", partner_of_ffi, 0, 2}, {"team_of 5", team_of_ffi, 5, 1},
      {"team_of 2", team_of_ffi, 2, 0}, {"team_of 255", team_of_ffi, 255, 1},
  };
  // Streaming the case name makes a failing row name itself, since all rows share one EXPECT line.
  for (const Case& c : cases) EXPECT_EQ(c.fn(c.seat), c.expected) << c.name;
  EXPECT_EQ(seat_after_ffi(3, 2), 1);
  EXPECT_EQ(seat_after_ffi(255, 2), 1);  // 257 wraps to 1 before the mask
  EXPECT_EQ(seat_after_ffi(0, 0), 0);
  // 2 plus 255 is 257, which wraps in a byte to 1, the same wrap as the line-65 case seen from the
  // other argument.
  EXPECT_EQ(seat_after_ffi(2, 255), 1);
  // Sweeps all 256 byte values. The team is 0 or 1 and the partner is a seat, and left_of undoes
  // counter_clockwise_of down to the low two bits of the input.
  for (unsigned s = 0; s < 256; ++s) {
    auto seat = static_cast<std::uint8_t>(s);
    EXPECT_LE(team_of_ffi(seat), 1);
    EXPECT_LE(partner_of_ffi(seat), 3);
    EXPECT_EQ(left_of_ffi(counter_clockwise_of_ffi(seat)), seat & 3);
  }
}

TEST(ExportFrame, SameCard) {
  // The key order differs but the cards are equal, so the two cards are compared as decoded
  // values, not as text.
  EXPECT_TRUE(same_card_ffi(R"({"suit":"S","rank":12})", R"({"rank":12,"suit":"S"})"));
  EXPECT_FALSE(same_card_ffi(R"({"suit":"S","rank":12})", R"({"suit":"S","rank":13})"));
  EXPECT_FALSE(same_card_ffi(R"({"suit":"S","rank":12})", R"({"suit":"H","rank":12})"));
  // Whitespace around the value is allowed, and the array form lists suit then rank. Rank 99
  // decodes here, so the export does not check the rank range.
  EXPECT_TRUE(same_card_ffi(" \t\r\n{\"suit\":\"D\",\"rank\":99}\n\t ", R"(["D",99])"));
  // A suit may also come as an object with one key whose value is null. Unknown keys such as note
  // are skipped.
  EXPECT_TRUE(same_card_ffi(R"({"suit":{"C":null},"rank":2,"note":"x"})", R"({"rank":2,"suit":"C"})"));
}

using ExportFrameDeathTest = ::testing::Test;

// Bad input never comes back as an error value. The process ends with a message, and EXPECT_DEATH
// matches that message in a child process.
TEST_F(ExportFrameDeathTest, TrailingGarbageEndsTheProcess) {
  EXPECT_DEATH(same_card_ffi(R"({"suit":"S","rank":12} x)", R"({"suit":"S","rank":12})"),
               "FFI input must decode to the expected shape: ");
  // A stray closing brace after a complete second argument is also trailing text, so the whole
  // input must be one value.
  EXPECT_DEATH(same_card_ffi(R"({"suit":"S","rank":12})", R"({"suit":"S","rank":12}})"),
               "FFI input must decode to the expected shape: ");
}

TEST_F(ExportFrameDeathTest, InvalidUtf8EndsTheProcess) {
  // The 0xFF byte follows a complete object. The UTF-8 check fires before the shape check, so its
  // message is the one reported.
  EXPECT_DEATH(same_card_ffi("{\"suit\":\"S\",\"rank\":12}\xFF", R"({"suit":"S","rank":12})"),
               "FFI input must be valid UTF-8");
  // A bad byte inside a string value inside an array is caught as well.
  EXPECT_DEATH(shuffled_json("[{\"suit\":\"S\xFF\",\"rank\":12}]"), "FFI input must be valid UTF-8");
}

TEST_F(ExportFrameDeathTest, TheFirstBadArgumentIsReported) {
  // Both arguments are bad, but the message names the first one's missing rank. Arguments are
  // checked in order, and the first failure ends the process.
  EXPECT_DEATH(same_card_ffi(R"({"suit":"S"})", "\xFF"), "expected shape: .*missing field \"rank\"");
}

TEST_F(ExportFrameDeathTest, WrongShapesEndTheProcess) {
  // A one-player roster fails the four-seat shape. It is not returned as a rule error.
  EXPECT_DEATH(create_match_json(R"([{"seat":0,"isBot":false}])"), "FFI input must decode to the expected shape: ");
  // shuffled_json reads an array of cards, so a lone card object is the wrong shape.
  EXPECT_DEATH(shuffled_json(R"({"suit":"S","rank":2})"), "FFI input must decode to the expected shape: ");
  // A leading byte order mark is not skipped. It fails as a shape error even though the rest is a
  // valid card.
  EXPECT_DEATH(same_card_ffi("\xEF\xBB\xBF{\"suit\":\"S\",\"rank\":2}", R"(["S",2])"),
               "FFI input must decode to the expected shape: ");
  EXPECT_DEATH(same_card_ffi("", R"(["S",2])"), "FFI input must decode to the expected shape: ");
  // A null pointer gets its own message, apart from the shape message that empty text gets.
  EXPECT_DEATH(same_card_ffi(nullptr, R"(["S",2])"), "null pointer");
}

// These states decode but hold a value past its range: team 2 of two teams, then dealer seat 4 of
// four. Both end the process with out of range rather than returning an ok:false envelope.
TEST_F(ExportFrameDeathTest, BrokenStatesEndTheProcess) {
  MatchState match = samples::mid_round_match();
  match.round.phase = RoundPhase::Complete;
  match.round.winning_team = 2;
  std::string text = json::to_direct(match);
  EXPECT_DEATH(apply_round_result_json(text.c_str()), "out of range");
  match.round.dealer_seat = 4;
  text = json::to_direct(match.round);
  EXPECT_DEATH(collect_cards_for_next_deck_json(text.c_str()), "out of range");
}

TEST(ExportFrame, FreshDeckJson) {
  std::string text = take(fresh_deck_json());
  // The fresh deck runs suit by suit, spades first and clubs last, with ranks 2 to 14. With 13
  // cards a suit, index 13 is the first heart. Keys come in declaration order, suit before rank.
  EXPECT_TRUE(starts_with(text, R"([{"suit":"S","rank":2},{"suit":"S","rank":3},)")) << text;
  EXPECT_TRUE(ends_with(text, R"({"suit":"C","rank":14}])")) << text;
  auto cards = json::decode<std::vector<Card>>(text);
  ASSERT_EQ(cards.size(), 52u);
  EXPECT_EQ(cards[13], (Card{Suit::H, 2}));
  // The export writes the same bytes as the direct writer applied to the engine's own fresh deck.
  EXPECT_EQ(text, json::to_direct(deck::fresh_deck()));
}

TEST(ExportFrame, ShuffledJsonKeepsTheCards) {
  std::string deck = take(fresh_deck_json());
  auto shuffled = json::decode<std::vector<Card>>(take(shuffled_json(deck.c_str())));
  auto fresh = deck::fresh_deck();
  ASSERT_EQ(shuffled.size(), 52u);
  // Every fresh card appears exactly once, so the shuffle is a permutation. The seed is not fixed,
  // so only the set of cards is checked, not their order.
  for (const Card& card : fresh) EXPECT_EQ(std::count(shuffled.begin(), shuffled.end(), card), 1);
  // An empty deck is accepted and shuffles to an empty array.
  EXPECT_EQ(take(shuffled_json("[]")), "[]");
}

TEST(ExportFrame, CreateMatchWithDeckJsonWritesASortedEnvelope) {
  std::string deck = take(fresh_deck_json());
  std::string text = take(create_match_with_deck_json(kPlayers, 0, deck.c_str()));
  // This export sorts keys in byte order at every level: events, match, then ok, and dealerSeat
  // before hakemSeat. create_match_json below keeps declaration order instead. With dealer 0 the
  // hakem is seat 3, who also leads the first trick.
  EXPECT_TRUE(starts_with(text,
                          R"({"events":[{"dealerSeat":0,"hakemSeat":3,"roundNumber":1,"type":"round_started"}],)"
                          R"("match":{"dealerSeat":0,"players":[{"isBot":false,"seat":0},{"isBot":true,"seat":1},)"))
      << text;
  EXPECT_TRUE(ends_with(text, R"("ok":true})")) << text;
  EXPECT_NE(text.find(R"("round":{"currentTrick":{"leadSeat":3,"plays":[]},"dealerSeat":0,"hakemSeat":3,"hands":)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"({"rank":2,"suit":"S"})"), std::string::npos);
  EXPECT_NE(text.find(R"("roundNumber":1,"roundWins":[0,0],"status":"in_progress"})"), std::string::npos) << text;
  // The envelope carries no whitespace outside string values.
  EXPECT_TRUE(is_compact(text));
  // The match inside reads back as the match the engine built.
  auto envelope = json::Generic::parse(text);
  // The match is dumped from the parsed envelope and decoded again. It must equal the engine's
  // direct result for samples::players(), so kPlayers has to describe that same roster.
  auto match = json::decode<MatchState>(envelope["match"].dump());
  EXPECT_EQ(match, match_engine::create_match_with_deck(samples::players(), 0, deck::fresh_deck()).value.match);
}

TEST(ExportFrame, CreateMatchWithDeckJsonErrors) {
  auto cards = deck::fresh_deck();
  // Dropping the last card leaves 51. A wrong card count is a rule error, returned as ok:false,
  // not a shape failure that ends the process.
  cards.pop_back();
  std::string short_deck = json::to_direct(cards);
  EXPECT_EQ(take(create_match_with_deck_json(kPlayers, 0, short_deck.c_str())),
            R"({"error":"createMatchWithDeck expects 52 cards, got 51","ok":false})");
}

TEST(ExportFrame, CreateMatchJsonWritesDeclarationOrder) {
  std::string text = take(create_match_json(kPlayers));
  // Declaration order: match before events, and seat before isBot.
  EXPECT_TRUE(starts_with(text, R"({"match":{"players":[{"seat":0,"isBot":false},)")) << text;
  EXPECT_NE(text.find(R"("round":{"roundNumber":1,"dealerSeat":)"), std::string::npos) << text;
  // Before the cut every hand is empty and the whole deck remains. trumpSuit is written as null
  // when unset.
  EXPECT_NE(text.find(R"("trumpSuit":null,"hands":[[],[],[],[]],"remainingDeck":[{"suit":)"), std::string::npos);
  EXPECT_NE(text.find(R"("voidSuits":[[],[],[],[]]}},"events":[{"type":"round_started","roundNumber":1,)"),
            std::string::npos)
      << text;
  // The other optional fields are left out entirely when unset, rather than written as null.
  for (const char* left_out : {"deferredTrumpPosition", "winningTeam", "\"kot\"", "gKot", "winner"}) {
    EXPECT_EQ(text.find(left_out), std::string::npos) << left_out;
  }
  EXPECT_TRUE(ends_with(text, "}]}"));
  EXPECT_TRUE(is_compact(text));
}

TEST(ExportFrame, ApplyRoundResultJson) {
  // The mid-round sample is not complete, so applying the result fails with the engine's rule
  // message.
  EXPECT_EQ(take(apply_round_result_json(json::to_direct(samples::mid_round_match()).c_str())),
            R"({"error":"applyRoundResult called before the round finished.","ok":false})");

  MatchState match = samples::mid_round_match(13, 0);
  // The round is marked complete by hand, with team 1 as the winner, so that it can be scored.
  match.round.phase = RoundPhase::Complete;
  match.round.winning_team = 1;
  std::string text = take(apply_round_result_json(json::to_direct(match).c_str()));
  const auto expected = match_engine::apply_round_result(match);
  ASSERT_TRUE(expected.ok);
  // The expected text is built from the pure engine result through generic values. Their dump
  // sorts the keys, which pins the export to the same byte order.
  EXPECT_EQ(text, json::dump(json::Generic{{"events", json::to_generic(expected.value.events)},
                                           {"match", json::to_generic(expected.value.match)},
                                           {"ok", true}}));
  // The round-started event is written with its keys in byte order.
  EXPECT_NE(text.find(R"({"dealerSeat":0,"hakemSeat":3,"roundNumber":7,"type":"round_started"})"), std::string::npos)
      << text;
  // The scoring events lead with round_won, its keys also in byte order.
  EXPECT_TRUE(starts_with(text, R"({"events":[{"gKot":false,"kot":false,"team":1,"tricks":[)")) << text;
}

TEST(ExportFrame, CollectCardsJson) {
  MatchState match = samples::mid_round_match(9, 0);
  std::string round = json::to_direct(match.round);
  std::string text = take(collect_cards_for_next_deck_json(round.c_str()));
  // Collecting the cards of a mid-round state returns all 52 cards, matching the engine call byte
  // for byte.
  EXPECT_EQ(text, json::to_direct(match_engine::collect_cards_for_next_deck(match.round)));
  EXPECT_EQ(json::decode<std::vector<Card>>(text).size(), 52u);
}

}  // namespace
}  // namespace zolv
