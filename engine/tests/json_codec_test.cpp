/*
 * Checks the engine's JSON layer. A reader parses text into a value tree (json::parse) and decodes
 * it into engine records (json::decode), throwing json::DecodeError with a message that names the
 * fault. There are two writers: to_direct keeps field declaration order, while to_generic followed
 * by dump sorts keys in byte order. Cards, rounds, matches, events and results must read back the
 * same from both key orders and from several input forms: objects in any key order, arrays in
 * field order, and enums as one-key objects. Malformed syntax is rejected even inside values that
 * decoding skips. A custom type can read the parsed value through its own json_read.
 */
#include <gtest/gtest.h>

#include "json.h"
#include "sample_states.h"
#include "types.h"

namespace zolv {
namespace {

TEST(JsonCodec, CardReadsInEveryForm) {
  // Four forms read as the same card: two key orders, the positional array, and a suit object with
  // unknown nested keys alongside.
  for (const char* text : {R"({"rank":14,"suit":"S"})", R"({"suit":"S","rank":14})", R"(["S",14])",
                           R"({"suit":{"S":null},"rank":14,"extra":[1,{"a":2}]})"}) {
    SCOPED_TRACE(text);
    Card card = json::decode<Card>(text);
    EXPECT_EQ(card, (Card{Suit::S, 14}));
  }
  // Rank is limited only by its byte width: 99 decodes, while 256 is rejected below.
  EXPECT_EQ(json::decode<Card>(R"({"suit":"S","rank":99})").rank, 99);
}

TEST(JsonCodec, CardRejections) {
  struct Case {
    const char* text;
    const char* needle;
  };
  // Each rejection's message must contain its needle. Suit names are case-sensitive. 14.0 and 1e1
  // count as fractions though whole. A declared field may not repeat. Arrays need the exact field
  // count. Text after the value is a syntax error, and a byte order mark is refused.
  for (const Case& c : std::initializer_list<Case>{
           {R"({"suit":"s","rank":14})", "unknown"},
           {R"({"suit":"S","rank":256})", "256"},
           {R"({"suit":"S","rank":14.0})", "fraction"},
           {R"({"suit":"S","rank":1e1})", "fraction"},
           {R"({"suit":"S","rank":-1})", "negative"},
           {R"({"suit":"S","suit":"H","rank":2})", "duplicate field \"suit\""},
           {R"({"rank":2})", "missing field \"suit\""},
           {R"(["S"])", "too few"},
           {R"(["S",2,3])", "too many"},
           {R"({"suit":"S","rank":2} x)", "syntax"},
           {"\xEF\xBB\xBF{\"suit\":\"S\",\"rank\":2}", "byte order mark"},
       }) {
    SCOPED_TRACE(c.text);
    try {
      json::decode<Card>(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const json::DecodeError& error) {
      EXPECT_NE(std::string(error.what()).find(c.needle), std::string::npos) << error.what();
    }
  }
}

TEST(JsonCodec, DepthCapAndUtf8) {
  // 200 nested arrays pass the depth cap, so parse throws instead of descending further.
  std::string deep(200, '[');
  deep += std::string(200, ']');
  EXPECT_THROW(json::parse(deep), json::DecodeError);
  // A valid three-byte sequence passes. The invalid 0xFF byte, an overlong encoding and an encoded
  // surrogate code point fail.
  EXPECT_TRUE(json::is_valid_utf8("\"\xE2\x99\xA6\""));
  EXPECT_FALSE(json::is_valid_utf8("\xFF"));
  EXPECT_FALSE(json::is_valid_utf8("\xC0\x80"));
  EXPECT_FALSE(json::is_valid_utf8("\xED\xA0\x80"));
}

TEST(JsonCodec, RoundWritesDirectAndSorted) {
  // A default round is round 1 with seats at 0 and no trump.
  RoundState round;
  round.void_suits[0].insert(Suit::C);
  round.void_suits[0].insert(Suit::H);
  std::string direct = json::to_direct(round);
  EXPECT_EQ(direct.rfind("{\"roundNumber\":1,\"dealerSeat\":0,\"hakemSeat\":0,\"trumpSuit\":null,\"hands\"", 0), 0u)
      << direct;
  EXPECT_EQ(direct.find("deferredTrumpPosition"), std::string::npos);
  // H is written before C although C was inserted first, so the set's own order, not insertion
  // order, decides the output.
  EXPECT_NE(direct.find("\"voidSuits\":[[\"H\",\"C\"],[],[],[]]"), std::string::npos);
  std::string sorted = json::dump(json::to_generic(round));
  EXPECT_EQ(sorted.rfind("{\"currentTrick\":{\"leadSeat\":0,\"plays\":[]},\"dealerSeat\":0,\"hakemSeat\":0", 0), 0u)
      << sorted;
  // Both the direct and the sorted text decode back to the same round.
  EXPECT_EQ(json::decode<RoundState>(direct), round);
  EXPECT_EQ(json::decode<RoundState>(sorted), round);
}

// Two required fields are removed. The error names hands, the one declared earlier, so fields are
// checked in declaration order.
TEST(JsonCodec, RoundMissingFieldNamesFirstInDeclarationOrder) {
  RoundState round;
  auto generic = json::to_generic(round);
  generic.erase("hands");
  generic.erase("phase");
  try {
    json::decode<RoundState>(json::dump(generic));
    ADD_FAILURE();
  } catch (const json::DecodeError& error) {
    EXPECT_NE(std::string(error.what()).find("missing field \"hands\""), std::string::npos) << error.what();
  }
  auto three = json::to_generic(round);
  // Three per-seat sets fail the exact count of four. A repeated suit within one set collapses to
  // one entry rather than failing.
  three["voidSuits"] = json::Generic::parse(R"([["H","H"],[],[]])");
  EXPECT_THROW(json::decode<RoundState>(json::dump(three)), json::DecodeError);
  three["voidSuits"] = json::Generic::parse(R"([["H","H"],[],[],[]])");
  auto back = json::decode<RoundState>(json::dump(three));
  EXPECT_TRUE(back.void_suits[0].contains(Suit::H));
  EXPECT_EQ(back.void_suits[0].size(), 1u);
}

}  // namespace
}  // namespace zolv

namespace zolv {
namespace {

// The match as sorted-key text.
std::string sorted_text(const MatchState& match) { return json::dump(json::to_generic(match)); }

TEST(JsonRecords, StatesRoundTripInBothKeyOrders) {
  std::vector<MatchState> states;
  states.push_back(samples::mid_round_match());
  states.push_back(samples::mid_round_match(0, 0));
  // The cases cover a deferred trump with no trump suit and extra void suits, and a finished match
  // at the top of each width: 255 round wins and round number 4294967295, the largest 32-bit
  // unsigned value.
  MatchState deferred = samples::mid_round_match(0, 0);
  deferred.round.trump_suit.reset();
  deferred.round.deferred_trump_position = 13;
  deferred.round.void_suits[2].insert(Suit::C);
  deferred.round.void_suits[2].insert(Suit::S);
  states.push_back(deferred);
  MatchState finished = samples::mid_round_match(13, 0);
  finished.round.phase = RoundPhase::Complete;
  finished.round.winning_team = 0;
  finished.round.g_kot = true;
  finished.status = MatchStatus::Complete;
  finished.winner = 0;
  finished.round_wins = {255, 0};
  finished.round_number = 4294967295u;
  states.push_back(finished);
  for (const MatchState& state : states) {
    std::string direct = json::to_direct(state);
    std::string sorted = sorted_text(state);
    // The two texts must differ, or the test would not exercise both key orders.
    EXPECT_NE(direct, sorted);
    EXPECT_EQ(json::decode<MatchState>(direct), state) << direct;
    EXPECT_EQ(json::decode<MatchState>(sorted), state) << sorted;
    // Reading the sorted text and writing it directly gives back the direct text, so both readers
    // build identical states.
    EXPECT_EQ(json::to_direct(json::decode<MatchState>(sorted)), direct);
    EXPECT_EQ(json::decode<RoundState>(json::to_direct(state.round)), state.round);
  }
}

TEST(JsonRecords, OptionalKeysFollowTheRound) {
  MatchState match = samples::mid_round_match(0, 0);
  RoundState& round = match.round;
  round.trump_suit.reset();
  round.phase = RoundPhase::AwaitingTrump;
  std::string before = json::to_direct(round);
  // trumpSuit is always written, as null when unset. deferredTrumpPosition appears only when set,
  // and then directly after trumpSuit.
  EXPECT_NE(before.find("\"trumpSuit\":null"), std::string::npos);
  EXPECT_EQ(before.find("deferredTrumpPosition"), std::string::npos);
  round.deferred_trump_position = 11;
  round.phase = RoundPhase::AwaitingDeferredReveal;
  EXPECT_NE(json::to_direct(round).find("\"trumpSuit\":null,\"deferredTrumpPosition\":11,\"hands\""),
            std::string::npos);
  round.deferred_trump_position.reset();
  round.trump_suit = Suit::C;
  std::string after = json::to_direct(round);
  EXPECT_NE(after.find("\"trumpSuit\":\"C\",\"hands\""), std::string::npos);
  EXPECT_EQ(after.find("deferredTrumpPosition"), std::string::npos);

  // winningTeam, kot and gKot are written only when set, in that order, at the end of the round.
  round.phase = RoundPhase::Complete;
  round.winning_team = 1;
  std::string plain = json::to_direct(round);
  EXPECT_TRUE(plain.ends_with(",\"winningTeam\":1}")) << plain;
  round.kot = true;
  EXPECT_TRUE(json::to_direct(round).ends_with(",\"winningTeam\":1,\"kot\":true}"));
  round.kot.reset();
  round.g_kot = true;
  EXPECT_TRUE(json::to_direct(round).ends_with(",\"winningTeam\":1,\"gKot\":true}"));

  EXPECT_EQ(json::to_direct(match).find("winner"), std::string::npos);
  match.status = MatchStatus::Complete;
  match.winner = 1;
  // Directly written, winner sits between status and round. In sorted order it comes after status,
  // as the last key.
  EXPECT_NE(json::to_direct(match).find("\"status\":\"complete\",\"winner\":1,\"round\":{"), std::string::npos);
  EXPECT_NE(sorted_text(match).find("\"status\":\"complete\",\"winner\":1}"), std::string::npos);
}

TEST(JsonRecords, MissingOptionalsAndExtraKeys) {
  auto generic = json::to_generic(samples::mid_round_match().round);
  generic["deferredTrumpPosition"] = 11;
  generic["winningTeam"] = 0;
  generic["kot"] = true;
  generic["gKot"] = false;
  for (const char* key : {"trumpSuit", "deferredTrumpPosition", "winningTeam", "kot", "gKot"}) generic.erase(key);
  RoundState round = json::decode<RoundState>(json::dump(generic));
  // Missing optional keys decode as none.
  EXPECT_FALSE(round.trump_suit || round.deferred_trump_position || round.winning_team || round.kot || round.g_kot);

  // Null reads as none for optional fields only.
  generic["winningTeam"] = nullptr;
  EXPECT_FALSE(json::decode<RoundState>(json::dump(generic)).winning_team.has_value());
  auto null_phase = generic;
  null_phase["phase"] = nullptr;
  EXPECT_THROW(json::decode<RoundState>(json::dump(null_phase)), json::DecodeError);

  // A client's own bookkeeping keys are skipped, even when repeated.
  std::string text = json::dump(generic);
  // Unknown keys placed at the front are skipped even when they repeat, and the value type does
  // not matter. Only declared fields reject duplicates.
  text.insert(1, R"("clientNote":{"a":[1,2,{"b":null}]},"clientNote":"again","zz":-1.5e3,)");
  EXPECT_EQ(json::decode<RoundState>(text), round);
}

TEST(JsonRecords, ReaderRejections) {
  struct Case {
    const char* what;
    std::string text;
    const char* needle;
  };
  const std::string round = json::to_direct(samples::mid_round_match().round);
  // Edits the first match of from in the sample round. If the pattern is missing, EXPECT flags it
  // and the text is returned unchanged.
  auto replace = [&round](const std::string& from, const std::string& to) {
    std::string out = round;
    auto at = out.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) out.replace(at, from.size(), to);
    return out;
  };
  // Fixed arrays need their exact length, numbers must fit their width, and enum names are
  // case-sensitive. An enum object needs one key with a null value. Errors quote the bad value or
  // its path, as in voidSuits: [0].
  const Case cases[] = {
      {"three teams", replace("\"tricksWon\":[", "\"tricksWon\":[0,"), "exactly 2"},
      {"five hands", replace("\"hands\":[", "\"hands\":[[],"), "exactly 4"},
      {"round number too wide", replace("\"roundNumber\":6", "\"roundNumber\":4294967296"), "4294967296"},
      {"seat too wide", replace("\"dealerSeat\":1", "\"dealerSeat\":256"), "256"},
      {"negative seat", replace("\"dealerSeat\":1", "\"dealerSeat\":-1"), "negative"},
      {"fractional seat", replace("\"dealerSeat\":1", "\"dealerSeat\":1.0"), "fraction"},
      {"unknown phase", replace("\"phase\":\"playing\"", "\"phase\":\"Playing\""), "Playing"},
      {"repeated declared key", replace("\"phase\":\"playing\"", "\"phase\":\"playing\",\"phase\":\"playing\""),
       "duplicate field \"phase\""},
      {"string for a number", replace("\"dealerSeat\":1", "\"dealerSeat\":\"1\""), "a string"},
      {"enum object with a value", replace("\"phase\":\"playing\"", "\"phase\":{\"playing\":1}"), "enumeration"},
      {"enum object with two keys", replace("\"phase\":\"playing\"", "\"phase\":{\"playing\":null,\"complete\":null}"),
       "enumeration"},
      {"number for a suit set", replace("\"voidSuits\":[", "\"voidSuits\":[1,"), "voidSuits: [0]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      json::decode<RoundState>(c.text);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const json::DecodeError& error) {
      EXPECT_NE(std::string(error.what()).find(c.needle), std::string::npos) << error.what();
    }
  }
  // A trailing comma and a missing final brace both fail.
  EXPECT_THROW(json::decode<RoundState>(round + ","), json::DecodeError);
  EXPECT_THROW(json::decode<RoundState>(round.substr(0, round.size() - 1)), json::DecodeError);
  // A one-key object with a null value is accepted as the enum form.
  EXPECT_EQ(json::decode<RoundState>(replace("\"phase\":\"playing\"", "\"phase\":{\"playing\":null}")),
            samples::mid_round_match().round);
}

TEST(JsonRecords, ArrayFormOfRecords) {
  // Records may be arrays in field order, nested at any level, and a nested card may use either
  // form. A short array fails.
  EXPECT_EQ(json::decode<PlayerInfo>("[3,true]"), (PlayerInfo{3, true}));
  EXPECT_EQ(json::decode<TrickPlay>(R"([2,["H",12]])"), (TrickPlay{2, Card{Suit::H, 12}}));
  EXPECT_EQ(json::decode<CurrentTrick>(R"([1,[[1,{"suit":"S","rank":3}]]])").plays.size(), 1u);
  EXPECT_THROW(json::decode<PlayerInfo>("[3]"), json::DecodeError);
  // Optional fields take their place in the array form too.
  MatchState match = samples::mid_round_match();
  json::Generic generic = json::to_generic(match);
  // The array form of a match needs every slot in field order, with null holding the place of an
  // unset winner.
  json::Generic as_array = json::Generic::array(
      {generic["players"], generic["dealerSeat"], generic["roundWins"], generic["roundNumber"], generic["status"],
       nullptr, generic["round"]});
  EXPECT_EQ(json::decode<MatchState>(json::dump(as_array)), match);
}

TEST(JsonRecords, EventsAndResultsWrite) {
  GameEvent played = event::CardPlayed{2, Card{Suit::H, 12}};
  // Events write type first when direct and in byte order when generic. Results write ok first,
  // then error, or round and events.
  EXPECT_EQ(json::to_direct(played), R"({"type":"card_played","seat":2,"card":{"suit":"H","rank":12}})");
  EXPECT_EQ(json::dump(json::to_generic(played)), R"({"card":{"rank":12,"suit":"H"},"seat":2,"type":"card_played"})");
  GameEvent won = event::TrickWon{1, 3};
  EXPECT_EQ(json::dump(json::to_generic(won)), R"({"leadSeat":3,"type":"trick_won","winnerSeat":1})");
  GameEvent round_won = event::RoundWon{1, true, false, {0, 7}};
  EXPECT_EQ(json::to_direct(round_won), R"({"type":"round_won","team":1,"kot":true,"gKot":false,"tricks":[0,7]})");
  EXPECT_EQ(json::to_direct(ActionResult::failure("It is not your turn.")),
            R"({"ok":false,"error":"It is not your turn."})");
  RoundState round = samples::mid_round_match().round;
  std::string ok = json::to_direct(ActionResult::success(round, {played}));
  EXPECT_EQ(ok, "{\"ok\":true,\"round\":" + json::to_direct(round) + ",\"events\":[" + json::to_direct(played) + "]}");
  EXPECT_EQ(json::to_direct(std::string("a\"b\\c\n\x01")), R"("a\"b\\c\n\u0001")");
}

}  // namespace
}  // namespace zolv

namespace zolv {
namespace {

// A type with a reader of the parsed value, as a custom type may declare.
struct Tally {
  std::size_t entries = 0;
};
// A custom reader gets the parsed value itself and counts its array items plus its object members.
void json_read(const json::Value& value, Tally& out) { out.entries = value.items.size() + value.members.size(); }

struct WithTally {
  std::uint8_t id = 0;
  Tally tally;
  static constexpr std::string_view json_name = "WithTally";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("id", self.id);
    v("tally", self.tally);
  }
};

TEST(JsonSyntax, SkippedValuesMustStillBeWellFormed) {
  // Values under the unknown key x are skipped but still checked. Leading zeros, a bare dot, a
  // plus sign, NaN, trailing commas, bad escapes, lone surrogates, a raw tab, single quotes,
  // comments, missing separators, empty text and two values all fail.
  const char* bad[] = {
      R"({"x":01,"suit":"S","rank":2})",        R"({"x":1.,"suit":"S","rank":2})",
      R"({"x":.5,"suit":"S","rank":2})",        R"({"x":+1,"suit":"S","rank":2})",
      R"({"x":-,"suit":"S","rank":2})",         R"({"x":NaN,"suit":"S","rank":2})",
      R"({"x":[1,],"suit":"S","rank":2})",      R"({"x":{"a":1,},"suit":"S","rank":2})",
      R"({"x":"\q","suit":"S","rank":2})",      R"({"x":"\uD800","suit":"S","rank":2})",
      R"({"x":"\uDC00","suit":"S","rank":2})",  R"({"x":"\u12G4","suit":"S","rank":2})",
      "{\"x\":\"a\tb\",\"suit\":\"S\",\"rank\":2}", R"({"x":'a',"suit":"S","rank":2})",
      R"({"x":tru,"suit":"S","rank":2})",       R"({"x":1 /* c */,"suit":"S","rank":2})",
      R"({"suit":"S","rank":2,})",              R"({,"suit":"S","rank":2})",
      R"({"suit":"S" "rank":2})",               R"({"suit":"S","rank":2)",
      R"({"suit" "S","rank":2})",               R"({"x":[1 2],"suit":"S","rank":2})",
      R"({"x":"unterminated,"suit":"S","rank":2})", "",
      "   ",                                     R"({"suit":"S","rank":2}{})",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(json::decode<Card>(text), json::DecodeError);
  }
  const char* good[] = {
      R"({"x":-0.5e-3,"suit":"S","rank":2})",
      R"({"x":[true,false,null,"\"\\\/\b\f\n\r\t\u00e9\uD83D\uDE00",{"y":[[]]}],"suit":"S","rank":2})",
      R"({"x":18446744073709551616,"suit":"S","rank":2})",
      " \r\n\t{ \"suit\" : \"S\" , \"rank\" : 2 } \n",
  };
  for (const char* text : good) {
    SCOPED_TRACE(text);
    EXPECT_EQ(json::decode<Card>(text), (Card{Suit::S, 2}));
  }
}

TEST(JsonSyntax, DepthCapCountsEveryContainer) {
  // Builds a card whose extra key holds depth minus 1 nested arrays. The card object adds one
  // level, so nested(max_depth) reaches exactly the cap and nested(max_depth + 1) goes one past
  // it.
  auto nested = [](std::size_t depth) {
    return "{\"suit\":\"S\",\"rank\":2,\"x\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
  };
  EXPECT_EQ(json::decode<Card>(nested(json::max_depth)).rank, 2);
  EXPECT_THROW(json::decode<Card>(nested(json::max_depth + 1)), json::DecodeError);
  // A very deep input also throws.
  EXPECT_THROW(json::decode<Card>(nested(100000)), json::DecodeError);
}

TEST(JsonSyntax, StringsUnescape) {
  EXPECT_EQ(json::decode<std::string>(R"("a\"b\\c\/\n\u00e9\uD83D\uDE00")"), "a\"b\\c/\n\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(json::decode<std::string>(R"("plain")"), "plain");
  EXPECT_EQ(json::decode<std::vector<std::string>>(R"(["\u0041","b"])"), (std::vector<std::string>{"A", "b"}));
}

TEST(JsonSyntax, ParsedValuesKeepRepeatsAndKinds) {
  // The parsed tree keeps repeated keys in order. A non-negative integer becomes UInt, a negative
  // one Int, and a fractional one Float. The 64-bit maximum still fits UInt.
  json::Value value = json::parse(R"({"a":1,"a":-2,"b":[1.5,"s",true,null],"c":18446744073709551615})");
  ASSERT_EQ(value.kind, json::Value::Kind::Object);
  ASSERT_EQ(value.members.size(), 4u);
  EXPECT_EQ(value.members[0].second.kind, json::Value::Kind::UInt);
  EXPECT_EQ(value.members[1].second.kind, json::Value::Kind::Int);
  EXPECT_EQ(value.members[1].second.integer, -2);
  const auto& items = value.members[2].second.items;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].kind, json::Value::Kind::Float);
  EXPECT_EQ(items[1].text, "s");
  EXPECT_TRUE(items[2].boolean);
  EXPECT_EQ(items[3].kind, json::Value::Kind::Null);
  EXPECT_EQ(value.members[3].second.unsigned_integer, ~std::uint64_t{0});

  // The tally object has two members, p and q, so entries is 2. Keys may come in any order.
  WithTally read = json::decode<WithTally>(R"({"tally":{"p":1,"q":[2]},"id":7})");
  EXPECT_EQ(read.id, 7);
  EXPECT_EQ(read.tally.entries, 2u);
}

}  // namespace
}  // namespace zolv
