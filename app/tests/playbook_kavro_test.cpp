/*
 * Tests the four-player playbook in four areas. It checks how long each stream event's beat lasts,
 * and how an event becomes a play with a kind, label, duration and optional trailing play. It
 * checks which payload is shown as the keyframe while an event is mid-step, and how a local action
 * becomes an optimistic payload with an echo matcher. Each test starts from one fixed base view,
 * changes a few fields, and wraps it in a payload whose version also tags its log and turn. It
 * then checks which parts of the result came from the presented payload and which from the
 * event's. The last test checks that the shared playbook object gives the same answers as the
 * functions it wraps.
 */
#include "kavro/kavro_playbook.h"
#include "player/play_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolv::playbook_kavro_test {
namespace {

using std::chrono::milliseconds;

// The viewing seat; the base view also makes it the seat whose turn it is, so own-seat and
// other-seat rows differ only in the seat number.
constexpr int kMe = 0;

// Builds a card in the JSON form events carry, so an event's card can be compared with cards in a
// view.
Json cardMap(Suit suit, int rank) { return Card{suit, rank}.toJson(); }

// Baseline view every test starts from: seat 0 to move in the playing phase, hearts as trump,
// three cards in hand, and distinct trick and round counts. Tests change only the fields under
// check, so any other field that differs in a result shows which payload it came from.
PlayerView baseView() {
  PlayerView v;
  v.seat = kMe;
  v.dealerSeat = 3;
  v.hakemSeat = 1;
  v.trumpSuit = Suit::h;
  v.ownHand = {Card{Suit::s, 14}, Card{Suit::s, 13}, Card{Suit::h, 9}};
  v.phase = RoundPhase::playing;
  v.turnSeat = 0;
  v.tricksWon = {1, 2};
  v.roundWins = {3, 4};
  return v;
}

// The version sets the state version, the single log line and the turn info together, so comparing
// any of the three shows whether a keyframe took them from the event's payload or the presented
// one.
MatchViewPayload payloadOf(const PlayerView& v, std::int64_t version) {
  MatchViewPayload p;
  p.view = v.toJson();
  p.stateVersion = version;
  p.log = {"line " + std::to_string(version)};
  p.turn = TurnInfo{version, v.turnSeat, TurnPhase::awaitingMove, 0, 0};
  return p;
}

// Step end defaults to true; keyframe tests pass false to reach the mid-step merging paths.
StreamEvent eventOf(Json event, MatchViewPayload payload, bool stepEnd = true) {
  return StreamEvent{std::move(event), stepEnd, std::move(payload), false};
}

// Beat lengths: (event, seat relation, cut index) against milliseconds.
struct BeatCase {
  std::string name;
  Json event;
  int ms;
};

// Durations for own and other seats differ: 400 against 650 for a card. A remote cut at index 0,
// at 52 or with no index lasts 3200, while index 26 lasts 3290, so a mid-deck cut adds 90 ms. An
// own cut is 920 whatever its index. Turn, match-won and unknown events take no time.
TEST(KavroBeats, DurationTable) {
  const std::vector<BeatCase> cases = {
      {"own_card", {{"type", "card_played"}, {"seat", kMe}}, 400},
      {"other_card", {{"type", "card_played"}, {"seat", 1}}, 650},
      {"trick_won", {{"type", "trick_won"}, {"winnerSeat", 2}}, 1700},
      {"round_won", {{"type", "round_won"}, {"team", 0}}, 4350},
      {"own_cut", {{"type", "deck_cut"}, {"seat", kMe}, {"cutIndex", 26}}, 920},
      {"remote_cut_0", {{"type", "deck_cut"}, {"seat", 1}, {"cutIndex", 0}}, 3200},
      {"remote_cut_52", {{"type", "deck_cut"}, {"seat", 1}, {"cutIndex", 52}}, 3200},
      {"remote_cut_missing", {{"type", "deck_cut"}, {"seat", 1}}, 3200},
      {"remote_cut_26", {{"type", "deck_cut"}, {"seat", 1}, {"cutIndex", 26}}, 3290},
      {"own_trump", {{"type", "trump_declared"}, {"hakemSeat", kMe}}, 920},
      {"other_trump", {{"type", "trump_declared"}, {"hakemSeat", 2}}, 1340},
      {"own_defer", {{"type", "trump_deferred"}, {"hakemSeat", kMe}}, 920},
      {"other_defer", {{"type", "trump_deferred"}, {"hakemSeat", 3}}, 1340},
      {"reveal", {{"type", "trump_revealed"}, {"hakemSeat", 1}}, 2150},
      {"round_started", {{"type", "round_started"}}, 250},
      {"turn_started", {{"type", "turn_started"}, {"seat", kMe}}, 0},
      {"turn_ready", {{"type", "turn_ready"}}, 0},
      {"match_won", {{"type", "match_won"}}, 0},
      {"unknown", {{"type", "whatever"}}, 0},
  };
  // The event's own type is passed as the type argument, and the case name is streamed so a
  // failing row can be found.
  for (const BeatCase& c : cases) {
    EXPECT_EQ(KavroPresentationBeats::durationMsFor(c.event, kMe, c.event["type"].get<std::string>()), c.ms)
        << c.name;
  }
}

// An empty trail duration means the play must have no trailing play at all; a value means it must
// have one of that length.
struct DescribeCase {
  std::string name;
  Json event;
  MatchStatus status;
  PlayKind kind;
  int ms;
  std::optional<int> trailMs;
  std::string label;
};

// Durations here are split between a play and its trail, and they add up to the beat table. A
// round won in progress is 1550 plus a 2800 hold, which is the 4350 beat; at match end the hold is
// dropped. Another seat's trump is 420 plus a 920 trail, which is 1340; the own seat's is 0 plus
// 920. A suit given as the number 5 or a missing card shows "?", and an event without a type is
// silent with an empty label.
TEST(KavroPlaybook, DescribeTable) {
  const std::vector<DescribeCase> cases = {
      {"own_card", {{"type", "card_played"}, {"seat", kMe}, {"card", cardMap(Suit::s, 14)}},
       MatchStatus::inProgress, PlayKind::cardPlayed, 400, std::nullopt, "card_played · seat 0 · A♠"},
      {"other_card", {{"type", "card_played"}, {"seat", 3}, {"card", cardMap(Suit::d, 10)}},
       MatchStatus::inProgress, PlayKind::cardPlayed, 650, std::nullopt, "card_played · seat 3 · 10♦"},
      {"card_without_card", {{"type", "card_played"}, {"seat", 3}}, MatchStatus::inProgress, PlayKind::cardPlayed,
       650, std::nullopt, "card_played · seat 3 · ?"},
      {"trick", {{"type", "trick_won"}, {"winnerSeat", 2}, {"leadSeat", 1}}, MatchStatus::inProgress,
       PlayKind::trickWon, 1700, std::nullopt, "trick_won · seat 2 takes it"},
      {"round_with_hold", {{"type", "round_won"}, {"team", 1}, {"kot", true}, {"tricks", {7, 0}}},
       MatchStatus::inProgress, PlayKind::roundWon, 1550, 2800, "round_won · team 1 · KOT"},
      {"round_at_match_end", {{"type", "round_won"}, {"team", 0}, {"gKot", true}}, MatchStatus::complete,
       PlayKind::roundWon, 1550, std::nullopt, "round_won · team 0 · G-KOT"},
      {"own_cut", {{"type", "deck_cut"}, {"seat", kMe}, {"cutIndex", 26}}, MatchStatus::inProgress,
       PlayKind::deckCut, 920, std::nullopt, "deck_cut · seat 0 @ 26"},
      {"own_trump", {{"type", "trump_declared"}, {"hakemSeat", kMe}, {"suit", "H"}}, MatchStatus::inProgress,
       PlayKind::trumpDeclared, 0, 920, "trump_declared · seat 0 · ♥"},
      {"other_trump", {{"type", "trump_declared"}, {"hakemSeat", 2}, {"suit", 5}}, MatchStatus::inProgress,
       PlayKind::trumpDeclared, 420, 920, "trump_declared · seat 2 · ?"},
      {"other_defer", {{"type", "trump_deferred"}, {"hakemSeat", 1}, {"position", 13}}, MatchStatus::inProgress,
       PlayKind::trumpDeferred, 420, 920, "trump_deferred · seat 1 · card 13"},
      {"reveal",
       {{"type", "trump_revealed"}, {"hakemSeat", 1}, {"suit", "C"}, {"revealedCard", cardMap(Suit::c, 12)}},
       MatchStatus::inProgress, PlayKind::trumpRevealed, 2150, std::nullopt, "trump_revealed · ♣ (Q♣)"},
      {"round_started", {{"type", "round_started"}}, MatchStatus::inProgress, PlayKind::roundStarted, 250,
       std::nullopt, "round_started"},
      {"match_won", {{"type", "match_won"}}, MatchStatus::complete, PlayKind::matchWon, 0, std::nullopt,
       "match_won"},
      {"turn_started", {{"type", "turn_started"}, {"seat", kMe}}, MatchStatus::inProgress, PlayKind::silent, 0,
       std::nullopt, "turn_started"},
      {"no_type", Json::object(), MatchStatus::inProgress, PlayKind::silent, 0, std::nullopt, ""},
  };
  // Each case gets a fresh payload at version 5, so only the status changes between rows, and
  // status alone decides whether a round hold trails.
  for (const DescribeCase& c : cases) {
    MatchViewPayload payload = payloadOf(baseView(), 5);
    payload.status = c.status;
    const KavroPlayPtr play = KavroPlay::describe(eventOf(c.event, payload), kMe);
    EXPECT_EQ(play->kind, c.kind) << c.name;
    EXPECT_EQ(play->duration(), milliseconds(c.ms)) << c.name;
    EXPECT_EQ(play->label(), c.label) << c.name;
    // A null trail is asserted rather than expected so the duration check never follows a null
    // pointer.
    if (c.trailMs) {
      ASSERT_NE(play->trailPlay(), nullptr) << c.name;
      EXPECT_EQ(play->trailPlay()->duration(), milliseconds(*c.trailMs)) << c.name;
    } else {
      EXPECT_EQ(play->trailPlay(), nullptr) << c.name;
    }
  }
}

// The trump play is followed by a deal burst whose keyframe is the whole event payload. The play
// also keeps the parsed hakem seat and turns the suit letter "S" into spades.
TEST(KavroPlaybook, TrumpPlayTrailsADealBurstToTheWholePayload) {
  const MatchViewPayload payload = payloadOf(baseView(), 9);
  const KavroPlayPtr play =
      KavroPlay::describe(eventOf({{"type", "trump_declared"}, {"hakemSeat", 2}, {"suit", "S"}}, payload), kMe);
  ASSERT_NE(play->trail, nullptr);
  EXPECT_EQ(play->trail->kind, PlayKind::dealBurst);
  EXPECT_EQ(play->trail->label(), "deal_burst");
  ASSERT_TRUE(play->trailKeyframe().has_value());
  EXPECT_EQ(*play->trailKeyframe(), payload);
  EXPECT_EQ(play->hakemSeat, 2);
  EXPECT_EQ(play->suit, Suit::s);
}

// The hold carries the round's trick counts as given, here 7 and 3, and brings no keyframe of its
// own.
TEST(KavroPlaybook, RoundOverHoldCarriesTheRound) {
  const KavroPlayPtr play = KavroPlay::describe(
      eventOf({{"type", "round_won"}, {"team", 1}, {"tricks", {7, 3}}}, payloadOf(baseView(), 2)), kMe);
  ASSERT_NE(play->trail, nullptr);
  EXPECT_EQ(play->trail->kind, PlayKind::roundOverHold);
  EXPECT_EQ(play->trail->label(), "round_over_hold · team 1");
  EXPECT_EQ(play->trail->tricks, (std::vector<int>{7, 3}));
  EXPECT_FALSE(play->trail->trailKeyframe().has_value());
}

// With nothing presented yet, there is no shown state to merge into, so even a mid-step event
// yields its own payload unchanged.
TEST(KavroKeyframe, NoPresentedPayloadTakesTheEvent) {
  const MatchViewPayload payload = payloadOf(baseView(), 4);
  EXPECT_EQ(KavroPlay::keyframeFor(eventOf({{"type", "trick_won"}}, payload, false), std::nullopt), payload);
}

// Mid-step card merge. The presented trick, phase and tricks won stay, and the played card is
// appended to the trick. The turn passes from seat 0 to seat 3. Hand, round wins, dealer, turn
// info, log and state version come from the event. Status and winner stay as presented, so a
// finished match does not show before the card lands.
TEST(KavroKeyframe, MidStepCardKeepsTrickAndPhaseButTakesTheRest) {
  PlayerView shown = baseView();
  shown.currentTrick = CurrentTrick{3, {TrickPlay{3, Card{Suit::s, 2}}}};
  MatchViewPayload presented = payloadOf(shown, 10);
  presented.winner = std::nullopt;

  PlayerView after = baseView();
  after.phase = RoundPhase::complete;
  after.currentTrick = CurrentTrick{};  // the session is already past the trick
  after.ownHand = {Card{Suit::h, 9}};
  after.roundWins = {4, 4};
  after.dealerSeat = 1;
  after.tricksWon = {0, 0};
  MatchViewPayload eventPayload = payloadOf(after, 12);
  eventPayload.status = MatchStatus::complete;
  eventPayload.winner = 1;

  const MatchViewPayload key = KavroPlay::keyframeFor(
      eventOf({{"type", "card_played"}, {"seat", kMe}, {"card", cardMap(Suit::s, 14)}}, eventPayload, false),
      presented);
  const PlayerView v = PlayerView::fromJson(key.view);
  EXPECT_EQ(v.currentTrick.leadSeat, 3);
  EXPECT_EQ(v.currentTrick.plays, (std::vector<TrickPlay>{{3, Card{Suit::s, 2}}, {kMe, Card{Suit::s, 14}}}));
  EXPECT_EQ(v.phase, RoundPhase::playing);
  EXPECT_EQ(v.tricksWon, shown.tricksWon);
  EXPECT_EQ(v.turnSeat, 3);
  EXPECT_EQ(v.ownHand, after.ownHand);
  EXPECT_EQ(v.roundWins, after.roundWins);
  EXPECT_EQ(v.dealerSeat, 1);
  EXPECT_EQ(key.status, MatchStatus::inProgress);
  EXPECT_EQ(key.winner, std::nullopt);
  EXPECT_EQ(key.turn, eventPayload.turn);
  EXPECT_EQ(key.log, eventPayload.log);
  EXPECT_EQ(key.stateVersion, 12);
}

// An event lacking either its seat or its card cannot be merged into the trick and must throw.
TEST(KavroKeyframe, CardWithoutSeatOrCardFails) {
  const MatchViewPayload presented = payloadOf(baseView(), 1);
  EXPECT_ANY_THROW(KavroPlay::keyframeFor(eventOf({{"type", "card_played"}, {"card", cardMap(Suit::s, 2)}},
                                                  presented, false),
                                          presented));
  EXPECT_ANY_THROW(KavroPlay::keyframeFor(eventOf({{"type", "card_played"}, {"seat", 1}}, presented, false),
                                          presented));
  // A seat the table does not have, however large, fails rather than wraps.
  for (const Json& seat : {Json(4), Json(-1), Json(2147483647), Json(4294967297LL)}) {
    EXPECT_THROW(KavroPlay::keyframeFor(
                     eventOf({{"type", "card_played"}, {"seat", seat}, {"card", cardMap(Suit::s, 2)}}, presented, false),
                     presented),
                 std::exception)
        << seat.dump();
  }
  // 4294967297 is 2^32 + 1, which a 32-bit cast would cut to seat 1. The reader must give no value
  // instead.
  EXPECT_EQ(plays::intOrNone(Json{{"seat", 4294967297LL}}, "seat"), std::nullopt);
}

// When a step ends, the keyframe is the event's whole payload whatever the type, even a card event
// that a mid-step merge would change.
TEST(KavroKeyframe, StepEndBringsTheWholePayload) {
  const MatchViewPayload presented = payloadOf(baseView(), 1);
  PlayerView after = baseView();
  after.phase = RoundPhase::awaitingCut;
  const MatchViewPayload eventPayload = payloadOf(after, 2);
  for (const char* type : {"card_played", "trick_won", "round_won", "round_started"}) {
    Json event{{"type", type}, {"seat", 1}, {"card", cardMap(Suit::c, 4)}};
    EXPECT_EQ(KavroPlay::keyframeFor(eventOf(event, eventPayload, true), presented), eventPayload) << type;
  }
}

// The trump suit is copied and the deferred position cleared, with or without step end. The
// presented hand, phase and status stay, while the state version, 4, comes from the event.
TEST(KavroKeyframe, TrumpDeclaredCopiesOnlyTheTrumpFields) {
  PlayerView shown = baseView();
  shown.trumpSuit = std::nullopt;
  shown.deferredTrumpPosition = 11;
  shown.phase = RoundPhase::awaitingTrump;
  MatchViewPayload presented = payloadOf(shown, 3);

  PlayerView after = baseView();
  after.trumpSuit = Suit::d;
  after.ownHand = {Card{Suit::d, 2}, Card{Suit::d, 3}};
  after.phase = RoundPhase::playing;
  MatchViewPayload eventPayload = payloadOf(after, 4);
  eventPayload.status = MatchStatus::complete;

  for (bool stepEnd : {false, true}) {
    const MatchViewPayload key = KavroPlay::keyframeFor(
        eventOf({{"type", "trump_declared"}, {"hakemSeat", 1}, {"suit", "D"}}, eventPayload, stepEnd), presented);
    const PlayerView v = PlayerView::fromJson(key.view);
    EXPECT_EQ(v.trumpSuit, Suit::d);
    EXPECT_EQ(v.deferredTrumpPosition, std::nullopt);
    EXPECT_EQ(v.ownHand, shown.ownHand);
    EXPECT_EQ(v.phase, RoundPhase::awaitingTrump);
    EXPECT_EQ(key.status, MatchStatus::inProgress);
    EXPECT_EQ(key.stateVersion, 4);
  }
}

// Only the deferred position is taken; the presented clubs trump stays even though the event's
// view has no trump.
TEST(KavroKeyframe, TrumpDeferredCopiesOnlyThePosition) {
  PlayerView shown = baseView();
  shown.trumpSuit = Suit::c;
  const MatchViewPayload presented = payloadOf(shown, 3);
  PlayerView after = baseView();
  after.trumpSuit = std::nullopt;
  after.deferredTrumpPosition = 13;
  const MatchViewPayload key = KavroPlay::keyframeFor(
      eventOf({{"type", "trump_deferred"}, {"hakemSeat", 1}, {"position", 13}}, payloadOf(after, 4), false),
      presented);
  const PlayerView v = PlayerView::fromJson(key.view);
  EXPECT_EQ(v.trumpSuit, Suit::c);
  EXPECT_EQ(v.deferredTrumpPosition, 13);
}

// A won round brings the round wins, the status and the winner, but the phase stays as presented
// even though the event's view says the round is complete.
TEST(KavroKeyframe, RoundWonTakesRoundWinsAndTheStatus) {
  const MatchViewPayload presented = payloadOf(baseView(), 3);
  PlayerView after = baseView();
  after.roundWins = {7, 4};
  after.phase = RoundPhase::complete;
  MatchViewPayload eventPayload = payloadOf(after, 4);
  eventPayload.status = MatchStatus::complete;
  eventPayload.winner = 0;
  const MatchViewPayload key =
      KavroPlay::keyframeFor(eventOf({{"type", "round_won"}, {"team", 0}}, eventPayload, false), presented);
  const PlayerView v = PlayerView::fromJson(key.view);
  EXPECT_EQ(v.roundWins, (std::vector<int>{7, 4}));
  EXPECT_EQ(v.phase, RoundPhase::playing);
  EXPECT_EQ(key.status, MatchStatus::complete);
  EXPECT_EQ(key.winner, 0);
}

// Any other event keeps the presented view and winner, and takes only the turn and the state
// version, here 6.
TEST(KavroKeyframe, OtherEventsKeepThePresentedViewAndStatus) {
  MatchViewPayload presented = payloadOf(baseView(), 3);
  presented.winner = std::nullopt;
  PlayerView after = baseView();
  after.phase = RoundPhase::complete;
  MatchViewPayload eventPayload = payloadOf(after, 6);
  eventPayload.winner = 1;
  const MatchViewPayload key =
      KavroPlay::keyframeFor(eventOf({{"type", "trick_won"}, {"winnerSeat", 1}}, eventPayload, false), presented);
  EXPECT_EQ(key.view, presented.view);
  EXPECT_EQ(key.winner, std::nullopt);
  EXPECT_EQ(key.turn, eventPayload.turn);
  EXPECT_EQ(key.stateVersion, 6);
}

// Actions of the other game, including declaring kavro, give no plan here.
TEST(KavroPlan, BidsAndOtherGameActionsPlanNothing) {
  const MatchViewPayload presented = payloadOf(baseView(), 1);
  EXPECT_FALSE(planKavroAct(YornAction{PlaceBidAction{7}}, presented, kMe).has_value());
  EXPECT_FALSE(planKavroAct(YornAction{PassBidAction{}}, presented, kMe).has_value());
  EXPECT_FALSE(planKavroAct(YornAction{DeclareKavroAction{Suit::h}}, presented, kMe).has_value());
}

// Playing K♠ from A♠, K♠, 9♥ makes seat 0 the leader, leaves A♠ and 9♥, and passes the turn to
// seat 3. The plan's play uses the own-card beat of 400 ms. Version 1 and the log stay as
// presented, because the optimistic payload predicts the view but not a new server state.
TEST(KavroPlan, OptimisticFirstCardLeadsAndLeavesTheHand) {
  const MatchViewPayload presented = payloadOf(baseView(), 1);
  const auto plan = planKavroAct(KavroAction{PlayCardAction{Card{Suit::s, 13}}}, presented, kMe);
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->play->label(), "card_played · seat 0 · K♠");
  EXPECT_EQ(plan->play->duration(), milliseconds(400));
  const PlayerView v = PlayerView::fromJson(plan->optimistic.view);
  EXPECT_EQ(v.currentTrick.leadSeat, kMe);
  EXPECT_EQ(v.currentTrick.plays, (std::vector<TrickPlay>{{kMe, Card{Suit::s, 13}}}));
  EXPECT_EQ(v.ownHand, (std::vector<Card>{{Suit::s, 14}, {Suit::h, 9}}));
  EXPECT_EQ(v.turnSeat, 3);
  EXPECT_EQ(plan->optimistic.stateVersion, 1);
  EXPECT_EQ(plan->optimistic.log, presented.log);
}

// With seats 2 and 1 already in the trick, the card is appended as the third play and seat 2 stays
// the leader.
TEST(KavroPlan, OptimisticLaterCardKeepsTheLead) {
  PlayerView shown = baseView();
  shown.currentTrick = CurrentTrick{2, {TrickPlay{2, Card{Suit::h, 4}}, TrickPlay{1, Card{Suit::h, 5}}}};
  const auto plan = planKavroAct(KavroAction{PlayCardAction{Card{Suit::h, 9}}}, payloadOf(shown, 1), kMe);
  const PlayerView v = PlayerView::fromJson(plan->optimistic.view);
  EXPECT_EQ(v.currentTrick.leadSeat, 2);
  EXPECT_EQ(v.currentTrick.plays.size(), 3u);
}

// Turn info is dropped from every optimistic payload, so no one is shown as on the move until the
// server answers. Plans other than a card play show only their act label, take no time and carry
// no echo matcher.
TEST(KavroPlan, EveryOptimisticPayloadHasNoTurn) {
  const MatchViewPayload presented = payloadOf(baseView(), 1);
  ASSERT_TRUE(presented.turn.has_value());
  const std::vector<std::pair<std::string, PlayerAction>> actions = {
      {"act · play_card", KavroAction{PlayCardAction{Card{Suit::s, 14}}}},
      {"act · cut_deck @ 26", KavroAction{CutDeckAction{26}}},
      {"act · declare_trump ♦", KavroAction{DeclareTrumpAction{Suit::d}}},
      {"act · defer_trump 11", KavroAction{DeferTrumpAction{11}}},
  };
  for (const auto& [label, action] : actions) {
    const auto plan = planKavroAct(action, presented, kMe);
    ASSERT_TRUE(plan.has_value()) << label;
    EXPECT_FALSE(plan->optimistic.turn.has_value()) << label;
    if (label != "act · play_card") {
      EXPECT_EQ(plan->play->label(), label);
      EXPECT_EQ(plan->play->duration(), BeatDuration::zero());
      EXPECT_FALSE(static_cast<bool>(plan->isEcho)) << label;
    }
  }
  // A declaration sets the trump letter and clears any deferred position; a deferral records its
  // position.
  const auto declared = planKavroAct(KavroAction{DeclareTrumpAction{Suit::d}}, presented, kMe);
  EXPECT_EQ(declared->optimistic.view["trumpSuit"], "D");
  EXPECT_TRUE(declared->optimistic.view["deferredTrumpPosition"].is_null());
  const auto deferred = planKavroAct(KavroAction{DeferTrumpAction{13}}, presented, kMe);
  EXPECT_EQ(deferred->optimistic.view["deferredTrumpPosition"], 13);
}

// The echo test needs the card_played type, the same seat and a card equal in both suit and rank;
// an event with no card does not match.
TEST(KavroPlan, EchoMatchesOnlyTheSameSeatAndCard) {
  const auto plan = planKavroAct(KavroAction{PlayCardAction{Card{Suit::s, 13}}}, payloadOf(baseView(), 1), kMe);
  ASSERT_TRUE(plan->isEcho);
  const MatchViewPayload p = payloadOf(baseView(), 2);
  EXPECT_TRUE(plan->isEcho(eventOf({{"type", "card_played"}, {"seat", kMe}, {"card", cardMap(Suit::s, 13)}}, p)));
  EXPECT_FALSE(plan->isEcho(eventOf({{"type", "card_played"}, {"seat", 1}, {"card", cardMap(Suit::s, 13)}}, p)));
  EXPECT_FALSE(plan->isEcho(eventOf({{"type", "card_played"}, {"seat", kMe}, {"card", cardMap(Suit::s, 12)}}, p)));
  EXPECT_FALSE(plan->isEcho(eventOf({{"type", "card_played"}, {"seat", kMe}, {"card", cardMap(Suit::h, 13)}}, p)));
  EXPECT_FALSE(plan->isEcho(eventOf({{"type", "trick_won"}, {"seat", kMe}, {"card", cardMap(Suit::s, 13)}}, p)));
  EXPECT_FALSE(plan->isEcho(eventOf({{"type", "card_played"}, {"seat", kMe}}, p)));
}

// The shared playbook is made once and answers with the four-player
// functions, each asked where no other answer would match: a mid-step card
// keyframe that is neither the event's payload nor the presented one, an
// other seat's card beat, and a trump plan.
TEST(KavroPlaybook, GlobalPlaybookUsesTheseFunctions) {
  const Playbook& book = kavroPlaybook();
  // Both calls return the same address, so the shared playbook is built only once.
  EXPECT_EQ(&book, &kavroPlaybook());
  const MatchViewPayload p = payloadOf(baseView(), 1);
  EXPECT_EQ(book.describe(eventOf({{"type", "round_started"}}, p), kMe)->label(), "round_started");
  const StreamEvent otherCard = eventOf({{"type", "card_played"}, {"seat", 1}, {"card", cardMap(Suit::s, 2)}}, p);
  const GamePlayPtr described = book.describe(otherCard, kMe);
  EXPECT_EQ(described->label(), KavroPlay::describe(otherCard, kMe)->label());
  EXPECT_EQ(described->duration(), milliseconds(650));

  PlayerView shown = baseView();
  shown.currentTrick = CurrentTrick{3, {TrickPlay{3, Card{Suit::s, 2}}}};
  const MatchViewPayload presented = payloadOf(shown, 10);
  PlayerView after = baseView();
  after.currentTrick = CurrentTrick{};
  after.ownHand = {Card{Suit::h, 9}};
  after.roundWins = {4, 4};
  const StreamEvent midStep =
      eventOf({{"type", "card_played"}, {"seat", kMe}, {"card", cardMap(Suit::s, 14)}}, payloadOf(after, 12), false);
  const MatchViewPayload keyframe = KavroPlay::keyframeFor(midStep, presented);
  ASSERT_NE(keyframe, midStep.payload);
  ASSERT_NE(keyframe, presented);
  EXPECT_EQ(book.keyframeFor(midStep, presented), keyframe);
  // Through the playbook too, having nothing presented yields the event's own payload.
  EXPECT_EQ(book.keyframeFor(midStep, std::nullopt), midStep.payload);

  const std::optional<ActPlan> plan = book.plan(KavroAction{DeclareTrumpAction{Suit::d}}, p, kMe);
  const std::optional<ActPlan> direct = planKavroAct(KavroAction{DeclareTrumpAction{Suit::d}}, p, kMe);
  ASSERT_TRUE(plan && direct);
  EXPECT_EQ(plan->play->label(), direct->play->label());
  EXPECT_EQ(plan->optimistic, direct->optimistic);
  // The playbook plans nothing for the other game's bid, as the direct planner does.
  EXPECT_FALSE(book.plan(YornAction{PlaceBidAction{8}}, p, kMe).has_value());
}

}  // namespace
}  // namespace zolv::playbook_kavro_test
