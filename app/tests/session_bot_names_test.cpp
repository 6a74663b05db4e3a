// The bot names that the engine hands out for offline rosters: every one of
// them has an avatar kind in the client's table (both come from
// data/bot_names.tsv), and the named bots are among them.

#include "engine/engine_bridge.h"
#include "engine_test_support.h"
#include "session/bot_avatar.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zolv::session_bot_names_test {
namespace {

class BotNamesFromEngineTest : public testing_support::RealEngineTest {};

TEST_F(BotNamesFromEngineTest, EveryEngineBotNameHasAKind) {
  // Asking for the whole table yields every name of the engine exactly once.
  const std::vector<std::string> engineNames = getRandomBots(static_cast<int>(kBotNameCount));
  ASSERT_EQ(engineNames.size(), kBotNameCount);
  std::set<std::string> fromEngine(engineNames.begin(), engineNames.end());
  std::set<std::string> fromTable;
  for (const BotNameKind& entry : botFirstNameKinds) fromTable.emplace(entry.name);
  EXPECT_EQ(fromEngine, fromTable);
  for (const std::string& name : engineNames) {
    EXPECT_NE(std::string(botAvatarToken(name)), "") << name;
  }
  for (const NamedBotAvatar& named : namedBotAvatarIds) {
    EXPECT_EQ(fromEngine.count(std::string(named.name)), 1u) << named.name;
  }
}

}  // namespace
}  // namespace zolv::session_bot_names_test
