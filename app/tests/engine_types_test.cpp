// Readers and writers of the shared card types and the four-player model.

#include "engine/types.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <unordered_set>

namespace zolv::engine_types_test {
namespace {

// Wraps Json::parse so the cases below can be written as text.
Json parse(const std::string& text) { return Json::parse(text); }

TEST(EngineTypesCard, ReadsAndWritesTheEngineForm) {
  // The engine form uses an upper-case suit letter and an integer rank.
  const Card ace = Card::fromJson(parse(R"({"suit":"H","rank":14})"));
  EXPECT_EQ(ace, (Card{Suit::h, 14}));
  // Writing gives suit before rank, reproducing the text that was read.
  EXPECT_EQ(ace.toJson().dump(), R"({"suit":"H","rank":14})");
}

// kind selects the expected exception: "state" means StateError, and anything else means
// TypeError.
struct BadCard {
  const char* text;
  const char* kind;
};

void PrintTo(const BadCard& c, std::ostream* os) { *os << c.text; }

class EngineTypesBadCard : public testing::TestWithParam<BadCard> {};

TEST_P(EngineTypesBadCard, IsRefused) {
  const BadCard& c = GetParam();
  const Json json = parse(c.text);
  // Only the literal "state" picks StateError. Any other kind text falls through to TypeError.
  if (std::string(c.kind) == "state") {
    EXPECT_THROW(Card::fromJson(json), StateError);
  } else {
    EXPECT_THROW(Card::fromJson(json), TypeError);
  }
}

// Lower-case or unknown suit letters raise StateError. A rank that is not a JSON integer, even one
// of integral value such as 14.0 or 1.4e1, raises TypeError, as do a missing rank, a null or
// numeric suit and an array in place of an object.
INSTANTIATE_TEST_SUITE_P(Cases, EngineTypesBadCard,
                         testing::Values(BadCard{R"({"suit":"h","rank":14})", "state"},
                                         BadCard{R"({"suit":"X","rank":14})", "state"},
                                         BadCard{R"({"suit":"H","rank":14.0})", "type"},
                                         BadCard{R"({"suit":"H","rank":1.4e1})", "type"},
                                         BadCard{R"({"suit":"H","rank":"14"})", "type"},
                                         BadCard{R"({"suit":"H"})", "type"},
                                         BadCard{R"({"suit":null,"rank":14})", "type"},
                                         BadCard{R"({"suit":1,"rank":14})", "type"},
                                         BadCard{R"(["H",14])", "type"}));

TEST(EngineTypesCard, UnknownSuitSaysNoElement) {
  try {
    // The lower-case letter is refused with the fixed text "No element", which does not name the
    // letter.
    suitFromJson("h");
    FAIL() << "expected a failure";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "No element");
  }
}

TEST(EngineTypesCard, EqualityAndHashFollowSuitAndRank) {
  const Card a{Suit::h, 14};
  const Card b = Card::fromJson(parse(R"({"suit":"H","rank":14})"));
  EXPECT_EQ(a, b);
  // Cards that compare equal must also hash equal.
  EXPECT_EQ(std::hash<Card>{}(a), std::hash<Card>{}(b));
  EXPECT_NE(a, (Card{Suit::s, 14}));
  EXPECT_NE(a, (Card{Suit::h, 13}));
  // a and b are one element, so the set holds two cards.
  std::unordered_set<Card> set{a, b, Card{Suit::s, 14}};
  EXPECT_EQ(set.size(), 2u);
}

TEST(EngineTypesCard, TextForms) {
  // toString gives "Type.member", while suitToJson gives the engine letter.
  EXPECT_EQ(toString(Suit::s), "Suit.s");
  EXPECT_EQ(suitToJson(Suit::c), "C");
  EXPECT_EQ(toString(MatchStatus::inProgress), "MatchStatus.inProgress");
  EXPECT_EQ(toString(RoundPhase::awaitingDeferredReveal), "RoundPhase.awaitingDeferredReveal");
}

TEST(EngineTypesPlayer, NameIsReadAvatarNeverAndOnlyEngineKeysWritten) {
  // A missing name reads as the empty string.
  const PlayerInfo noName = PlayerInfo::fromJson(parse(R"({"seat":2,"isBot":true})"));
  EXPECT_EQ(noName.name, "");
  const PlayerInfo withAvatar =
      PlayerInfo::fromJson(parse(R"({"seat":1,"name":"Ana","isBot":false,"avatarId":"fox"})"));
  EXPECT_EQ(withAvatar.name, "Ana");
  // avatarId is not read even when the text has it.
  EXPECT_FALSE(withAvatar.avatarId.has_value());
  const PlayerInfo local{3, "Ana", false, "fox"};
  // Only seat and isBot are written; name and avatar stay local.
  EXPECT_EQ(local.toJson().dump(), R"({"seat":3,"isBot":false})");
  // isBot is required and must be a JSON boolean, so 1 is refused.
  EXPECT_THROW(PlayerInfo::fromJson(parse(R"({"seat":1})")), TypeError);
  EXPECT_THROW(PlayerInfo::fromJson(parse(R"({"seat":1,"isBot":1})")), TypeError);
}

TEST(EngineTypesPlayer, MergeRosterIdentity) {
  const std::vector<PlayerInfo> engine{{0, "", false, {}}, {1, "", true, {}}, {2, "", true, {}}, {3, "", true, {}}};
  const std::vector<PlayerInfo> roster{{0, "You", false, "owl"}, {1, "Bea", false, "cat"}, {2, "Cy", true, {}}};
  // The engine list sets the length and the bot flag, and roster entries supply the name and
  // avatar for matching seats.
  const auto merged = mergeRosterIdentity(engine, roster);
  ASSERT_EQ(merged.size(), 4u);
  EXPECT_EQ(merged[0], (PlayerInfo{0, "You", false, "owl"}));
  // The roster marks seat 1 human, yet the merged entry keeps the engine's true.
  EXPECT_EQ(merged[1], (PlayerInfo{1, "Bea", true, "cat"}));  // the engine's bot flag wins
  EXPECT_EQ(merged[2], (PlayerInfo{2, "Cy", true, {}}));
  EXPECT_EQ(merged[3], (PlayerInfo{3, "", true, {}}));  // no roster entry: kept as read
}

// A round awaiting its cut with every optional key absent. Its key order is the order the writer
// must reproduce.
const char* kFreshRound =
    R"({"roundNumber":1,"dealerSeat":3,"hakemSeat":2,"trumpSuit":null,"hands":[[],[],[],[]],)"
    R"("remainingDeck":[{"suit":"S","rank":2}],"phase":"awaiting_cut","turnSeat":2,)"
    R"("currentTrick":{"leadSeat":2,"plays":[]},"trickHistory":[],"tricksWon":[0,0],)"
    R"("voidSuits":[[],[],[],[]]})";

TEST(EngineTypesRound, FreshRoundRoundTripsInEngineOrder) {
  const RoundState round = RoundState::fromJson(parse(kFreshRound));
  EXPECT_FALSE(round.trumpSuit);
  EXPECT_FALSE(round.deferredTrumpPosition);
  EXPECT_FALSE(round.winningTeam);
  EXPECT_FALSE(round.kot);
  EXPECT_FALSE(round.gKot);
  // The byte-equal dump shows that an empty trumpSuit is written as null, while an empty
  // deferredTrumpPosition, winningTeam, kot or gKot is left out.
  EXPECT_EQ(round.toJson().dump(), kFreshRound);
}

TEST(EngineTypesRound, OptionalKeysFollowTheirRules) {
  RoundState round = RoundState::fromJson(parse(kFreshRound));
  round.kot = true;
  round.winningTeam = 0;
  round.deferredTrumpPosition = 13;
  round.trumpSuit = Suit::d;
  Json written = round.toJson();
  EXPECT_EQ(written["trumpSuit"], "D");
  EXPECT_EQ(written["deferredTrumpPosition"], 13);
  EXPECT_EQ(written["winningTeam"], 0);
  EXPECT_EQ(written["kot"], true);
  // gKot is left out while false, though a true kot is written.
  EXPECT_FALSE(written.contains("gKot"));
  round.gKot = true;
  written = round.toJson();
  std::vector<std::string> keys;
  for (auto it = written.begin(); it != written.end(); ++it) {
    keys.push_back(it.key());
  }
  ASSERT_GE(keys.size(), 2u);
  // Once both are set, kot and gKot are the last two keys, in that order.
  EXPECT_EQ(keys[keys.size() - 2], "kot");
  EXPECT_EQ(keys.back(), "gKot");
  // Reading the written text back gives an equal round.
  EXPECT_EQ(RoundState::fromJson(written), round);
}

TEST(EngineTypesRound, KotFlagsReadNullAsFalse) {
  Json json = parse(kFreshRound);
  // A null or false kot flag reads as false. A number is refused with TypeError.
  json["kot"] = nullptr;
  json["gKot"] = false;
  const RoundState round = RoundState::fromJson(json);
  EXPECT_FALSE(round.kot);
  EXPECT_FALSE(round.gKot);
  json["kot"] = 1;
  EXPECT_THROW(RoundState::fromJson(json), TypeError);
}

TEST(EngineTypesRound, VoidSuitsDropDuplicatesAndKeepOrder) {
  Json json = parse(kFreshRound);
  // Seat 0 lists hearts twice, and seat 3 lists clubs before spades.
  json["voidSuits"] = parse(R"([["H","H"],[],[],["C","S"]])");
  const RoundState round = RoundState::fromJson(json);
  // The duplicate is dropped and first-seen order is kept, so clubs stay ahead of spades.
  EXPECT_EQ(round.voidSuits[0], (SuitSet{Suit::h}));
  EXPECT_TRUE(round.voidSuits[1].empty());
  EXPECT_EQ(round.voidSuits[3], (SuitSet{Suit::c, Suit::s}));
  // The written lists carry no duplicates.
  EXPECT_EQ(round.toJson()["voidSuits"].dump(), R"([["H"],[],[],["C","S"]])");
}

struct BadRound {
  const char* key;
  const char* value;  // JSON, or nullptr to remove the key
};

void PrintTo(const BadRound& c, std::ostream* os) { *os << c.key << "=" << (c.value ? c.value : "(removed)"); }

class EngineTypesBadRound : public testing::TestWithParam<BadRound> {};

TEST_P(EngineTypesBadRound, IsRefused) {
  Json json = parse(kFreshRound);
  // A null value means the key is erased rather than replaced.
  if (GetParam().value == nullptr) {
    json.erase(GetParam().key);
  } else {
    json[GetParam().key] = parse(GetParam().value);
  }
  // Any exception type counts as a refusal here.
  EXPECT_ANY_THROW(RoundState::fromJson(json));
}

// The cases cover missing required keys, 1.0 and 11.5 where integers are needed, a null seat,
// lower-case or numeric suits, cards that are not objects, a string trick count and containers of
// the wrong kind.
INSTANTIATE_TEST_SUITE_P(Cases, EngineTypesBadRound,
                         testing::Values(BadRound{"hands", nullptr}, BadRound{"phase", nullptr},
                                         BadRound{"roundNumber", "1.0"}, BadRound{"dealerSeat", "null"},
                                         BadRound{"trumpSuit", "\"s\""}, BadRound{"trumpSuit", "3"},
                                         BadRound{"deferredTrumpPosition", "11.5"},
                                         BadRound{"hands", "[[1],[],[],[]]"}, BadRound{"hands", "[{},[],[],[]]"},
                                         BadRound{"tricksWon", "[0,\"1\"]"}, BadRound{"voidSuits", "[[\"h\"]]"},
                                         BadRound{"currentTrick", "[]"}, BadRound{"trickHistory", "[1]"}));

TEST(EngineTypesRound, PhaseReaderNamesTheWord) {
  Json json = parse(kFreshRound);
  json["phase"] = "bidding";
  try {
    RoundState::fromJson(json);
    FAIL() << "expected a failure";
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(), "unknown RoundPhase: bidding");
  }
  // Every accepted phase word is written back unchanged.
  for (const char* word : {"awaiting_cut", "awaiting_trump", "awaiting_deferred_reveal", "playing", "complete"}) {
    json["phase"] = word;
    EXPECT_EQ(RoundState::fromJson(json).toJson()["phase"], word);
  }
}

// A minimal match around kFreshRound, with neither log nor winner.
Json freshMatch() {
  Json match = Json::object();
  match["players"] = parse(R"([{"seat":0,"isBot":false},{"seat":1,"isBot":true},)"
                           R"({"seat":2,"isBot":true},{"seat":3,"isBot":true}])");
  match["dealerSeat"] = 3;
  match["roundWins"] = parse("[0,0]");
  match["roundNumber"] = 1;
  match["status"] = "in_progress";
  match["round"] = parse(kFreshRound);
  return match;
}

TEST(EngineTypesMatch, LogIsOptionalOnReadAndAlwaysWrittenLast) {
  Json json = freshMatch();
  // A missing log reads as empty, and so does a null log.
  const MatchState withoutLog = MatchState::fromJson(json);
  EXPECT_TRUE(withoutLog.log.empty());
  json["log"] = nullptr;
  EXPECT_TRUE(MatchState::fromJson(json).log.empty());
  const Json written = withoutLog.toJson();
  EXPECT_FALSE(written.contains("winner"));
  // The log is the last key and is written as an empty array even when none was read. An absent
  // winner is not written.
  EXPECT_EQ((--written.end()).key(), "log");
  EXPECT_EQ(written["log"], Json::array());
  json["log"] = parse(R"(["You cut the deck."])");
  EXPECT_EQ(MatchState::fromJson(json).log, std::vector<std::string>{"You cut the deck."});
  json["log"] = parse(R"(["ok", 3])");
  // A non-string log entry is refused with TypeError.
  EXPECT_THROW(MatchState::fromJson(json), TypeError);
}

TEST(EngineTypesMatch, WriterKeepsEngineKeyOrder) {
  Json json = freshMatch();
  json["status"] = "complete";
  json["winner"] = 1;
  const Json written = MatchState::fromJson(json).toJson();
  std::string order;
  for (auto it = written.begin(); it != written.end(); ++it) {
    order += it.key() + ",";
  }
  // When set, winner is written between status and round.
  EXPECT_EQ(order, "players,dealerSeat,roundWins,roundNumber,status,winner,round,log,");
}

struct StatusCase {
  const char* text;
  MatchStatus expected;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class EngineTypesMatchStatus : public testing::TestWithParam<StatusCase> {};

// Any status text other than in_progress reads as complete, the empty string included.
TEST_P(EngineTypesMatchStatus, UnknownReadsAsComplete) {
  Json json = freshMatch();
  json["status"] = GetParam().text;
  EXPECT_EQ(MatchState::fromJson(json).status, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineTypesMatchStatus,
                         testing::Values(StatusCase{"in_progress", MatchStatus::inProgress},
                                         StatusCase{"complete", MatchStatus::complete},
                                         StatusCase{"paused", MatchStatus::complete},
                                         StatusCase{"", MatchStatus::complete}));

TEST(EngineTypesViews, MatchViewReadsAsPlayerViewAndRoundTrips) {
  const char* matchView =
      R"({"seat":0,"teammateSeat":2,"dealerSeat":3,"hakemSeat":2,"trumpSuit":"S","deferredTrumpPosition":11,)"
      R"("ownHand":[{"suit":"D","rank":12}],"handSizes":[1,1,1,1],"phase":"playing","turnSeat":0,)"
      R"("currentTrick":{"leadSeat":0,"plays":[]},"trickHistory":[],"tricksWon":[3,2],"roundWins":[1,4],)"
      R"("roundNumber":5,"voidSuits":[[],["H"],[],[]]})";
  const MatchView full = MatchView::fromJson(parse(matchView));
  // A MatchView reads and writes back byte for byte, with keys in the same order.
  EXPECT_EQ(full.toJson().dump(), matchView);
  // The same text is read as a PlayerView, whose written form lacks teammateSeat, handSizes,
  // trickHistory and voidSuits.
  const PlayerView seat = PlayerView::fromJson(parse(matchView));
  EXPECT_EQ(seat.ownHand, std::vector<Card>{(Card{Suit::d, 12})});
  EXPECT_EQ(seat.toJson().dump(),
            R"({"seat":0,"dealerSeat":3,"hakemSeat":2,"trumpSuit":"S","deferredTrumpPosition":11,)"
            R"("ownHand":[{"suit":"D","rank":12}],"phase":"playing","turnSeat":0,)"
            R"("currentTrick":{"leadSeat":0,"plays":[]},"tricksWon":[3,2],"roundWins":[1,4],"roundNumber":5})");
}

// Text from outside may nest 64 levels and no more; deeper text is refused
// while parsing, however deep it goes, so nothing recurses on its depth.
TEST(EngineTypesOutsideText, NestingIsBoundedAtSixtyFour) {
  // `depth` containers around the value 1.
  const auto nested = [](int depth, const std::string& open, const std::string& close) {
    std::string text;
    // Openers are repeated depth times around the value 1 and closed to match. An empty closer
    // leaves the text unterminated.
    for (int i = 0; i < depth; ++i) text += open;
    text += "1";
    for (int i = 0; i < depth; ++i) text += close;
    return text;
  };
  // For shallow text, parseOutside returns the same value as Json::parse.
  EXPECT_EQ(json_read::parseOutside(R"({"a":[1,{"b":null}]})"), parse(R"({"a":[1,{"b":null}]})"));
  // Sixty-four nested arrays are the limit and are accepted.
  EXPECT_NO_THROW(json_read::parseOutside(nested(64, "[", "]")));
  // Sixty-three objects inside one array also make sixty-four levels.
  EXPECT_NO_THROW(json_read::parseOutside("[" + nested(63, "{\"k\":", "}") + "]"));
  // Sixty-five levels of either kind, 200000 arrays and an unterminated text 100000 deep must all
  // fail on depth. The last shows the depth check fires before the parser reaches the missing end.
  for (const std::string& text : {nested(65, "[", "]"), nested(65, "{\"k\":", "}"), nested(200000, "[", "]"),
                                  "{\"x\":" + nested(100000, "[", "") /* cut short as well */}) {
    try {
      json_read::parseOutside(text);
      ADD_FAILURE() << "a text nested too deep was read";
    } catch (const TypeError& e) {
      // The message must mention the limit 64.
      EXPECT_NE(std::string(e.what()).find("64"), std::string::npos) << e.what();
    }
  }
  // A shallow text that is cut short still raises the parser's own parse_error, not TypeError.
  EXPECT_THROW(json_read::parseOutside("{\"a\":"), Json::parse_error);
}

}  // namespace
}  // namespace zolv::engine_types_test
