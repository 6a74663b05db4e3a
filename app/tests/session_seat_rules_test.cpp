/*
 * Tests each game's seat rules on hand-built round states: for each phase, which ask the round
 * makes and which seat must answer; whether an action fits the current ask; how a scripted
 * player's callbacks become actions; and how event maps filter a JSON array. kavroRound and
 * yornRound give every seat field a distinct value, so an expected seat shows which field a rule
 * read.
 */
#include "session/kavro_seat_rules.h"
#include "session/yorn_seat_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zolv::session_seat_rules_test {
namespace {

RoundState kavroRound(RoundPhase phase) {
  RoundState round;
  round.phase = phase;
  // The hakem seat (2) and the turn seat (3) differ, so each case shows which of the two a phase
  // asks.
  round.hakemSeat = 2;
  round.turnSeat = 3;
  return round;
}

TEST(KavroSeatRules, TheHakemCutsAndNamesTrumpThenTheTurnSeatPlays) {
  struct Case {
    RoundPhase phase;
    std::optional<KavroAsk> ask;
    std::optional<int> seat;
  };
  // The cut and the trump go to hakem seat 2, a card goes to turn seat 3, and neither the deferred
  // reveal nor a complete round asks any seat.
  const std::vector<Case> cases = {
      {RoundPhase::awaitingCut, KavroAsk::cut, 2},
      {RoundPhase::awaitingTrump, KavroAsk::trump, 2},
      {RoundPhase::playing, KavroAsk::card, 3},
      {RoundPhase::awaitingDeferredReveal, std::nullopt, std::nullopt},
      {RoundPhase::complete, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const RoundState round = kavroRound(c.phase);
    EXPECT_EQ(KavroSeatRules::ask(round), c.ask) << roundPhaseToJson(c.phase);
    EXPECT_EQ(KavroSeatRules::actingSeat(round), c.seat) << roundPhaseToJson(c.phase);
  }
}

TEST(KavroSeatRules, AnActionFitsOnlyTheAskOfItsPhase) {
  struct Case {
    std::string name;
    RoundPhase phase;
    KavroAction action;
    bool fits;
  };
  // An action fits only in the phase whose ask it answers; among the defer cases here, 11 and 13
  // fit and 12 does not.
  const std::vector<Case> cases = {
      {"card in play", RoundPhase::playing, PlayCardAction{Card{Suit::s, 14}}, true},
      {"card before the trump", RoundPhase::awaitingTrump, PlayCardAction{Card{Suit::s, 14}}, false},
      {"cut", RoundPhase::awaitingCut, CutDeckAction{26}, true},
      {"cut in play", RoundPhase::playing, CutDeckAction{26}, false},
      {"trump", RoundPhase::awaitingTrump, DeclareTrumpAction{Suit::h}, true},
      {"defer to 11", RoundPhase::awaitingTrump, DeferTrumpAction{11}, true},
      {"defer to 13", RoundPhase::awaitingTrump, DeferTrumpAction{13}, true},
      {"defer to 12", RoundPhase::awaitingTrump, DeferTrumpAction{12}, false},
      {"trump while the reveal waits", RoundPhase::awaitingDeferredReveal, DeclareTrumpAction{Suit::h}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KavroSeatRules::asks(kavroRound(c.phase), c.action), c.fits) << c.name;
  }
}

TEST(KavroSeatRules, AScriptedPlayerAnswersEachAskWithItsOwnAction) {
  // The callbacks are, in order, the cut position, the trump choice and the card; decide calls
  // only the one that matches the ask and wraps its result.
  const KavroSeatPlayer player{
      [] { return 17; },
      []() -> KavroAction { return DeferTrumpAction{13}; },
      [] { return Card{Suit::d, 9}; },
  };
  EXPECT_EQ(KavroSeatRules::decide(KavroAsk::cut, player), KavroAction{CutDeckAction{17}});
  EXPECT_EQ(KavroSeatRules::decide(KavroAsk::trump, player), KavroAction{DeferTrumpAction{13}});
  EXPECT_EQ(KavroSeatRules::decide(KavroAsk::card, player), (KavroAction{PlayCardAction{Card{Suit::d, 9}}}));
}

// Dealer 5, bid order starting at seat 1, bid turn 3 and play turn 4 are all distinct, so each
// expected seat points to one field.
yorn::RoundState yornRound(yorn::RoundPhase phase) {
  yorn::RoundState round;
  round.phase = phase;
  round.dealerSeat = 5;
  round.bidOrder = {1, 2, 3, 4, 5, 0};
  round.bidTurnSeat = 3;
  round.turnSeat = 4;
  return round;
}

TEST(YornSeatRules, WhoTheHandWaitsFor) {
  struct Case {
    std::string name;
    yorn::RoundState round;
    std::optional<YornAsk> ask;
    std::optional<int> seat;
  };
  // With an empty bid order there is no first bidder, so nobody is asked to cut.
  yorn::RoundState noOrder = yornRound(yorn::RoundPhase::awaitingCut);
  noOrder.bidOrder.clear();
  // A pending kavro ask goes to the bidder (seat 2), not to the pending seat (4).
  yorn::RoundState asked = yornRound(yorn::RoundPhase::playing);
  asked.pendingKavroSeat = 4;
  asked.bidderSeat = 2;
  // With no bidder set, a pending kavro ask is answered by no seat.
  yorn::RoundState askedOfNobody = yornRound(yorn::RoundPhase::playing);
  askedOfNobody.pendingKavroSeat = 4;
  // The cut goes to seat 1, the first in the bid order, not to dealer seat 5.
  const std::vector<Case> cases = {
      {"cut by the first bidder", yornRound(yorn::RoundPhase::awaitingCut), YornAsk::cut, 1},
      // As the engine: nobody, where the dealer was once asked.
      {"no cut with no order", noOrder, std::nullopt, std::nullopt},
      {"bid", yornRound(yorn::RoundPhase::bidding), YornAsk::bid, 3},
      {"card", yornRound(yorn::RoundPhase::playing), YornAsk::card, 4},
      {"kavro asked of the bidder", asked, YornAsk::kavro, 2},
      {"kavro asked with no bidder", askedOfNobody, std::nullopt, std::nullopt},
      {"hand over", yornRound(yorn::RoundPhase::complete), std::nullopt, std::nullopt},
      {"no bid", yornRound(yorn::RoundPhase::noBid), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(YornSeatRules::ask(c.round), c.ask) << c.name;
    EXPECT_EQ(YornSeatRules::actingSeat(c.round), c.seat) << c.name;
  }
}

// While a kavro ask with no bidder is pending, neither a card nor a kavro declaration fits;
// without the pending ask, a card fits in play.
TEST(YornSeatRules, NoCardWhileAKavroAskIsPendingEvenWithNoBidder) {
  yorn::RoundState askedOfNobody = yornRound(yorn::RoundPhase::playing);
  askedOfNobody.pendingKavroSeat = 4;
  EXPECT_FALSE(YornSeatRules::asks(askedOfNobody, PlayCardAction{Card{Suit::c, 9}}));
  EXPECT_FALSE(YornSeatRules::asks(askedOfNobody, DeclareKavroAction{Suit::c}));
  EXPECT_TRUE(YornSeatRules::asks(yornRound(yorn::RoundPhase::playing), PlayCardAction{Card{Suit::c, 9}}));
  EXPECT_TRUE(YornSeatRules::asks(yornRound(yorn::RoundPhase::bidding), PassBidAction{}));
  EXPECT_TRUE(YornSeatRules::asks(yornRound(yorn::RoundPhase::bidding), PlaceBidAction{7}));
  EXPECT_FALSE(YornSeatRules::asks(yornRound(yorn::RoundPhase::bidding), CutDeckAction{3}));
}

TEST(YornSeatRules, AScriptedPlayerBidsOrPasses) {
  // The callbacks are, in order, the cut, the bid (an empty optional means pass), the kavro suit
  // and the card.
  YornSeatPlayer player{
      [] { return 0; },
      [] { return std::optional<int>(8); },
      [] { return Suit::h; },
      [] { return Card{Suit::s, 3}; },
  };
  EXPECT_EQ(YornSeatRules::decide(YornAsk::bid, player), YornAction{PlaceBidAction{8}});
  // The bid callback is replaced so that it returns an empty optional, and decide turns that into
  // PassBid.
  player.bid = [] { return std::optional<int>(); };
  EXPECT_EQ(YornSeatRules::decide(YornAsk::bid, player), YornAction{PassBidAction{}});
  EXPECT_EQ(YornSeatRules::decide(YornAsk::kavro, player), YornAction{DeclareKavroAction{Suit::h}});
  EXPECT_EQ(YornSeatRules::decide(YornAsk::cut, player), YornAction{CutDeckAction{0}});
}

TEST(YornSeatRules, EventMapsKeepOnlyObjects) {
  // The entries 3 and "x" are dropped as non-objects, leaving two. An object in place of an array
  // gives no maps at all.
  const Json events = Json::array({Json{{"type", "bid_made"}}, 3, "x", Json{{"type", "bid_passed"}}});
  EXPECT_EQ(YornSeatRules::eventMaps(events).size(), 2u);
  EXPECT_TRUE(YornSeatRules::eventMaps(Json::object()).empty());
}

}  // namespace
}  // namespace zolv::session_seat_rules_test
