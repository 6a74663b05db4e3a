#include <gtest/gtest.h>

#include "json.h"
#include "types.h"

namespace zolv {
namespace {

TEST(JsonCodec, CardReadsInEveryForm) {
  for (const char* text : {R"({"rank":14,"suit":"S"})", R"({"suit":"S","rank":14})", R"(["S",14])",
                           R"({"suit":{"S":null},"rank":14,"extra":[1,{"a":2}]})"}) {
    SCOPED_TRACE(text);
    Card card = json::decode<Card>(text);
    EXPECT_EQ(card, (Card{Suit::S, 14}));
  }
  EXPECT_EQ(json::decode<Card>(R"({"suit":"S","rank":99})").rank, 99);
}

TEST(JsonCodec, CardRejections) {
  struct Case {
    const char* text;
    const char* needle;
  };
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
  std::string deep(200, '[');
  deep += std::string(200, ']');
  EXPECT_THROW(json::parse(deep), json::DecodeError);
  EXPECT_TRUE(json::is_valid_utf8("\"\xE2\x99\xA6\""));
  EXPECT_FALSE(json::is_valid_utf8("\xFF"));
  EXPECT_FALSE(json::is_valid_utf8("\xC0\x80"));
  EXPECT_FALSE(json::is_valid_utf8("\xED\xA0\x80"));
}

TEST(JsonCodec, RoundWritesDirectAndSorted) {
  RoundState round;
  round.void_suits[0].insert(Suit::C);
  round.void_suits[0].insert(Suit::H);
  std::string direct = json::to_direct(round);
  EXPECT_EQ(direct.rfind("{\"roundNumber\":1,\"dealerSeat\":0,\"hakemSeat\":0,\"trumpSuit\":null,\"hands\"", 0), 0u)
      << direct;
  EXPECT_EQ(direct.find("deferredTrumpPosition"), std::string::npos);
  EXPECT_NE(direct.find("\"voidSuits\":[[\"H\",\"C\"],[],[],[]]"), std::string::npos);
  std::string sorted = json::dump(json::to_generic(round));
  EXPECT_EQ(sorted.rfind("{\"currentTrick\":{\"leadSeat\":0,\"plays\":[]},\"dealerSeat\":0,\"hakemSeat\":0", 0), 0u)
      << sorted;
  EXPECT_EQ(json::decode<RoundState>(direct), round);
  EXPECT_EQ(json::decode<RoundState>(sorted), round);
}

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
  three["voidSuits"] = json::Generic::parse(R"([["H","H"],[],[]])");
  EXPECT_THROW(json::decode<RoundState>(json::dump(three)), json::DecodeError);
  three["voidSuits"] = json::Generic::parse(R"([["H","H"],[],[],[]])");
  auto back = json::decode<RoundState>(json::dump(three));
  EXPECT_TRUE(back.void_suits[0].contains(Suit::H));
  EXPECT_EQ(back.void_suits[0].size(), 1u);
}

}  // namespace
}  // namespace zolv
