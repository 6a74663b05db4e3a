// Six-player rule calls, views and bot wrappers against the real engine.

#include "ai/yorn/level1.h"
#include "ai/yorn/level2.h"
#include "ai/yorn/level3.h"
#include "ai/yorn/levels.h"
#include "engine/engine_bridge.h"
#include "engine/yorn/match.h"
#include "engine/yorn/round.h"
#include "engine/yorn/seats.h"
#include "engine/yorn/view.h"
#include "engine_test_support.h"

#include <gtest/gtest.h>

namespace zolv::yorn::engine_yorn_rules_test {
namespace {

using testing_support::RealEngineTest;

// Seat 0 is the only human and the only seat with an avatar. Seats 1 to 5 are bots named by their
// seat number, so a test can compare a match's players against a fresh call of this list.
std::vector<PlayerInfo> roster() {
  std::vector<PlayerInfo> players{{0, "You", false, "owl"}};
  for (int seat = 1; seat < 6; ++seat) {
    players.push_back(PlayerInfo{seat, "Bot " + std::to_string(seat), true, std::nullopt});
  }
  return players;
}

class EngineYornRules : public RealEngineTest {};

// A new match must keep the roster exactly as given, wait for the cut, and be in progress.
TEST_F(EngineYornRules, CreateMatchRestoresNamesAndAvatars) {
  const MatchState match = yorn::createMatch(roster());
  EXPECT_EQ(match.players, roster());
  EXPECT_EQ(match.round.phase, RoundPhase::awaitingCut);
  EXPECT_EQ(match.status, MatchStatus::inProgress);
}

// Scoring a hand that has not even been cut must throw StateError with this exact text. The FAIL
// line turns a call that returns normally into a failure.
TEST_F(EngineYornRules, ApplyHandResultBeforeTheEndRaisesTheEngineMessage) {
  try {
    applyHandResult(yorn::createMatch(roster()));
    FAIL() << "expected a failure";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "applyHandResult called before the hand finished.");
  }
}

// A rejected action comes back as a result carrying an error string and no events, not as an
// exception. The dealer is not the seat allowed to cut, and a bid is refused while the hand still
// awaits its cut.
TEST_F(EngineYornRules, RejectionsCarryTheEngineMessage) {
  const RoundState hand = yorn::createMatch(roster()).round;
  const RoundActionResult wrong = cutDeck(hand, hand.dealerSeat, 3);
  EXPECT_EQ(wrong.error, std::optional<std::string>("Only the player to the dealer's right may cut the deck."));
  EXPECT_TRUE(wrong.events.empty());
  EXPECT_EQ(placeBid(hand, hand.bidTurnSeat, 7).error, std::optional<std::string>("Bidding is not open right now."));
}

// Plays the current hand to its end with the given card chooser.
MatchState playHand(MatchState match, CardChooser chooser) {
  // The 300-action guard turns a hand that never reaches complete or noBid into a failed test
  // rather than a hang. The chooser is used only for card plays; the cut, bids and kavro use fixed
  // helpers.
  for (int guard = 0; guard < 300; ++guard) {
    // Re-bound on each pass because each successful action replaces match.round as a whole.
    RoundState& r = match.round;
    if (r.phase == RoundPhase::complete || r.phase == RoundPhase::noBid) {
      break;
    }
    RoundActionResult result;
    if (r.phase == RoundPhase::awaitingCut) {
      // The cut goes to the first seat in bidOrder, or to the dealer when that list is empty. The
      // cut point comes from the engine's chooser given the remaining deck size.
      const int cutter = r.bidOrder.empty() ? r.dealerSeat : r.bidOrder.front();
      result = cutDeck(r, cutter, static_cast<int>(engineYornChooseCut(static_cast<std::int64_t>(r.remainingDeck.size()))));
    } else if (r.phase == RoundPhase::bidding) {
      const auto bid = chooseBid(getMatchView(match, r.bidTurnSeat));
      // An empty bid choice means the seat passes.
      result = bid ? placeBid(r, r.bidTurnSeat, *bid) : passBid(r, r.bidTurnSeat);
    } else if (r.pendingKavroSeat) {
      const int bidder = r.bidderSeat.value();
      result = declareKavro(r, bidder, chooseKavro(r.hands.at(static_cast<std::size_t>(bidder))));
    } else {
      const MatchView view = getMatchView(match, r.turnSeat);
      result = playCard(r, r.turnSeat, chooser(view));
    }
    // Stopping at the first rejection keeps a refused action from repeating until the guard runs
    // out.
    EXPECT_TRUE(result.isOk()) << result.error.value_or("");
    if (!result.isOk()) {
      break;
    }
    EXPECT_TRUE(result.events.is_array());
    // The round is dereferenced only after isOk, which relies on a successful result always
    // carrying one.
    match.round = *result.round;
  }
  return match;
}

// After bots play a hand to its end, applyHandResult must keep the players, move handNumber from 1
// to 2, and put a hand_won event first. A player view of the new match reads the new hand number
// too.
TEST_F(EngineYornRules, BotsPlayAHandThatIsThenScored) {
  MatchState match = playHand(yorn::createMatch(roster()), &chooseCardLevel2);
  ASSERT_TRUE(match.round.phase == RoundPhase::complete || match.round.phase == RoundPhase::noBid);
  ASSERT_TRUE(match.round.outcome);
  const MatchWithEvents next = applyHandResult(match);
  EXPECT_EQ(next.match.players, roster());
  EXPECT_EQ(next.match.handNumber, 2);
  ASSERT_TRUE(next.events.is_array());
  EXPECT_EQ(next.events.at(0)["type"], "hand_won");

  const PlayerView view = getPlayerView(next.match, 0);
  EXPECT_EQ(view.handNumber, 2);
}

TEST_F(EngineYornRules, LevelOneBotPlaysAHand) {
  const MatchState match = playHand(yorn::createMatch(roster()), &chooseCardLevel1);
  EXPECT_TRUE(match.round.outcome.has_value());
}

TEST_F(EngineYornRules, LevelThreeBotPlaysAHand) {
  // Skipped when the engine lacks the level-three export, so the test cannot fail just because
  // that export is absent.
  ZOLV_SKIP_WITHOUT_EXPORT("yorn_choose_card_level3_json");
  const MatchState match = playHand(yorn::createMatch(roster()), &chooseCardLevel3);
  EXPECT_TRUE(match.round.outcome.has_value());
}

// legalMoves offers the whole hand when no suit is led and only the two spades when spades are
// led. With hearts as trump, the heart 3 leads over the spade 14; with no trump, the spade 14
// leads. An empty trick has no leader.
TEST_F(EngineYornRules, TrickHelpers) {
  const std::vector<Card> hand{{Suit::s, 9}, {Suit::h, 3}, {Suit::s, 14}};
  EXPECT_EQ(yorn::legalMoves(hand, std::nullopt).size(), 3u);
  EXPECT_EQ(yorn::legalMoves(hand, Suit::s), (std::vector<Card>{{Suit::s, 9}, {Suit::s, 14}}));
  EXPECT_FALSE(yorn::currentTrickLeader(CurrentTrick{2, {}}, Suit::h));
  const CurrentTrick trick{2, {{2, {Suit::s, 9}}, {3, {Suit::h, 3}}, {4, {Suit::s, 14}}}};
  EXPECT_EQ(yorn::currentTrickLeader(trick, Suit::h), (TrickPlay{3, {Suit::h, 3}}));
  EXPECT_EQ(yorn::currentTrickLeader(trick, std::nullopt), (TrickPlay{4, {Suit::s, 14}}));
}

// Levels 1 and 2 map to their own choosers, and any other level, here 0 and 7, falls back to level
// three.
TEST(AiYornLevels, UnknownLevelsPlayWithLevelThree) {
  EXPECT_EQ(cardChooserForLevel(1), &chooseCardLevel1);
  EXPECT_EQ(cardChooserForLevel(2), &chooseCardLevel2);
  EXPECT_EQ(cardChooserForLevel(0), &chooseCardLevel3);
  EXPECT_EQ(cardChooserForLevel(7), &chooseCardLevel3);
}

}  // namespace
}  // namespace zolv::yorn::engine_yorn_rules_test
