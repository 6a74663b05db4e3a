// The two match registries together: handle numbering per game in a fresh
// process, and concurrent creations, steps and destructions on both at once
// (run under ThreadSanitizer in CI).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "export_test_support.h"
#include "instance.h"
#include "json.h"
#include "types.h"
#include "yorn/instance.h"
#include "yorn/types.h"
#include "zolv_engine.h"

namespace zolv {
namespace {

using Generic = json::Generic;

using zolv::test_support::take;

const char* const kFourBots =
    R"([{"seat":0,"isBot":true},{"seat":1,"isBot":true},{"seat":2,"isBot":true},{"seat":3,"isBot":true}])";
const char* const kSixBots =
    R"([{"seat":0,"isBot":true},{"seat":1,"isBot":true},{"seat":2,"isBot":true},)"
    R"({"seat":3,"isBot":true},{"seat":4,"isBot":true},{"seat":5,"isBot":true}])";
const char* const kFourLevels = "[1,2,3,0]";
const char* const kSixLevels = "[1,2,3,0,7,3]";
const char* const kUnknownStep = R"({"error":"unknown match handle","stepped":false})";

std::uint64_t handle_of(const std::string& created) { return Generic::parse(created).at("handle").get<std::uint64_t>(); }

// Runs in a process of its own, where neither registry has been used yet;
// exits with 0 when every handle is the expected one.
[[noreturn]] void check_handles_of_a_fresh_process() {
  std::string failures;
  auto expect = [&](std::uint64_t actual, std::uint64_t expected, const char* what) {
    if (actual != expected) {
      failures += std::string(what) + ": " + std::to_string(actual) + " instead of " + std::to_string(expected) + "\n";
    }
  };
  const std::string kavro_match =
      Generic::parse(take(kavro_create_match_json(kFourBots))).at("match").dump();
  const std::string yorn_match =
      Generic::parse(take(yorn_create_match_instance_json(kSixBots))).at("match").dump();
  // Both first creations above got handle 1; each game counts on its own.
  expect(kavro_hydrate_match_json(kavro_match.c_str()), 2, "four-player hydrate");
  expect(yorn_hydrate_match_json(yorn_match.c_str()), 2, "six-player hydrate");
  kavro_destroy_match(1);
  expect(handle_of(take(kavro_create_match_json(kFourBots))), 3, "four-player create after destroying 1");
  expect(handle_of(take(yorn_create_match_instance_json(kSixBots))), 3, "six-player create");
  yorn_destroy_match(3);
  expect(yorn_hydrate_match_json(yorn_match.c_str()), 4, "six-player hydrate after destroying 3");
  expect(kavro_hydrate_match_json(kavro_match.c_str()), 4, "four-player hydrate");
  if (take(kavro_resolve_next_bot_step_json(1, kFourLevels)) != kUnknownStep) failures += "handle 1 still known\n";
  if (take(yorn_resolve_next_bot_step_json(1, kSixLevels)) == kUnknownStep) failures += "six-player handle 1 lost\n";
  std::fputs(failures.c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(failures.empty() ? 0 : 1);
}

TEST(RegistryHandles, CountFromOneSeparatelyPerGameInAFreshProcess) {
  // The "threadsafe" style starts the child from scratch (a new run of this
  // binary limited to this test), so no other test has created a match there.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(check_handles_of_a_fresh_process(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

// Eight threads create, step, read and destroy matches of both games at once,
// and all step one shared match of each game too.
TEST(RegistryThreads, CreateStepAndDestroyOnBothRegistriesAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kCycles = 6;
  constexpr int kSteps = 20;

  const std::uint64_t shared_kavro = handle_of(take(kavro_create_match_json(kFourBots)));
  const std::uint64_t shared_yorn = handle_of(take(yorn_create_match_instance_json(kSixBots)));
  // Matches to hydrate: taken from a creation whose own entry is destroyed.
  const Generic kavro_created = Generic::parse(take(kavro_create_match_json(kFourBots)));
  const Generic yorn_created = Generic::parse(take(yorn_create_match_instance_json(kSixBots)));
  kavro_destroy_match(kavro_created.at("handle").get<std::uint64_t>());
  yorn_destroy_match(yorn_created.at("handle").get<std::uint64_t>());
  const std::string kavro_seed = kavro_created.at("match").dump();
  const std::string yorn_seed = yorn_created.at("match").dump();

  std::vector<std::vector<std::uint64_t>> kavro_handles(kThreads);
  std::vector<std::vector<std::uint64_t>> yorn_handles(kThreads);
  std::atomic<int> failures{0};
  std::atomic<int> shared_steps{0};

  auto worker = [&](int index) {
    auto expect = [&](bool ok) {
      if (!ok) failures.fetch_add(1);
    };
    for (int cycle = 0; cycle < kCycles; ++cycle) {
      // Alternate creations and hydrations so that both take handles.
      const std::uint64_t kavro = cycle % 2 == 0 ? handle_of(take(kavro_create_match_json(kFourBots)))
                                                 : kavro_hydrate_match_json(kavro_seed.c_str());
      const std::uint64_t yorn = cycle % 2 == 0 ? handle_of(take(yorn_create_match_instance_json(kSixBots)))
                                                : yorn_hydrate_match_json(yorn_seed.c_str());
      kavro_handles[index].push_back(kavro);
      yorn_handles[index].push_back(yorn);

      std::string last_kavro, last_yorn;
      for (int step = 0; step < kSteps; ++step) {
        const Generic four = Generic::parse(take(kavro_resolve_next_bot_step_json(kavro, kFourLevels)));
        const Generic six = Generic::parse(take(yorn_resolve_next_bot_step_json(yorn, kSixLevels)));
        // Four bots step at every call until the match ends, far beyond here.
        expect(four.at("stepped").get<bool>() && six.at("stepped").get<bool>());
        last_kavro = four.at("match").dump();
        last_yorn = six.at("match").dump();
        if (step % 4 == 0) {
          if (Generic::parse(take(kavro_resolve_next_bot_step_json(shared_kavro, kFourLevels))).at("stepped").get<bool>()) {
            shared_steps.fetch_add(1);
          }
          if (Generic::parse(take(yorn_resolve_next_bot_step_json(shared_yorn, kSixLevels))).at("stepped").get<bool>()) {
            shared_steps.fetch_add(1);
          }
        }
      }
      // Nobody else touched this thread's matches.
      expect(instance::get_match_state(kavro) == json::decode<MatchState>(last_kavro));
      expect(yorn::instance::get_match_state(yorn) == json::decode<yorn::MatchState>(last_yorn));
      expect(take(kavro_get_player_view_json(kavro, static_cast<std::uint8_t>(index % 4))).starts_with(R"({"seat":)"));
      expect(Generic::parse(take(yorn_take_default_action_json(yorn, static_cast<std::uint8_t>(index % 6), kSixLevels)))
                 .at("ok")
                 .get<bool>());

      kavro_destroy_match(kavro);
      yorn_destroy_match(yorn);
      expect(take(kavro_resolve_next_bot_step_json(kavro, kFourLevels)) == kUnknownStep);
      expect(take(yorn_resolve_next_bot_step_json(yorn, kSixLevels)) == kUnknownStep);
    }
  };

  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(worker, i);
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(failures.load(), 0);
  EXPECT_GT(shared_steps.load(), 0);
  std::set<std::uint64_t> kavro_all{shared_kavro};
  std::set<std::uint64_t> yorn_all{shared_yorn};
  std::size_t kavro_count = 1;
  std::size_t yorn_count = 1;
  for (int i = 0; i < kThreads; ++i) {
    kavro_all.insert(kavro_handles[i].begin(), kavro_handles[i].end());
    yorn_all.insert(yorn_handles[i].begin(), yorn_handles[i].end());
    kavro_count += kavro_handles[i].size();
    yorn_count += yorn_handles[i].size();
  }
  EXPECT_EQ(kavro_all.size(), kavro_count);
  EXPECT_EQ(yorn_all.size(), yorn_count);
  EXPECT_EQ(kavro_count, 1u + kThreads * kCycles);
  // The shared matches are still whole and readable.
  EXPECT_TRUE(instance::get_match_state(shared_kavro).has_value());
  EXPECT_TRUE(yorn::instance::get_match_state(shared_yorn).has_value());
  kavro_destroy_match(shared_kavro);
  yorn_destroy_match(shared_yorn);
}

}  // namespace
}  // namespace zolv
