// A draft saved in the middle of an offline match, as a player host saves it,
// goes through the store and its key-value text and comes back as a session
// that plays on to the end of the match, for both games. A draft that the
// store would refuse is refused by fromDraft too, and Restart after a resume
// deals to the draft's roster.

#include "engine/round.h"
#include "engine/types.h"
#include "engine/validation.h"
#include "engine/yorn/round.h"
#include "engine/yorn/types.h"
#include "engine_test_support.h"
#include "offline/offline_match_store.h"
#include "platform/key_value_store.h"
#include "session/offline_kavro_session.h"
#include "session/offline_yorn_session.h"
#include "session_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zolv::offline_draft_resume_test {
namespace {

using testing_support::draftOf;
using testing_support::StreamRecorder;

// The suit of the trick's first card, or none on an empty trick, so that legalMoves lets the hand
// lead with any card.
std::optional<Suit> leadOf(const CurrentTrick& trick) {
  if (trick.plays.empty()) return std::nullopt;
  return trick.plays.front().card.suit;
}

// A fixed script, so a run is repeatable on the local side. It cuts at 0, declares the suit of the
// hand's first card and plays the first legal card. Any other phase reaching the local seat fails
// the test.
void moveKavro(OfflineKavroSession& session) {
  const RoundState& round = session.match().round;
  const auto& hand = round.hands.at(static_cast<std::size_t>(session.mySeat()));
  switch (round.phase) {
    case RoundPhase::awaitingCut: session.act(CutDeckAction{0}); return;
    case RoundPhase::awaitingTrump: session.act(DeclareTrumpAction{hand.front().suit}); return;
    case RoundPhase::playing: session.act(PlayCardAction{legalMoves(hand, leadOf(round.currentTrick)).front()}); return;
    default: FAIL() << "the local player waits in phase " << roundPhaseToJson(round.phase);
  }
}

// The local seat always passes, so it bids only if the bots leave it a pending kavro. In that case
// it declares the suit of its first card; otherwise it plays the first legal card.
void moveYorn(OfflineYornSession& session) {
  const yorn::RoundState& round = session.match().round;
  const auto& hand = round.hands.at(static_cast<std::size_t>(session.mySeat()));
  switch (round.phase) {
    case yorn::RoundPhase::awaitingCut: session.act(CutDeckAction{0}); return;
    case yorn::RoundPhase::bidding: session.act(PassBidAction{}); return;
    case yorn::RoundPhase::playing:
      if (round.pendingKavroSeat) {
        session.act(DeclareKavroAction{hand.front().suit});
      } else {
        session.act(PlayCardAction{yorn::legalMoves(hand, leadOf(round.currentTrick)).front()});
      }
      return;
    default: FAIL() << "the local player waits in phase " << yorn::roundPhaseToJson(round.phase);
  }
}

// Plays the local seat by the script until `stop` holds or the match ends;
// true when the match is complete.
template <typename Session>
bool playUntil(Session& session, StreamRecorder& recorder, const std::function<void(Session&)>& move,
               const std::function<bool()>& stop) {
  // A completed match is checked before `stop`, so a match that ended counts as ended even when
  // `stop` would also hold.
  for (int actions = 0; actions < 20000; ++actions) {
    const MatchViewPayload& payload = recorder.latestPayload();
    if (payload.status == MatchStatus::complete) return true;
    if (stop()) return false;
    // No turn, or a bot's turn: the local seat has nothing to do yet.
    if (!payload.turn || payload.turn->seat != session.mySeat()) {
      // The bots stopped at their step limit: attaching again runs them on.
      session.setStreamHandler(recorder.handler());
      continue;
    }
    move(session);
  }
  // ADD_FAILURE and not FAIL, because FAIL's implicit return cannot compile in a function that
  // returns bool.
  ADD_FAILURE() << "the match did not end";
  return false;
}

// Both stores share `backing_`, so the only thing passed between them is the key-value text.
class OfflineDraftResumeTest : public testing_support::RealEngineTest {
 protected:
  // Saves `draft` through one store and loads it through another over the
  // same key-value text.
  OfflineMatchDraft throughTheStore(const OfflineMatchDraft& draft) {
    // A second store loads the draft, so nothing can come from the memory of the saving store.
    // waitForFinished makes sure the text is written before that read.
    OfflineMatchStore saving(backing_);
    saving.save(draft).waitForFinished();
    OfflineMatchStore loading(backing_);
    loading.load();
    EXPECT_TRUE(loading.draft());
    // value_or keeps the test running to the comparisons, which then fail instead of dereferencing
    // an empty draft.
    return loading.draft().value_or(OfflineMatchDraft{});
  }

  MemoryKeyValueStore backing_;
};

TEST_F(OfflineDraftResumeTest, FourPlayerMatchPlaysOnToTheEnd) {
  OfflineKavroSession session(1, std::string("fox"), std::string("Me"));
  StreamRecorder before;
  session.setStreamHandler(before.handler());
  // Stops in round three or later, in the middle of a trick with at least one card down, so the
  // draft carries a partial trick.
  const bool ended = playUntil<OfflineKavroSession>(session, before, moveKavro, [&] {
    return session.match().roundNumber >= 3 && session.match().round.phase == RoundPhase::playing &&
           !session.match().round.currentTrick.plays.empty();
  });
  // Had the match ended, there would be nothing left to resume.
  ASSERT_FALSE(ended) << "the match ended before the third round";
  const OfflineMatchDraft saved = draftOf(session, GameType::kavro);
  const MatchState atSave = session.match();
  // The original is disposed before the draft is loaded, so only the resumed session plays on.
  session.dispose();

  const OfflineMatchDraft loaded = throughTheStore(saved);
  EXPECT_EQ(loaded, saved);
  auto resumed = OfflineKavroSession::fromDraft(loaded);
  EXPECT_EQ(resumed->match(), atSave);
  // The local player's name comes from the draft's roster.
  EXPECT_EQ(resumed->players().front().name, "Me");

  StreamRecorder after;
  resumed->setStreamHandler(after.handler());
  ASSERT_TRUE(playUntil<OfflineKavroSession>(*resumed, after, moveKavro, [] { return false; }));
  EXPECT_EQ(resumed->match().status, MatchStatus::complete);
  EXPECT_GE(resumed->match().roundNumber, atSave.roundNumber);
  // The audit is finished before clean() is read.
  after.audit.finish();
  EXPECT_TRUE(after.audit.clean()) << after.audit.problems().front();
}

TEST_F(OfflineDraftResumeTest, SixPlayerMatchPlaysOnToTheEnd) {
  OfflineYornSession session(1, std::nullopt, std::string("Me"));
  StreamRecorder before;
  session.setStreamHandler(before.handler());
  // Stops after bidding, with two tricks of the hand already played.
  const bool ended = playUntil<OfflineYornSession>(session, before, moveYorn, [&] {
    return session.match().round.phase == yorn::RoundPhase::playing &&
           session.match().round.trickHistory.size() >= 2;
  });
  ASSERT_FALSE(ended) << "the match ended before the first hand was played";
  const OfflineMatchDraft saved = draftOf(session, GameType::yorn);
  const yorn::MatchState atSave = session.match();
  session.dispose();

  const OfflineMatchDraft loaded = throughTheStore(saved);
  EXPECT_EQ(loaded, saved);
  // The game type survives the round trip, and it decides which session fromDraft accepts.
  EXPECT_EQ(loaded.gameType, GameType::yorn);
  auto resumed = OfflineYornSession::fromDraft(loaded);
  EXPECT_EQ(resumed->match(), atSave);

  StreamRecorder after;
  resumed->setStreamHandler(after.handler());
  ASSERT_TRUE(playUntil<OfflineYornSession>(*resumed, after, moveYorn, [] { return false; }));
  EXPECT_EQ(resumed->match().status, MatchStatus::complete);
  after.audit.finish();
  EXPECT_TRUE(after.audit.clean()) << after.audit.problems().front();
}

// A draft that the store would refuse is refused by fromDraft too, before
// any of it reaches the engine.
TEST_F(OfflineDraftResumeTest, FromDraftRefusesWhatTheStoreRefuses) {
  // Untouched drafts of both games load first, so each throw below comes from its one tamper
  // alone.
  OfflineKavroSession kavro(1, std::nullopt, std::string("Me"));
  const OfflineMatchDraft kavroDraft = draftOf(kavro, GameType::kavro);
  OfflineYornSession yorn(1, std::nullopt, std::string("Me"));
  const OfflineMatchDraft yornDraft = draftOf(yorn, GameType::yorn);
  ASSERT_NO_THROW(OfflineKavroSession::fromDraft(kavroDraft));
  ASSERT_NO_THROW(OfflineYornSession::fromDraft(yornDraft));

  // Each tamper is applied to a fresh copy of both drafts. Seat 6 lies outside both tables, since
  // seats count from 0 to 3 or to 5. `erase(0)` removes the first card of the remaining deck.
  const std::vector<std::pair<const char*, std::function<void(OfflineMatchDraft&)>>> tampers{
      {"no slots", [](OfflineMatchDraft& d) { d.players.clear(); }},
      {"a slot short", [](OfflineMatchDraft& d) { d.players.pop_back(); }},
      {"seat 300", [](OfflineMatchDraft& d) { d.players.back().seat = 300; }},
      {"a bot flag changed", [](OfflineMatchDraft& d) { d.players.front().isBot = true; }},
      {"a card short", [](OfflineMatchDraft& d) { d.match["round"]["remainingDeck"].erase(0); }},
      {"own seat outside", [](OfflineMatchDraft& d) { d.mySeat = 6; }},
  };
  for (const auto& [name, tamper] : tampers) {
    OfflineMatchDraft badKavro = kavroDraft;
    tamper(badKavro);
    EXPECT_THROW(OfflineKavroSession::fromDraft(badKavro), InvalidStateError) << name;
    OfflineMatchDraft badYorn = yornDraft;
    tamper(badYorn);
    EXPECT_THROW(OfflineYornSession::fromDraft(badYorn), InvalidStateError) << name;
  }
  // A draft of the other game.
  EXPECT_THROW(OfflineKavroSession::fromDraft(yornDraft), InvalidStateError);
  EXPECT_THROW(OfflineYornSession::fromDraft(kavroDraft), InvalidStateError);
}

// Restart deals a new match to the draft's roster.
TEST_F(OfflineDraftResumeTest, RestartAfterResumeSeatsTheDraftRoster) {
  // Restart deals a new match in progress whose players equal the original session's, including
  // the avatar "fox" and the name "Me". The stream handler is attached before restart is called.
  OfflineKavroSession kavro(1, std::string("fox"), std::string("Me"));
  auto resumedKavro = OfflineKavroSession::fromDraft(draftOf(kavro, GameType::kavro));
  StreamRecorder kavroStream;
  resumedKavro->setStreamHandler(kavroStream.handler());
  resumedKavro->restart();
  EXPECT_EQ(resumedKavro->match().status, MatchStatus::inProgress);
  EXPECT_EQ(resumedKavro->match().players, kavro.players());

  OfflineYornSession yorn(1, std::nullopt, std::string("Me"));
  auto resumedYorn = OfflineYornSession::fromDraft(draftOf(yorn, GameType::yorn));
  StreamRecorder yornStream;
  resumedYorn->setStreamHandler(yornStream.handler());
  resumedYorn->restart();
  EXPECT_EQ(resumedYorn->match().status, MatchStatus::inProgress);
  EXPECT_EQ(resumedYorn->match().players, yorn.players());
}

}  // namespace
}  // namespace zolv::offline_draft_resume_test
