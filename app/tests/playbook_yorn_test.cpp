/*
 * Tests the bidding game's playbook the same way as the four-player one, from a base view at seat
 * 2 with its own bidding state. It covers beat durations, described plays with labels and a
 * hand-over hold, and keyframes that merge a mid-step card into the shown trick. It also covers
 * optimistic plans for cards, cuts, bids, passes and kavro declarations, with echo matching for
 * played cards. Payloads are tagged by version in the same way, so each check can tell whether a
 * field came from the event or from the presented view.
 */
#include "yorn/yorn_playbook.h"

#include "engine/yorn/types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolv::playbook_yorn_test {
namespace {

using std::chrono::milliseconds;
using YView = yorn::PlayerView;

// The viewing seat; seat numbers up to 5 appear in these tests, so 2 sits mid-table and its next
// seat is 3.
constexpr int kMe = 2;

Json cardMap(Suit suit, int rank) { return Card{suit, rank}.toJson(); }

// Baseline with seat 2 to move in the playing phase, holding A♠ and 7♣, with team 0 leading by 12.
// Tests change only the fields under check.
YView baseView() {
  YView v;
  v.seat = kMe;
  v.dealerSeat = 5;
  v.phase = yorn::RoundPhase::playing;
  v.ownHand = {Card{Suit::s, 14}, Card{Suit::c, 7}};
  v.turnSeat = kMe;
  v.tricksWon = {1, 1};
  v.leadingTeam = 0;
  v.lead = 12;
  return v;
}

// The version sets the state version, the log line and the turn info together, so any of them
// reveals which payload a result came from.
MatchViewPayload payloadOf(const YView& v, std::int64_t version) {
  MatchViewPayload p;
  p.view = v.toJson();
  p.stateVersion = version;
  p.log = {"line " + std::to_string(version)};
  p.turn = TurnInfo{version, v.turnSeat, TurnPhase::awaitingMove, 0, 0};
  return p;
}

StreamEvent eventOf(Json event, MatchViewPayload payload, bool stepEnd = true) {
  return StreamEvent{std::move(event), stepEnd, std::move(payload), false};
}

struct BeatCase {
  std::string name;
  Json event;
  int ms;
};

// A remote cut at index 0, 48 or with none lasts 3460, while 24 and even 52 last 3550, 90 ms more.
// An own cut, like a further deal, is 1180. Own bids are quicker than others', 780 against 1200,
// but passes are 630 for any seat.
TEST(YornBeats, DurationTable) {
  const std::vector<BeatCase> cases = {
      {"own_card", {{"type", "card_played"}, {"seat", kMe}}, 400},
      {"other_card", {{"type", "card_played"}, {"seat", 3}}, 650},
      {"trick_won", {{"type", "trick_won"}}, 1700},
      {"hand_won", {{"type", "hand_won"}}, 4350},
      {"no_bid", {{"type", "no_bid"}}, 400},
      {"own_cut", {{"type", "deck_cut"}, {"seat", kMe}, {"cutIndex", 24}}, 1180},
      {"remote_cut_0", {{"type", "deck_cut"}, {"seat", 1}, {"cutIndex", 0}}, 3460},
      {"remote_cut_48", {{"type", "deck_cut"}, {"seat", 1}, {"cutIndex", 48}}, 3460},
      {"remote_cut_missing", {{"type", "deck_cut"}, {"seat", 1}}, 3460},
      {"remote_cut_24", {{"type", "deck_cut"}, {"seat", 1}, {"cutIndex", 24}}, 3550},
      {"remote_cut_52", {{"type", "deck_cut"}, {"seat", 1}, {"cutIndex", 52}}, 3550},
      {"dealt_more", {{"type", "dealt_more_cards"}}, 1180},
      {"own_bid", {{"type", "bid_made"}, {"seat", kMe}, {"amount", 7}}, 780},
      {"other_bid", {{"type", "bid_made"}, {"seat", 4}, {"amount", 7}}, 1200},
      {"own_pass", {{"type", "bid_passed"}, {"seat", kMe}}, 630},
      {"other_pass", {{"type", "bid_passed"}, {"seat", 0}}, 630},
      {"kavro_asked", {{"type", "kavro_asked"}, {"seat", 1}}, 1125},
      {"bidding_won", {{"type", "bidding_won"}, {"seat", 1}}, 250},
      {"hand_started", {{"type", "hand_started"}}, 250},
      {"own_kavro", {{"type", "kavro_declared"}, {"bidderSeat", kMe}}, 250},
      {"other_kavro", {{"type", "kavro_declared"}, {"bidderSeat", 0}}, 420},
      {"turn_started", {{"type", "turn_started"}}, 0},
      {"turn_ready", {{"type", "turn_ready"}}, 0},
      {"match_won", {{"type", "match_won"}}, 0},
  };
  for (const BeatCase& c : cases) {
    EXPECT_EQ(YornPresentationBeats::durationMsFor(c.event, kMe, c.event["type"].get<std::string>()), c.ms)
        << c.name;
  }
}

// Hold only says whether a trailing play must exist; its length is checked separately in the
// hand-over test.
struct DescribeCase {
  std::string name;
  Json event;
  MatchStatus status;
  YornPlayKind kind;
  int ms;
  bool hold;
  std::string label;
};

// A won hand is 1550 plus a 2800 hold, the 4350 beat, and the hold is dropped at match end. The
// bidding winner is read from either "seat" or "bidderSeat". Match won is silent here but still
// labelled. Every row also checks that no Yorn play brings a trail keyframe.
TEST(YornPlaybook, DescribeTable) {
  const std::vector<DescribeCase> cases = {
      {"card", {{"type", "card_played"}, {"seat", 1}, {"card", cardMap(Suit::h, 11)}}, MatchStatus::inProgress,
       YornPlayKind::cardPlayed, 650, false, "card_played · seat 1 · J♥"},
      {"trick", {{"type", "trick_won"}, {"winnerSeat", 4}, {"leadSeat", 1}}, MatchStatus::inProgress,
       YornPlayKind::trickWon, 1700, false, "trick_won · seat 4 takes it"},
      {"hand_with_hold", {{"type", "hand_won"}, {"team", 1}, {"points", 7}, {"bidderSucceeded", true}},
       MatchStatus::inProgress, YornPlayKind::handWon, 1550, true, "hand_won"},
      {"hand_at_match_end", {{"type", "hand_won"}, {"team", 1}, {"points", 7}, {"bidderSucceeded", nullptr}},
       MatchStatus::complete, YornPlayKind::handWon, 1550, false, "hand_won"},
      {"no_bid", {{"type", "no_bid"}}, MatchStatus::inProgress, YornPlayKind::noBid, 400, false,
       "no_bid · auction died"},
      {"cut", {{"type", "deck_cut"}, {"seat", 1}, {"cutIndex", 24}}, MatchStatus::inProgress, YornPlayKind::deckCut,
       3550, false, "deck_cut · seat 1 @ 24"},
      {"dealt", {{"type", "dealt_more_cards"}}, MatchStatus::inProgress, YornPlayKind::dealtMoreCards, 1180, false,
       "dealt_more_cards"},
      {"bid", {{"type", "bid_made"}, {"seat", kMe}, {"amount", 8}}, MatchStatus::inProgress, YornPlayKind::bidMade,
       780, false, "bid_made · seat 2 bids 8"},
      {"pass", {{"type", "bid_passed"}, {"seat", 5}}, MatchStatus::inProgress, YornPlayKind::bidPassed, 630, false,
       "bid_passed · seat 5"},
      {"bidding_won_seat", {{"type", "bidding_won"}, {"seat", 3}}, MatchStatus::inProgress,
       YornPlayKind::biddingWon, 250, false, "bidding_won · seat 3"},
      {"bidding_won_bidder", {{"type", "bidding_won"}, {"bidderSeat", 4}}, MatchStatus::inProgress,
       YornPlayKind::biddingWon, 250, false, "bidding_won · seat 4"},
      {"asked", {{"type", "kavro_asked"}, {"seat", 3}}, MatchStatus::inProgress, YornPlayKind::kavroAsked, 1125,
       false, "kavro_asked · seat 3"},
      {"hand_started", {{"type", "hand_started"}}, MatchStatus::inProgress, YornPlayKind::handStarted, 250, false,
       "hand_started"},
      {"kavro_other", {{"type", "kavro_declared"}, {"bidderSeat", 3}, {"suit", "D"}}, MatchStatus::inProgress,
       YornPlayKind::kavroDeclared, 420, false, "kavro_declared · ♦"},
      {"kavro_own_no_suit", {{"type", "kavro_declared"}, {"bidderSeat", kMe}}, MatchStatus::inProgress,
       YornPlayKind::kavroDeclared, 250, false, "kavro_declared · ?"},
      {"match_won", {{"type", "match_won"}}, MatchStatus::complete, YornPlayKind::silent, 0, false, "match_won"},
      {"turn_started", {{"type", "turn_started"}}, MatchStatus::inProgress, YornPlayKind::silent, 0, false,
       "turn_started"},
  };
  // A fresh version-3 payload per row, with only the status varied, so status alone decides the
  // hold.
  for (const DescribeCase& c : cases) {
    MatchViewPayload payload = payloadOf(baseView(), 3);
    payload.status = c.status;
    const YornPlayPtr play = YornPlay::describe(eventOf(c.event, payload), kMe);
    EXPECT_EQ(play->kind, c.kind) << c.name;
    EXPECT_EQ(play->duration(), milliseconds(c.ms)) << c.name;
    EXPECT_EQ(play->label(), c.label) << c.name;
    EXPECT_EQ(play->trailPlay() != nullptr, c.hold) << c.name;
    EXPECT_FALSE(play->trailKeyframe().has_value()) << c.name;
  }
}

// The hold repeats the hand's points and the bidder's result, and the described play keeps that
// result too; an explicit false must survive as false.
TEST(YornPlaybook, HandOverHoldCarriesTheHand) {
  const YornPlayPtr play = YornPlay::describe(
      eventOf({{"type", "hand_won"}, {"team", 0}, {"points", 9}, {"bidderSucceeded", false}},
              payloadOf(baseView(), 1)),
      kMe);
  ASSERT_NE(play->trail, nullptr);
  EXPECT_EQ(play->trail->kind, YornPlayKind::handOverHold);
  EXPECT_EQ(play->trail->label(), "hand_over_hold");
  EXPECT_EQ(play->trail->duration(), milliseconds(2800));
  EXPECT_EQ(play->trail->points, 9);
  EXPECT_EQ(play->trail->bidderSucceeded, false);
  EXPECT_EQ(play->bidderSucceeded, false);
}

// The whole event payload is the keyframe at step end, for bids and kavro declarations even
// mid-step, and whenever nothing is presented.
TEST(YornKeyframe, StepEndAndWholeEventsBringThePayload) {
  const MatchViewPayload presented = payloadOf(baseView(), 1);
  YView after = baseView();
  after.highestBid = yorn::Bid{1, 8};
  const MatchViewPayload eventPayload = payloadOf(after, 2);
  EXPECT_EQ(YornPlay::keyframeFor(eventOf({{"type", "trick_won"}}, eventPayload, true), presented), eventPayload);
  EXPECT_EQ(YornPlay::keyframeFor(eventOf({{"type", "bid_made"}}, eventPayload, false), presented), eventPayload);
  EXPECT_EQ(YornPlay::keyframeFor(eventOf({{"type", "kavro_declared"}}, eventPayload, false), presented),
            eventPayload);
  EXPECT_EQ(YornPlay::keyframeFor(eventOf({{"type", "trick_won"}}, eventPayload, false), std::nullopt),
            eventPayload);
}

// Merging keeps the presented one-card trick and appends this card, making two, and keeps the
// phase and tricks won. The hand, lead of 19 and leading team come from the event, and the turn
// passes from seat 2 to 3. Status and winner stay as presented, so the match end waits until the
// card lands.
TEST(YornKeyframe, MidStepCardKeepsTrickAndPhaseButTakesTheRest) {
  YView shown = baseView();
  shown.currentTrick = CurrentTrick{1, {TrickPlay{1, Card{Suit::s, 9}}}};
  const MatchViewPayload presented = payloadOf(shown, 5);
  YView after = baseView();
  after.phase = yorn::RoundPhase::complete;
  after.ownHand = {Card{Suit::c, 7}};
  after.lead = 19;
  after.leadingTeam = 1;
  after.tricksWon = {5, 3};
  MatchViewPayload eventPayload = payloadOf(after, 7);
  eventPayload.status = MatchStatus::complete;
  eventPayload.winner = 1;
  const MatchViewPayload key = YornPlay::keyframeFor(
      eventOf({{"type", "card_played"}, {"seat", kMe}, {"card", cardMap(Suit::s, 14)}}, eventPayload, false),
      presented);
  const YView v = YView::fromJson(key.view);
  EXPECT_EQ(v.currentTrick.leadSeat, 1);
  EXPECT_EQ(v.currentTrick.plays.size(), 2u);
  EXPECT_EQ(v.phase, yorn::RoundPhase::playing);
  EXPECT_EQ(v.tricksWon, shown.tricksWon);
  EXPECT_EQ(v.turnSeat, 3);
  EXPECT_EQ(v.ownHand, after.ownHand);
  EXPECT_EQ(v.lead, 19);
  EXPECT_EQ(v.leadingTeam, 1);
  EXPECT_EQ(key.status, MatchStatus::inProgress);
  EXPECT_EQ(key.winner, std::nullopt);
  EXPECT_EQ(key.turn, eventPayload.turn);
  EXPECT_EQ(key.log, eventPayload.log);
  EXPECT_EQ(key.stateVersion, 7);
}

// A won hand brings the lead, leading team, status and winner, while the phase stays as presented.
TEST(YornKeyframe, HandWonTakesTheLeadAndTheStatus) {
  const MatchViewPayload presented = payloadOf(baseView(), 5);
  YView after = baseView();
  after.lead = 52;
  after.leadingTeam = 1;
  after.phase = yorn::RoundPhase::complete;
  MatchViewPayload eventPayload = payloadOf(after, 6);
  eventPayload.status = MatchStatus::complete;
  eventPayload.winner = 1;
  const MatchViewPayload key =
      YornPlay::keyframeFor(eventOf({{"type", "hand_won"}, {"team", 1}}, eventPayload, false), presented);
  const YView v = YView::fromJson(key.view);
  EXPECT_EQ(v.lead, 52);
  EXPECT_EQ(v.leadingTeam, 1);
  EXPECT_EQ(v.phase, yorn::RoundPhase::playing);
  EXPECT_EQ(key.status, MatchStatus::complete);
  EXPECT_EQ(key.winner, 1);
}

// A pass mid-step leaves the presented view untouched and takes only the state version, here 6.
TEST(YornKeyframe, OtherEventsKeepThePresentedView) {
  const MatchViewPayload presented = payloadOf(baseView(), 5);
  YView after = baseView();
  after.phase = yorn::RoundPhase::bidding;
  const MatchViewPayload eventPayload = payloadOf(after, 6);
  const MatchViewPayload key =
      YornPlay::keyframeFor(eventOf({{"type", "bid_passed"}, {"seat", 1}}, eventPayload, false), presented);
  EXPECT_EQ(key.view, presented.view);
  EXPECT_EQ(key.stateVersion, 6);
}

// The four-player game's trump deferral and declaration give no plan here.
TEST(YornPlan, DeferralAndTrumpPlanNothing) {
  const MatchViewPayload presented = payloadOf(baseView(), 1);
  EXPECT_FALSE(planYornAct(KavroAction{DeferTrumpAction{11}}, presented, kMe).has_value());
  EXPECT_FALSE(planYornAct(KavroAction{DeclareTrumpAction{Suit::s}}, presented, kMe).has_value());
}

// Playing A♠ leaves only 7♣, makes seat 2 the leader with one play in the trick, and passes the
// turn to seat 3.
TEST(YornPlan, OptimisticFirstCardLeadsAndLeavesTheHand) {
  const auto plan = planYornAct(YornAction{PlayCardAction{Card{Suit::s, 14}}}, payloadOf(baseView(), 1), kMe);
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->play->duration(), milliseconds(400));
  EXPECT_EQ(plan->play->label(), "card_played · seat 2 · A♠");
  const YView v = YView::fromJson(plan->optimistic.view);
  EXPECT_EQ(v.currentTrick.leadSeat, kMe);
  EXPECT_EQ(v.currentTrick.plays, (std::vector<TrickPlay>{{kMe, Card{Suit::s, 14}}}));
  EXPECT_EQ(v.ownHand, (std::vector<Card>{{Suit::c, 7}}));
  EXPECT_EQ(v.turnSeat, 3);
}

// Turn info is dropped from all five optimistic payloads. Plans other than a card play show only
// their act label and carry no echo matcher.
TEST(YornPlan, EveryOptimisticPayloadHasNoTurn) {
  const MatchViewPayload presented = payloadOf(baseView(), 1);
  const std::vector<std::pair<std::string, PlayerAction>> actions = {
      {"act · play_card", YornAction{PlayCardAction{Card{Suit::c, 7}}}},
      {"act · cut_deck @ 24", YornAction{CutDeckAction{24}}},
      {"act · place_bid 9", YornAction{PlaceBidAction{9}}},
      {"act · pass_bid", YornAction{PassBidAction{}}},
      {"act · declare_kavro ♠", YornAction{DeclareKavroAction{Suit::s}}},
  };
  for (const auto& [label, action] : actions) {
    const auto plan = planYornAct(action, presented, kMe);
    ASSERT_TRUE(plan.has_value()) << label;
    EXPECT_FALSE(plan->optimistic.turn.has_value()) << label;
    if (label != "act · play_card") {
      EXPECT_EQ(plan->play->label(), label);
      EXPECT_FALSE(static_cast<bool>(plan->isEcho)) << label;
    }
  }
  // A bid records this seat and the amount as the highest bid, and a kavro declaration records its
  // suit letter.
  EXPECT_EQ(planYornAct(YornAction{PlaceBidAction{9}}, presented, kMe)->optimistic.view["highestBid"],
            (Json{{"seat", kMe}, {"amount", 9}}));
  EXPECT_EQ(planYornAct(YornAction{DeclareKavroAction{Suit::s}}, presented, kMe)->optimistic.view["kavroSuit"], "S");
}

// Matching needs the same seat and a card equal in suit and rank; a card sent as the string "7C"
// instead of a card map does not match.
TEST(YornPlan, EchoMatchesOnlyTheSameSeatAndCard) {
  const auto plan = planYornAct(YornAction{PlayCardAction{Card{Suit::c, 7}}}, payloadOf(baseView(), 1), kMe);
  const MatchViewPayload p = payloadOf(baseView(), 2);
  EXPECT_TRUE(plan->isEcho(eventOf({{"type", "card_played"}, {"seat", kMe}, {"card", cardMap(Suit::c, 7)}}, p)));
  EXPECT_FALSE(plan->isEcho(eventOf({{"type", "card_played"}, {"seat", 3}, {"card", cardMap(Suit::c, 7)}}, p)));
  EXPECT_FALSE(plan->isEcho(eventOf({{"type", "card_played"}, {"seat", kMe}, {"card", cardMap(Suit::c, 8)}}, p)));
  EXPECT_FALSE(plan->isEcho(eventOf({{"type", "card_played"}, {"seat", kMe}, {"card", "7C"}}, p)));
}

}  // namespace
}  // namespace zolv::playbook_yorn_test
