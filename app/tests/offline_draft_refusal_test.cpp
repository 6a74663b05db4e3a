// A stored draft that passes the store's checks but breaks on its first
// resumed steps never reaches the event loop: the event player returns the
// failure from start, the store refuses the draft with one log line and keeps
// its text, and the table goes on with a new match. The break is made real by
// the engine stand-in, whose rule answers the client cannot read, under a bot
// that has to cut at once.

#include "tests/test_paths.h"
#include "engine/match.h"
#include "engine_test_support.h"
#include "offline/offline_match_store.h"
#include "offline_store_test_support.h"
#include "platform/key_value_store.h"
#include "player/beat_scheduler.h"
#include "player/event_player.h"
#include "kavro/kavro_session_player_port.h"
#include "kavro/kavro_playbook.h"
#include "player/presented_state.h"
#include "session/offline_kavro_session.h"
#include "session_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace zolv::offline_draft_refusal_test {
namespace {

using testing_support::draftOf;
using testing_support::LogCapture;

const QString kFakeEngine = QString::fromUtf8(test_paths::fakeEngineLib());

class OfflineDraftRefusal : public testing_support::RealEngineTest {
 protected:
  void TearDown() override { EngineLibrary::useSharedLibraryFile(testing_support::kRealEngine); }
};

TEST_F(OfflineDraftRefusal, DraftBreakingOnItsFirstStepsIsRefusedAndANewMatchStarts) {
  // A real new match whose hakem, a bot, cuts as soon as the table attaches.
  std::unique_ptr<OfflineKavroSession> saved;
  do {
    saved = std::make_unique<OfflineKavroSession>(2, std::nullopt, std::nullopt);
  } while (saved->match().round.hakemSeat == saved->mySeat());
  MemoryKeyValueStore backing;
  OfflineMatchStore store(backing);
  store.save(draftOf(*saved, GameType::kavro));
  const std::string text = backing.values().at(OfflineMatchStore::kStorageKey);
  store.load();
  ASSERT_TRUE(store.draft()) << "the store refused a real draft";

  EngineLibrary::useSharedLibraryFile(kFakeEngine);
  std::unique_ptr<OfflineKavroSession> resumed = OfflineKavroSession::fromDraft(*store.draft());
  KavroSessionPlayerPort port(*resumed);
  PresentedState state;
  ManualBeatScheduler clock;
  auto player = std::make_unique<EventPlayer>(kavroPlaybook(), port, state, &clock);
  std::optional<std::string> failure;
  ASSERT_NO_THROW(failure = player->start());
  ASSERT_TRUE(failure) << "the broken session attached";

  // What a host does with the failure.
  LogCapture log;
  store.refuse(*failure);
  EXPECT_EQ(log.all(), std::vector<std::string>{"OfflineMatchStore.refuse: " + *failure});
  EXPECT_FALSE(store.draft());
  EXPECT_EQ(backing.values().at(OfflineMatchStore::kStorageKey), text);

  EngineLibrary::useSharedLibraryFile(testing_support::kRealEngine);
  player.reset();
  resumed.reset();
  OfflineKavroSession fresh(2, std::nullopt, std::nullopt);
  KavroSessionPlayerPort freshPort(fresh);
  EventPlayer freshPlayer(kavroPlaybook(), freshPort, state, &clock);
  EXPECT_EQ(freshPlayer.start(), std::nullopt);
  ASSERT_TRUE(state.payload());
  EXPECT_EQ(state.payload()->status, MatchStatus::inProgress);
}

}  // namespace
}  // namespace zolv::offline_draft_refusal_test
