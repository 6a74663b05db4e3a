// Four-player rule calls, views and bot wrappers against the real engine.

#include "ai/level1.h"
#include "ai/level2.h"
#include "ai/level3.h"
#include "ai/levels.h"
#include "engine/engine_bridge.h"
#include "engine/match.h"
#include "engine/round.h"
#include "engine/view.h"
#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace zolv::engine_rules_test {
namespace {

using testing_support::RealEngineTest;

// Seats are listed in seat order. Seat 0 is the only human, and seat 2 has no avatar, so the empty
// optional is covered.
std::vector<PlayerInfo> roster() {
  return {{0, "You", false, "owl"}, {1, "Bea", true, "cat"}, {2, "Cy", true, {}}, {3, "Dee", true, "fox"}};
}

class EngineRules : public RealEngineTest {};

TEST_F(EngineRules, CreateMatchRestoresNamesAndAvatars) {
  // The returned players must equal the roster field by field, including names and avatars.
  const MatchWithEvents created = createMatch(roster());
  EXPECT_EQ(created.match.players, roster());
  EXPECT_EQ(created.match.status, MatchStatus::inProgress);
  EXPECT_EQ(created.match.round.phase, RoundPhase::awaitingCut);
  EXPECT_TRUE(created.match.log.empty());
  // Creation emits exactly one event, round_started.
  ASSERT_EQ(created.events.size(), 1u);
  EXPECT_EQ(created.events[0]["type"], "round_started");
}

TEST_F(EngineRules, DeferTrumpOutsideElevenOrThirteenNeverCallsTheEngine) {
  const RoundState round = createMatch(roster()).match.round;
  // A binding that cannot open anything proves the engine is not called.
  EngineLibrary::useSharedLibraryFile(QStringLiteral("/nonexistent/libzolv_engine.so"));
  // The library path points at a missing file, so this refusal can only come from a check made
  // before any engine call.
  const RoundActionResult result = deferTrump(round, round.hakemSeat, 12);
  // The binding is restored before any assertion, so a failing check cannot leave later tests
  // bound to the missing file.
  EngineLibrary::useSharedLibraryFile(testing_support::kRealEngine);
  ASSERT_FALSE(result.isOk());
  EXPECT_EQ(*result.error, "Deferred trump position must be the 11th or 13th card.");
  EXPECT_TRUE(result.events.empty());
  // A refusal carries neither a new round nor events.
  EXPECT_FALSE(result.round);
}

TEST_F(EngineRules, RejectionsCarryTheEngineMessage) {
  const RoundState round = createMatch(roster()).match.round;
  // (hakemSeat + 1) % 4 always names another seat: hakem 3 gives seat 0.
  const RoundActionResult wrongSeat = cutDeck(round, (round.hakemSeat + 1) % 4, 10);
  ASSERT_FALSE(wrongSeat.isOk());
  EXPECT_EQ(*wrongSeat.error, "Only the hakem may cut the deck.");
  EXPECT_TRUE(wrongSeat.events.empty());
  // Playing in the awaitingCut phase is refused with the engine's text.
  const RoundActionResult early = playCard(round, round.turnSeat, Card{Suit::s, 2});
  EXPECT_EQ(early.error, std::optional<std::string>("No card can be played right now."));
}

TEST_F(EngineRules, CutDeferRevealAndPlay) {
  MatchState match = createMatch(roster()).match;
  const int hakem = match.round.hakemSeat;
  // The engine picks the cut point from the number of cards left in the deck.
  RoundActionResult cut = cutDeck(match.round, hakem, engineChooseCutPoint(
                                                          static_cast<std::int64_t>(match.round.remainingDeck.size())));
  ASSERT_TRUE(cut.isOk()) << *cut.error;
  EXPECT_EQ(cut.round->phase, RoundPhase::awaitingTrump);
  EXPECT_EQ(cut.events.front()["type"], "deck_cut");

  // Deferring to position 13 leads to awaitingDeferredReveal rather than straight to playing.
  RoundActionResult deferred = deferTrump(*cut.round, hakem, 13);
  ASSERT_TRUE(deferred.isOk()) << *deferred.error;
  EXPECT_EQ(deferred.round->deferredTrumpPosition, 13);
  EXPECT_EQ(deferred.round->phase, RoundPhase::awaitingDeferredReveal);

  RoundActionResult revealed = revealDeferredTrump(*deferred.round);
  ASSERT_TRUE(revealed.isOk()) << *revealed.error;
  EXPECT_EQ(revealed.round->phase, RoundPhase::playing);
  EXPECT_TRUE(revealed.round->trumpSuit.has_value());
  // Revealing sets the trump and clears the deferred position.
  EXPECT_FALSE(revealed.round->deferredTrumpPosition.has_value());

  const RoundState playing = *revealed.round;
  const auto& hand = playing.hands.at(static_cast<std::size_t>(playing.turnSeat));
  // With no led suit, every card in the hand is legal.
  EXPECT_EQ(legalMoves(hand, std::nullopt), hand);
  // An empty trick has no leader.
  EXPECT_FALSE(currentTrickLeader(playing.currentTrick, playing.trumpSuit));

  const RoundActionResult notYours = playCard(playing, (playing.turnSeat + 1) % 4, hand.front());
  EXPECT_EQ(notYours.error, std::optional<std::string>("It is not your turn."));
  const RoundActionResult played = playCard(playing, playing.turnSeat, hand.front());
  ASSERT_TRUE(played.isOk()) << *played.error;
  // After a single play, the leader is that seat with that card.
  const auto leader = currentTrickLeader(played.round->currentTrick, played.round->trumpSuit);
  ASSERT_TRUE(leader);
  EXPECT_EQ(*leader, (TrickPlay{playing.turnSeat, hand.front()}));
  // The next seat, following the led suit, must have at least one legal card.
  const auto follow = legalMoves(played.round->hands.at(static_cast<std::size_t>(played.round->turnSeat)),
                                 hand.front().suit);
  EXPECT_FALSE(follow.empty());
}

TEST_F(EngineRules, ApplyRoundResultBeforeTheEndRaisesTheEngineMessage) {
  const MatchState match = createMatch(roster()).match;
  try {
    // Calling this while the round is still awaiting its cut must throw StateError carrying the
    // engine's message.
    applyRoundResult(match);
    FAIL() << "expected a failure";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "applyRoundResult called before the round finished.");
  }
}

// Plays the current round to its end with the given card chooser.
MatchState playRound(MatchState match, CardChooser chooser) {
  // The guard caps the loop at 200 actions, so a round that never reaches complete ends the loop
  // instead of hanging. Each pass applies exactly one action.
  for (int guard = 0; guard < 200 && match.round.phase != RoundPhase::complete; ++guard) {
    RoundState& r = match.round;
    RoundActionResult result;
    switch (r.phase) {
      case RoundPhase::awaitingCut:
        result = cutDeck(r, r.hakemSeat, static_cast<int>(engineChooseCutPoint(
                                             static_cast<std::int64_t>(r.remainingDeck.size()))));
        break;
      case RoundPhase::awaitingTrump: {
        const auto& hand = r.hands.at(static_cast<std::size_t>(r.hakemSeat));
        // The trump chooser sees only the first five cards of the hakem's hand.
        const TrumpDecision decision = chooseTrumpDecision(std::vector<Card>(hand.begin(), hand.begin() + 5));
        if (const auto* declare = std::get_if<TrumpDeclare>(&decision)) {
          result = declareTrump(r, r.hakemSeat, declare->suit);
        } else {
          result = deferTrump(r, r.hakemSeat, std::get<TrumpDefer>(decision).position);
        }
        break;
      }
      case RoundPhase::awaitingDeferredReveal:
        result = revealDeferredTrump(r);
        break;
      case RoundPhase::playing: {
        // The chooser gets the turn seat's own view, not the full match.
        const MatchView view = getMatchView(match, r.turnSeat);
        EXPECT_EQ(view.seat, r.turnSeat);
        result = playCard(r, r.turnSeat, chooser(view));
        break;
      }
      case RoundPhase::complete:
        break;
    }
    // value_or keeps the failure message from reading an empty optional when the action succeeded.
    EXPECT_TRUE(result.isOk()) << result.error.value_or("");
    // After a refusal the loop stops with the last good round, so the caller's phase check then
    // fails.
    if (!result.isOk()) {
      break;
    }
    // Each accepted action replaces the round that the next pass reads.
    match.round = *result.round;
  }
  return match;
}

TEST_F(EngineRules, BotsPlayARoundThatIsThenScored) {
  MatchState match = createMatch(roster()).match;
  match = playRound(match, &chooseCardLevel2);
  ASSERT_EQ(match.round.phase, RoundPhase::complete);
  ASSERT_TRUE(match.round.winningTeam);
  // Scoring moves to round 2, opens a round awaiting its cut, keeps the roster and emits round_won
  // first.
  const MatchWithEvents next = applyRoundResult(match);
  EXPECT_EQ(next.match.players, roster());
  EXPECT_EQ(next.match.roundNumber, 2);
  EXPECT_EQ(next.match.round.phase, RoundPhase::awaitingCut);
  EXPECT_FALSE(next.events.empty());
  EXPECT_EQ(next.events.front()["type"], "round_won");

  const PlayerView view = getPlayerView(next.match, 0);
  EXPECT_EQ(view.seat, 0);
  EXPECT_EQ(view.roundNumber, 2);
}

TEST_F(EngineRules, LevelOneBotPlaysARound) {
  const MatchState match = playRound(createMatch(roster()).match, &chooseCardLevel1);
  EXPECT_EQ(match.round.phase, RoundPhase::complete);
}

TEST_F(EngineRules, LevelThreeBotPlaysARound) {
  // The test is skipped when the built library lacks the level-3 export.
  ZOLV_SKIP_WITHOUT_EXPORT("choose_card_level3_json");
  const MatchState match = playRound(createMatch(roster()).match, &chooseCardLevel3);
  EXPECT_EQ(match.round.phase, RoundPhase::complete);
}

TEST_F(EngineRules, RandomBotsAndCutPoints) {
  const auto names = getRandomBots(3);
  ASSERT_EQ(names.size(), 3u);
  // The set has three members only if the three names are distinct.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 3u);
  for (int i = 0; i < 20; ++i) {
    // Over a 40-card deck, every cut must fall in 0 to 40 inclusive. Twenty draws sample that
    // range.
    const auto cut = engineChooseCutPoint(40);
    EXPECT_GE(cut, 0);
    EXPECT_LE(cut, 40);
  }
}

// This plain TEST uses no engine binding, because it compares function pointers only. Levels other
// than 1 and 2, zero and four included, map to level 3.
TEST(AiLevels, UnknownLevelsPlayWithLevelThree) {
  EXPECT_EQ(cardChooserForLevel(1), &chooseCardLevel1);
  EXPECT_EQ(cardChooserForLevel(2), &chooseCardLevel2);
  EXPECT_EQ(cardChooserForLevel(3), &chooseCardLevel3);
  EXPECT_EQ(cardChooserForLevel(0), &chooseCardLevel3);
  EXPECT_EQ(cardChooserForLevel(4), &chooseCardLevel3);
}

}  // namespace
}  // namespace zolv::engine_rules_test
