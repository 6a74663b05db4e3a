// Outside states (drafts, messages) are checked before they reach the engine:
// a tampered match or round is refused with a reason, and the process goes on.

#include "engine/match.h"
#include "engine/round.h"
#include "engine/validation.h"
#include "engine/view.h"
#include "engine/yorn/match.h"
#include "engine/yorn/validation.h"
#include "engine/yorn/view.h"
#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace zolv::engine_validation_test {
namespace {

using testing_support::RealEngineTest;

// A four-player match in play, as the engine produced it.
Json playingMatch() {
  // The deck is cut at 20 and hearts declared to reach a playing round. EXPECT is used because a
  // function that returns a value cannot use gtest's ASSERT.
  MatchState match = createMatch({{0, "You", false, {}}, {1, "", true, {}}, {2, "", true, {}}, {3, "", true, {}}}).match;
  RoundActionResult cut = cutDeck(match.round, match.round.hakemSeat, 20);
  EXPECT_TRUE(cut.isOk());
  // The hakem is read from the round as created, before the cut.
  RoundActionResult trump = declareTrump(*cut.round, match.round.hakemSeat, Suit::h);
  EXPECT_TRUE(trump.isOk());
  // Only the round is replaced. The match-level fields stay as createMatch made them.
  match.round = *trump.round;
  return match.toJson();
}

struct Tamper {
  const char* name;
  std::function<void(Json&)> apply;
};

// Only the name is printed, because std::function has no printable form.
void PrintTo(const Tamper& t, std::ostream* os) { *os << t.name; }

// RealEngineTest binds the engine in SetUp, and WithParamInterface supplies the tamper.
class EngineValidation : public RealEngineTest, public testing::WithParamInterface<Tamper> {};

TEST_P(EngineValidation, TamperedMatchIsRefusedAndTheEngineStillRuns) {
  const Json good = playingMatch();
  // The untouched snapshot must pass, so any refusal below comes from the tamper alone.
  ASSERT_NO_THROW(readCheckedMatch(good, 0));
  Json bad = good;
  GetParam().apply(bad);
  try {
    readCheckedMatch(bad, 0);
    FAIL() << "a tampered match was accepted";
  } catch (const std::exception& e) {
    // Any std::exception is accepted, but it must carry a non-empty reason.
    EXPECT_NE(std::string(e.what()), "");
  }
  // Refusing left the process and the engine as they were.
  const MatchState match = readCheckedMatch(good, 0);
  EXPECT_EQ(getPlayerView(match, 0).seat, 0);
}

// Returns a reference, so each tamper edits the nested round in place.
Json& round(Json& m) { return m["round"]; }

// The cases cover seats outside 0 to 3 (including 256), lists whose length differs from the seat
// or team count, ranks 1 and 15, a card shared by two hands, an empty hand for the seat to play,
// position 12, phases lacking the fields they need, players out of seat order, oversized round
// wins and a 1.0 seat.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineValidation,
    testing::Values(
        Tamper{"dealerSeat", [](Json& m) { m["dealerSeat"] = 4; }},
        Tamper{"dealerSeatWraps", [](Json& m) { m["dealerSeat"] = 256; }},
        Tamper{"roundDealer", [](Json& m) { round(m)["dealerSeat"] = 9; }},
        Tamper{"hakem", [](Json& m) { round(m)["hakemSeat"] = 7; }},
        Tamper{"turnSeat", [](Json& m) { round(m)["turnSeat"] = -1; }},
        Tamper{"threeHands", [](Json& m) { round(m)["hands"].erase(3); }},
        Tamper{"fiveVoidSets", [](Json& m) { round(m)["voidSuits"].push_back(Json::array()); }},
        Tamper{"threeTrickCounts", [](Json& m) { round(m)["tricksWon"].push_back(0); }},
        Tamper{"rankTooHigh", [](Json& m) { round(m)["hands"][0][0]["rank"] = 15; }},
        Tamper{"rankTooLow", [](Json& m) { round(m)["hands"][0][0]["rank"] = 1; }},
        Tamper{"repeatedCard", [](Json& m) { round(m)["hands"][1][0] = round(m)["hands"][0][0]; }},
        Tamper{"emptyTurnHand",
               [](Json& m) { round(m)["hands"][round(m)["turnSeat"].get<std::size_t>()] = Json::array(); }},
        Tamper{"trickSeat", [](Json& m) { round(m)["currentTrick"]["leadSeat"] = 4; }},
        Tamper{"deferredPosition", [](Json& m) { round(m)["deferredTrumpPosition"] = 12; }},
        Tamper{"revealWithoutPosition", [](Json& m) { round(m)["phase"] = "awaiting_deferred_reveal"; }},
        Tamper{"completeWithoutWinner", [](Json& m) { round(m)["phase"] = "complete"; }},
        Tamper{"winningTeam", [](Json& m) { round(m)["winningTeam"] = 2; }},
        Tamper{"winner", [](Json& m) { m["winner"] = 2; }},
        Tamper{"threePlayers", [](Json& m) { m["players"].erase(3); }},
        Tamper{"playersOutOfOrder", [](Json& m) { std::swap(m["players"][0], m["players"][1]); }},
        Tamper{"roundWinsLength", [](Json& m) { m["roundWins"] = Json::array({0}); }},
        Tamper{"roundWinsTooLarge", [](Json& m) { m["roundWins"][0] = 300; }},
        Tamper{"fractionalSeat", [](Json& m) { round(m)["turnSeat"] = 1.0; }},
        Tamper{"unknownPhase", [](Json& m) { round(m)["phase"] = "bidding"; }}),
    [](const testing::TestParamInfo<Tamper>& info) { return std::string(info.param.name); });

TEST_F(RealEngineTest, OwnSeatMustBeInTheRoster) {
  const Json good = playingMatch();
  // Seat 3 is the last in the roster, while 4 and -1 are outside it.
  EXPECT_NO_THROW(readCheckedMatch(good, 3));
  EXPECT_THROW(readCheckedMatch(good, 4), InvalidStateError);
  EXPECT_THROW(readCheckedMatch(good, -1), InvalidStateError);
  // matchProblem returns the reason as text instead of throwing.
  EXPECT_EQ(matchProblem(MatchState::fromJson(good), 4), std::optional<std::string>("the own seat is not in the roster"));
}

TEST_F(RealEngineTest, CheckedRoundReader) {
  const Json round = playingMatch()["round"];
  EXPECT_NO_THROW(readCheckedRound(round));
  Json bad = round;
  bad["hakemSeat"] = 4;
  // The round reader applies the same seat range on its own, so hakem 4 is refused.
  EXPECT_THROW(readCheckedRound(bad), InvalidStateError);
}

// Six-player states.
Json yornBiddingMatch() {
  // Six seats, with seat 0 the only human.
  std::vector<PlayerInfo> players{{0, "You", false, {}}};
  for (int seat = 1; seat < 6; ++seat) {
    players.push_back(PlayerInfo{seat, "", true, {}});
  }
  return yorn::createMatch(players).toJson();
}

class EngineYornValidation : public RealEngineTest, public testing::WithParamInterface<Tamper> {};

TEST_P(EngineYornValidation, TamperedMatchIsRefused) {
  const Json good = yornBiddingMatch();
  ASSERT_NO_THROW(yorn::readCheckedMatch(good, 0));
  Json bad = good;
  GetParam().apply(bad);
  // Any exception type counts as a refusal here.
  EXPECT_ANY_THROW(yorn::readCheckedMatch(bad, 0));
  // A good snapshot checked for seat 5, the highest, still yields that seat's view after the
  // refusal.
  EXPECT_EQ(yorn::getPlayerView(yorn::readCheckedMatch(good, 5), 5).seat, 5);
}

// The six-seat cases cover seats and teams out of range, five players or hands, a rank of 2 in the
// deck, a kavro ask or play with no bidder, no_bid without an outcome, bidding round 4 and a phase
// word from the four-player game.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineYornValidation,
    testing::Values(Tamper{"dealerSeat", [](Json& m) { m["dealerSeat"] = 6; }},
                    Tamper{"leadingTeam", [](Json& m) { m["leadingTeam"] = 2; }},
                    Tamper{"fivePlayers", [](Json& m) { m["players"].erase(5); }},
                    Tamper{"fiveHands", [](Json& m) { round(m)["hands"].erase(5); }},
                    Tamper{"bidTurnSeat", [](Json& m) { round(m)["bidTurnSeat"] = 6; }},
                    Tamper{"bidOrderSeat", [](Json& m) { round(m)["bidOrder"][0] = 9; }},
                    Tamper{"rankTwo", [](Json& m) { round(m)["remainingDeck"][0]["rank"] = 2; }},
                    Tamper{"kavroAskWithoutBidder", [](Json& m) { round(m)["pendingKavroSeat"] = 1; }},
                    Tamper{"playWithoutBidder", [](Json& m) { round(m)["phase"] = "playing"; }},
                    Tamper{"noBidWithoutOutcome", [](Json& m) { round(m)["phase"] = "no_bid"; }},
                    Tamper{"biddingRound", [](Json& m) { round(m)["biddingRound"] = 4; }},
                    Tamper{"fourPlayerPhase", [](Json& m) { round(m)["phase"] = "awaiting_trump"; }}),
    [](const testing::TestParamInfo<Tamper>& info) { return std::string(info.param.name); });

TEST_F(RealEngineTest, YornOwnSeatMustBeInTheRoster) {
  // Seat 6 is one past the six-seat roster.
  EXPECT_THROW(yorn::readCheckedMatch(yornBiddingMatch(), 6), InvalidStateError);
}

}  // namespace
}  // namespace zolv::engine_validation_test

namespace zolv::engine_validation_test {
namespace {

TEST_F(RealEngineTest, SeatViewsFromOutsideAreChecked) {
  // Seat 1's view, written to text, stands for a view arriving from outside.
  const Json good = getPlayerView(MatchState::fromJson(playingMatch()), 1).toJson();
  EXPECT_NO_THROW(readCheckedPlayerView(good));
  // Each key gets a bad value on its own fresh copy, so each refusal is tied to that key alone.
  for (const auto& [key, value] : std::vector<std::pair<std::string, Json>>{
           {"seat", 4}, {"turnSeat", 300}, {"tricksWon", Json::array({0})}, {"deferredTrumpPosition", 12}}) {
    Json bad = good;
    bad[key] = value;
    EXPECT_THROW(readCheckedPlayerView(bad), InvalidStateError) << key;
  }
  Json badCard = good;
  // A rank of 256 is refused, not read as some smaller rank.
  badCard["ownHand"][0]["rank"] = 256;
  EXPECT_THROW(readCheckedPlayerView(badCard), InvalidStateError);
  Json badPlay = good;
  // A trick play from seat 9, outside the four seats.
  badPlay["currentTrick"]["plays"] = Json::parse(R"([{"seat":9,"card":{"suit":"S","rank":4}}])");
  EXPECT_THROW(readCheckedPlayerView(badPlay), InvalidStateError);
}

// One deck: a view whose own hand and trick in progress repeat a card is
// refused, whichever places the copies stand in.
TEST_F(RealEngineTest, SeatViewsRepeatingACardAreRefused) {
  const Json four = getPlayerView(MatchState::fromJson(playingMatch()), 1).toJson();
  // Seat 3's view is taken before the deal, so its hand is replaced just below.
  Json six = yorn::getPlayerView(yorn::MatchState::fromJson(yornBiddingMatch()), 3).toJson();
  // Before the deal: a hand of three distinct cards to tamper with.
  six["ownHand"] = Json::parse(R"([{"suit":"S","rank":14},{"suit":"H","rank":13},{"suit":"D","rank":12}])");
  ASSERT_GE(four["ownHand"].size(), 2u);
  ASSERT_NO_THROW(readCheckedPlayerView(four));
  ASSERT_NO_THROW(yorn::readCheckedPlayerView(six));
  // Builds one trick entry in the shape the views use.
  const auto play = [](int seat, const Json& card) { return Json{{"seat", seat}, {"card", card}}; };
  struct Case {
    std::string name;
    std::function<void(Json&)> tamper;
  };
  const std::vector<Case> cases{
      {"the hand is one card many times",
       [](Json& v) {
         v["ownHand"] = Json::array();
         // Eight copies of one card.
         for (int i = 0; i < 8; ++i) v["ownHand"].push_back(Json{{"suit", "H"}, {"rank", 12}});
       }},
      {"two hand cards alike", [](Json& v) { v["ownHand"][1] = v["ownHand"][0]; }},
      {"a hand card also in the trick",
       [&](Json& v) {
         // The leader is shown playing a card that is still in the hand.
         const int lead = v["currentTrick"]["leadSeat"].get<int>();
         v["currentTrick"]["plays"] = Json::array({play(lead, v["ownHand"][0])});
       }},
      {"one card played twice to the trick",
       [&](Json& v) {
         const Json card{{"suit", "C"}, {"rank", 14}};
         // The ace of clubs is first removed from the hand, so the only repeat is inside the
         // trick. erase_if edits the view's underlying array in place.
         std::erase_if(v["ownHand"].get_ref<Json::array_t&>(), [&](const Json& c) { return c == card; });
         // Seats 0 and 1 are valid in both games, so only the repeated card can cause the refusal.
         v["currentTrick"]["plays"] = Json::array({play(0, card), play(1, card)});
       }},
  };
  for (const Case& c : cases) {
    Json badFour = four;
    c.tamper(badFour);
    // Each tamper is applied to both views, since both share the ownHand and currentTrick shapes.
    EXPECT_THROW(readCheckedPlayerView(badFour), InvalidStateError) << "four players: " << c.name;
    Json badSix = six;
    c.tamper(badSix);
    EXPECT_THROW(yorn::readCheckedPlayerView(badSix), InvalidStateError) << "six players: " << c.name;
  }
  // Thirteen copies, as a hostile snapshot sent them.
  Json thirteen = four;
  thirteen["ownHand"] = Json::array();
  // Thirteen copies of a single card.
  for (int i = 0; i < 13; ++i) thirteen["ownHand"].push_back(Json{{"suit", "S"}, {"rank", 14}});
  EXPECT_THROW(readCheckedPlayerView(thirteen), InvalidStateError);
}

TEST_F(RealEngineTest, YornSeatViewsFromOutsideAreChecked) {
  const Json good = yorn::getPlayerView(yorn::MatchState::fromJson(yornBiddingMatch()), 3).toJson();
  EXPECT_NO_THROW(yorn::readCheckedPlayerView(good));
  for (const auto& [key, value] : std::vector<std::pair<std::string, Json>>{
           {"seat", 6}, {"bidTurnSeat", -1}, {"pendingKavroSeat", 7}, {"leadingTeam", 2}}) {
    Json bad = good;
    bad[key] = value;
    EXPECT_THROW(yorn::readCheckedPlayerView(bad), InvalidStateError) << key;
  }
}

}  // namespace
}  // namespace zolv::engine_validation_test
