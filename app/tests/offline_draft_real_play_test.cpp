// Every state that real play reaches passes the checks that a stored draft
// goes through. A check that refused one of them would throw away a player's
// real draft, so whole matches of both games are walked and checked at every
// step: through the engine's rules with random choices (every cut, trump
// declaration, deferral, bid, pass, kavro and card the rules allow), and
// through the offline sessions with the engine's bots, where each step's
// state is saved as a draft and read back.

#include "engine/match.h"
#include "engine/round.h"
#include "engine/types.h"
#include "engine/validation.h"
#include "engine/yorn/match.h"
#include "engine/yorn/round.h"
#include "engine/yorn/types.h"
#include "engine/yorn/validation.h"
#include "engine_test_support.h"
#include "offline/offline_match_store.h"
#include "session/offline_kavro_session.h"
#include "session/offline_yorn_session.h"
#include "session_test_support.h"
#include "whole_match_count.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zolv::offline_draft_real_play_test {
namespace {

using testing_support::draftOf;
using testing_support::StreamRecorder;
using testing_support::wholeMatchCount;

constexpr int kStepLimit = 200000;

class RealPlayChecks : public testing_support::RealEngineTest {
 protected:
  // 0 .. n - 1.
  int pick(std::size_t n) { return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(random_); }

  std::mt19937 random_{std::random_device{}()};
};

std::vector<PlayerInfo> roster(int seats) {
  std::vector<PlayerInfo> players{{0, "You", false, std::string("fox")}};
  for (int seat = 1; seat < seats; ++seat) {
    players.push_back(PlayerInfo{seat, "Bot " + std::to_string(seat), true, std::nullopt});
  }
  return players;
}

std::optional<Suit> leadOf(const CurrentTrick& trick) {
  if (trick.plays.empty()) return std::nullopt;
  return trick.plays.front().card.suit;
}

// The round of an accepted rule call; a refusal ends the walk as a failure.
template <typename Result>
auto accepted(const Result& result) {
  if (!result.isOk()) throw std::runtime_error("the rules refused a move they offered: " + *result.error);
  return *result.round;
}

TEST_F(RealPlayChecks, FourPlayerMatchesPassAtEveryStep) {
  std::set<RoundPhase> phases;
  std::set<int> deferrals;
  // Fewer matches when asked, but never fewer than it takes to meet every
  // phase and both deferrals (at most the full eight).
  const int matches = wholeMatchCount(8);
  for (int game = 0; game < 8 && (game < matches || phases.size() < 5 || deferrals.size() < 2); ++game) {
    MatchState match = createMatch(roster(4)).match;
    int steps = 0;
    for (; steps < kStepLimit && match.status == MatchStatus::inProgress; ++steps) {
      const auto problem = matchProblem(match, 0);
      ASSERT_FALSE(problem) << *problem << " in a real state: " << match.toJson().dump();
      RoundState& round = match.round;
      phases.insert(round.phase);
      switch (round.phase) {
        case RoundPhase::awaitingCut:
          round = accepted(cutDeck(round, round.hakemSeat, pick(round.remainingDeck.size() + 1)));
          break;
        case RoundPhase::awaitingTrump: {
          const int choice = pick(6);
          if (choice < 4) {
            round = accepted(declareTrump(round, round.hakemSeat, kAllSuits[choice]));
          } else {
            const int position = choice == 4 ? 11 : 13;
            deferrals.insert(position);
            round = accepted(deferTrump(round, round.hakemSeat, position));
          }
          break;
        }
        case RoundPhase::awaitingDeferredReveal: round = accepted(revealDeferredTrump(round)); break;
        case RoundPhase::playing: {
          const auto& hand = round.hands.at(static_cast<std::size_t>(round.turnSeat));
          const std::vector<Card> legal = legalMoves(hand, leadOf(round.currentTrick));
          round = accepted(playCard(round, round.turnSeat, legal.at(static_cast<std::size_t>(pick(legal.size())))));
          break;
        }
        case RoundPhase::complete: match = applyRoundResult(match).match; break;
      }
    }
    ASSERT_LT(steps, kStepLimit) << "a match did not end";
    const auto problem = matchProblem(match, 0);
    ASSERT_FALSE(problem) << *problem << " in a finished match: " << match.toJson().dump();
  }
  // The walk went through every phase and both deferrals.
  EXPECT_EQ(phases.size(), 5u);
  EXPECT_EQ(deferrals, (std::set<int>{11, 13}));
}

// How the seats bid in one hand: nobody bids, the first bidder takes it with
// eight at once, or each seat passes or raises at random.
enum class Bidding { allPass, eightAtOnce, random };

TEST_F(RealPlayChecks, SixPlayerMatchesPassAtEveryStep) {
  std::set<yorn::RoundPhase> phases;
  std::set<int> biddingRounds;
  bool kavroAsked = false;
  int eights = 0;
  // Fewer matches when asked, but never fewer than it takes to meet what the
  // checks below expect (at most the full eight).
  const int matches = wholeMatchCount(8);
  const auto covered = [&] { return phases.size() == 5 && biddingRounds.size() == 3 && kavroAsked && eights > 0; };
  for (int game = 0; game < 8 && (game < matches || !covered()); ++game) {
    yorn::MatchState match = yorn::createMatch(roster(6));
    Bidding bidding = Bidding::random;
    int steps = 0;
    for (; steps < kStepLimit && match.status == MatchStatus::inProgress; ++steps) {
      const auto problem = yorn::matchProblem(match, 0);
      ASSERT_FALSE(problem) << *problem << " in a real state: " << match.toJson().dump();
      yorn::RoundState& round = match.round;
      phases.insert(round.phase);
      switch (round.phase) {
        case yorn::RoundPhase::awaitingCut:
          bidding = static_cast<Bidding>(pick(3));
          round = accepted(yorn::cutDeck(round, round.bidOrder.front(), pick(round.remainingDeck.size() + 1)));
          break;
        case yorn::RoundPhase::bidding: {
          biddingRounds.insert(round.biddingRound);
          const int minimum = round.highestBid ? round.highestBid->amount + 1 : round.bidMinimum;
          int amount = 0;  // pass
          if (bidding == Bidding::eightAtOnce) {
            amount = 8;
          } else if (bidding == Bidding::random && minimum <= 8 && pick(5) < 2) {
            amount = minimum + pick(static_cast<std::size_t>(9 - minimum));
          }
          if (amount == 8 && round.biddingRound == 1) ++eights;
          round = accepted(amount == 0 ? yorn::passBid(round, round.bidTurnSeat)
                                       : yorn::placeBid(round, round.bidTurnSeat, amount));
          break;
        }
        case yorn::RoundPhase::playing:
          if (round.pendingKavroSeat) {
            kavroAsked = true;
            round = accepted(yorn::declareKavro(round, *round.bidderSeat, kAllSuits[pick(4)]));
          } else {
            const auto& hand = round.hands.at(static_cast<std::size_t>(round.turnSeat));
            const std::vector<Card> legal = yorn::legalMoves(hand, leadOf(round.currentTrick));
            round = accepted(
                yorn::playCard(round, round.turnSeat, legal.at(static_cast<std::size_t>(pick(legal.size())))));
          }
          break;
        case yorn::RoundPhase::complete:
        case yorn::RoundPhase::noBid: match = yorn::applyHandResult(match).match; break;
      }
    }
    ASSERT_LT(steps, kStepLimit) << "a match did not end";
    const auto problem = yorn::matchProblem(match, 0);
    ASSERT_FALSE(problem) << *problem << " in a finished match: " << match.toJson().dump();
  }
  EXPECT_EQ(phases.size(), 5u);
  EXPECT_EQ(biddingRounds, (std::set<int>{1, 2, 3}));
  EXPECT_TRUE(kavroAsked);
  EXPECT_GT(eights, 0);
}

// --- through the offline sessions, as drafts ---

// Records the stream and reads the session's match back as a stored draft
// after every step, the bots' included.
template <typename Session>
struct DraftEveryStep {
  Session& session;
  GameType type;
  StreamRecorder recorder;
  int drafts = 0;
  std::vector<std::string> refused;

  StreamHandler handler() {
    return [this, record = recorder.handler()](const StreamMessage& message) {
      record(message);
      const auto* event = std::get_if<StreamEvent>(&message);
      if (event != nullptr && !event->stepEnd) return;
      ++drafts;
      const OfflineMatchDraft draft = draftOf(session, type);
      if (!OfflineMatchDraft::fromJson(Json::parse(draft.toJson().dump())) && refused.size() < 3) {
        refused.push_back(draft.match.dump());
      }
    };
  }
};

// Plays the local seat at random until the match ends; the bots play the rest.
template <typename Session, typename Move>
void playOut(Session& session, DraftEveryStep<Session>& watch, Move move) {
  session.setStreamHandler(watch.handler());
  for (int actions = 0; actions < 20000; ++actions) {
    const MatchViewPayload& payload = watch.recorder.latestPayload();
    if (payload.status == MatchStatus::complete) return;
    if (!payload.turn || payload.turn->seat != session.mySeat()) {
      // The bots stopped at their step limit: attaching again runs them on.
      session.setStreamHandler(watch.handler());
      continue;
    }
    move();
  }
  FAIL() << "the match did not end";
}

TEST_F(RealPlayChecks, FourPlayerSessionDraftsAreOfferedAtEveryStep) {
  for (int level = 1; level <= 3; ++level) {
    OfflineKavroSession session(level, std::string("fox"), std::string("Me"));
    DraftEveryStep<OfflineKavroSession> watch{session, GameType::kavro, {}, 0, {}};
    playOut(session, watch, [&] {
      const RoundState& round = session.match().round;
      const auto& hand = round.hands.at(static_cast<std::size_t>(session.mySeat()));
      switch (round.phase) {
        case RoundPhase::awaitingCut: session.act(CutDeckAction{pick(round.remainingDeck.size() + 1)}); break;
        case RoundPhase::awaitingTrump:
          if (pick(2) == 0) {
            session.act(DeferTrumpAction{pick(2) == 0 ? 11 : 13});
          } else {
            session.act(DeclareTrumpAction{hand.front().suit});
          }
          break;
        case RoundPhase::playing: {
          const std::vector<Card> legal = legalMoves(hand, leadOf(round.currentTrick));
          session.act(PlayCardAction{legal.at(static_cast<std::size_t>(pick(legal.size())))});
          break;
        }
        default: FAIL() << "the local player waits in phase " << roundPhaseToJson(round.phase);
      }
    });
    EXPECT_EQ(session.match().status, MatchStatus::complete);
    EXPECT_GT(watch.drafts, 100);
    EXPECT_TRUE(watch.refused.empty()) << "a real draft was refused: " << watch.refused.front();
  }
}

TEST_F(RealPlayChecks, SixPlayerSessionDraftsAreOfferedAtEveryStep) {
  for (int level = 1; level <= 3; ++level) {
    OfflineYornSession session(level, std::nullopt, std::string("Me"));
    DraftEveryStep<OfflineYornSession> watch{session, GameType::yorn, {}, 0, {}};
    playOut(session, watch, [&] {
      const yorn::RoundState& round = session.match().round;
      const auto& hand = round.hands.at(static_cast<std::size_t>(session.mySeat()));
      switch (round.phase) {
        case yorn::RoundPhase::awaitingCut: session.act(CutDeckAction{pick(round.remainingDeck.size() + 1)}); break;
        case yorn::RoundPhase::bidding: {
          const int minimum = round.highestBid ? round.highestBid->amount + 1 : round.bidMinimum;
          if (minimum <= 8 && pick(3) == 0) {
            session.act(PlaceBidAction{minimum});
          } else {
            session.act(PassBidAction{});
          }
          break;
        }
        case yorn::RoundPhase::playing:
          if (round.pendingKavroSeat) {
            session.act(DeclareKavroAction{kAllSuits[pick(4)]});
          } else {
            const std::vector<Card> legal = yorn::legalMoves(hand, leadOf(round.currentTrick));
            session.act(PlayCardAction{legal.at(static_cast<std::size_t>(pick(legal.size())))});
          }
          break;
        default: FAIL() << "the local player waits in phase " << yorn::roundPhaseToJson(round.phase);
      }
    });
    EXPECT_EQ(session.match().status, MatchStatus::complete);
    EXPECT_GT(watch.drafts, 100);
    EXPECT_TRUE(watch.refused.empty()) << "a real draft was refused: " << watch.refused.front();
  }
}

}  // namespace
}  // namespace zolv::offline_draft_real_play_test
