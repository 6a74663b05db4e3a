// Readers and writers of the six-player model.

#include "engine/yorn/types.h"

#include <gtest/gtest.h>

namespace zolv::yorn::engine_yorn_types_test {
namespace {

// Turns the literal JSON texts below into Json values.
Json parse(const std::string& text) { return Json::parse(text); }

// A hand in bidding with every nullable field null and no outcome key. Tests compare dumps against
// this exact text, so its key order and compact spacing must match what toJson writes.
const char* kBiddingHand =
    R"({"handNumber":1,"dealerSeat":5,"phase":"bidding","biddingRound":1,"bidMinimum":6,"highestBid":null,)"
    R"("bidOrder":[0,1,2,3,4],"bidStep":0,"bidTurnSeat":0,"bidderSeat":null,"kavroSuit":null,)"
    R"("pendingKavroSeat":null,"hands":[[],[],[],[],[],[]],"remainingDeck":[],"turnSeat":0,)"
    R"("currentTrick":{"leadSeat":0,"plays":[]},"trickHistory":[],"tricksWon":[0,0],)"
    R"("voidSuits":[[],[],[],[],[],[]]})";

// Reading and then writing must reproduce the text byte for byte. That shows nulls are written as
// null and that no outcome key is added while there is none.
TEST(EngineYornTypes, BiddingHandWritesNullsAndNoOutcome) {
  const RoundState hand = RoundState::fromJson(parse(kBiddingHand));
  EXPECT_EQ(hand.phase, RoundPhase::bidding);
  EXPECT_EQ(hand.toJson().dump(), kBiddingHand);
}

// An outcome without a bidderSucceeded key reads as empty and is written back with an explicit
// null, so three states survive. Setting true or false must read back as that value.
TEST(EngineYornTypes, NoBidHandKeepsThreeStateOutcome) {
  Json json = parse(kBiddingHand);
  json["phase"] = "no_bid";
  json["outcome"] = parse(R"({"awardedTeam":1,"points":1})");
  const RoundState hand = RoundState::fromJson(json);
  EXPECT_EQ(hand.phase, RoundPhase::noBid);
  ASSERT_TRUE(hand.outcome);
  EXPECT_FALSE(hand.outcome->bidderSucceeded);
  EXPECT_EQ(hand.toJson()["outcome"].dump(), R"({"awardedTeam":1,"points":1,"bidderSucceeded":null})");
  for (bool succeeded : {true, false}) {
    json["outcome"]["bidderSucceeded"] = succeeded;
    EXPECT_EQ(RoundState::fromJson(json).outcome->bidderSucceeded, std::optional<bool>(succeeded));
  }
}

// An amount of 7.0 must be refused with TypeError, so a whole number written as a float is not
// taken as an integer.
TEST(EngineYornTypes, BidReadsStrictly) {
  const Bid bid = Bid::fromJson(parse(R"({"seat":4,"amount":7})"));
  EXPECT_EQ(bid, (Bid{4, 7}));
  EXPECT_EQ(bid.toJson().dump(), R"({"seat":4,"amount":7})");
  EXPECT_THROW(Bid::fromJson(parse(R"({"seat":4,"amount":7.0})")), TypeError);
}

// A phase word this reader does not know throws ArgumentError naming the word. toString writes the
// enum name after a "RoundPhase." prefix.
TEST(EngineYornTypes, PhaseReaderRefusesFourPlayerWords) {
  try {
    phaseFromJson("awaiting_trump");
    FAIL() << "expected a failure";
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(), "unknown Yorn RoundPhase: awaiting_trump");
  }
  EXPECT_EQ(toString(RoundPhase::noBid), "RoundPhase.noBid");
}

// A minimal match in JSON: six players carrying only a seat and a bot flag, the bidding hand as
// its round, and no log or winner keys.
Json match() {
  Json m = Json::object();
  m["players"] = Json::array();
  for (int seat = 0; seat < 6; ++seat) {
    m["players"].push_back(Json{{"seat", seat}, {"isBot", seat != 0}});
  }
  m["dealerSeat"] = 5;
  m["leadingTeam"] = 0;
  m["lead"] = 0;
  m["handNumber"] = 1;
  m["status"] = "in_progress";
  m["round"] = parse(kBiddingHand);
  return m;
}

// The absent log reads as empty and is written last as an empty array, while an absent winner
// stays absent. An unknown status word reads as complete instead of throwing.
TEST(EngineYornTypes, MatchWritesLogLastAndNoWinnerWhenNone) {
  const MatchState read = MatchState::fromJson(match());
  EXPECT_TRUE(read.log.empty());
  const Json written = read.toJson();
  EXPECT_FALSE(written.contains("winner"));
  std::string order;
  for (auto it = written.begin(); it != written.end(); ++it) {
    order += it.key() + ",";
  }
  // Fixes the key order of the written match, so reordering toJson breaks this check.
  EXPECT_EQ(order, "players,dealerSeat,leadingTeam,lead,handNumber,status,round,log,");
  EXPECT_EQ(written["log"], Json::array());
  Json odd = match();
  odd["status"] = "weird";
  EXPECT_EQ(MatchState::fromJson(odd).status, MatchStatus::complete);
}

// A view with no kavroSuit key reads as having no trump. Writing it adds kavroSuit as null, for 17
// keys in all, and reading that output back gives an equal view.
TEST(EngineYornTypes, ViewWithoutKavroKeyReadsNoTrumpAndWritesEveryKey) {
  Json view = parse(
      R"({"seat":2,"dealerSeat":5,"phase":"playing","biddingRound":2,"bidMinimum":7,)"
      R"("highestBid":{"seat":1,"amount":7},"bidTurnSeat":1,"bidderSeat":1,"pendingKavroSeat":null,)"
      R"("ownHand":[{"suit":"C","rank":3}],"turnSeat":1,"currentTrick":{"leadSeat":1,"plays":[]},)"
      R"("tricksWon":[0,0],"leadingTeam":1,"lead":12,"handNumber":4})");
  const PlayerView read = PlayerView::fromJson(view);
  EXPECT_FALSE(read.kavroSuit);
  const Json written = read.toJson();
  EXPECT_TRUE(written.contains("kavroSuit"));
  EXPECT_TRUE(written["kavroSuit"].is_null());
  EXPECT_EQ(written.size(), 17u);
  EXPECT_EQ(PlayerView::fromJson(written), read);
}

// A fully filled match view, including teammates, hand sizes, a played card and a void suit, must
// write back the very text it was read from.
TEST(EngineYornTypes, MatchViewRoundTrips) {
  const char* text =
      R"({"seat":0,"teammateSeats":[2,4],"dealerSeat":5,"phase":"playing","biddingRound":1,"bidMinimum":6,)"
      R"("highestBid":{"seat":0,"amount":8},"bidTurnSeat":0,"bidderSeat":0,"kavroSuit":"H",)"
      R"("pendingKavroSeat":null,"ownHand":[],"handSizes":[0,1,1,1,1,1],"turnSeat":1,)"
      R"("currentTrick":{"leadSeat":0,"plays":[{"seat":0,"card":{"suit":"H","rank":9}}]},"trickHistory":[],)"
      R"("tricksWon":[7,0],"voidSuits":[[],[],["S"],[],[],[]],"leadingTeam":0,"lead":3,"handNumber":2})";
  EXPECT_EQ(MatchView::fromJson(parse(text)).toJson().dump(), text);
}

}  // namespace
}  // namespace zolv::yorn::engine_yorn_types_test
