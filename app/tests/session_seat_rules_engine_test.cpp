// Who acts next, as the client's seat rules answer it and as the engine's own
// seat loop answers it through its C interface, compared at every state of
// whole matches of both games played by the client's seat loop with random
// computer players.

#include "engine/engine_bridge.h"
#include "engine/match.h"
#include "engine/yorn/match.h"
#include "engine_test_support.h"
#include "session/kavro_seat_rules.h"
#include "session/seat_loop.h"
#include "session/yorn_seat_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zolv::session_seat_rules_engine_test {
namespace {

using testing_support::RealEngineTest;

// A seat and what it is asked ("cut", "trump", "bid", "kavro", "card"); no
// seat when the match waits for nobody.
struct NextActor {
  std::optional<int> seat;
  std::string ask;
  friend bool operator==(const NextActor&, const NextActor&) = default;
};

std::ostream& operator<<(std::ostream& out, const NextActor& actor) {
  if (!actor.seat) return out << "nobody";
  return out << actor.ask << " by seat " << *actor.seat;
}

// The kind of ask an engine move answered, from its first event.
const std::map<std::string, std::string> kAskOfEvent = {
    {"deck_cut", "cut"},     {"trump_declared", "trump"}, {"trump_deferred", "trump"}, {"bid_made", "bid"},
    {"bid_passed", "bid"},   {"kavro_declared", "kavro"}, {"card_played", "card"},
};

struct EngineGame {
  int seats;
  std::uint64_t (*hydrate)(const std::string& matchJson);
  std::string (*take)(std::uint64_t handle, int seat, const std::string& levelsJson);
  void (*destroy)(std::uint64_t handle);
};

const EngineGame kKavroEngine{
    4,
    [](const std::string& match) { return engineKavroHydrateMatchJson(match); },
    [](std::uint64_t handle, int seat, const std::string& levels) {
      return engineKavroTakeDefaultActionJson(handle, seat, levels);
    },
    [](std::uint64_t handle) { engineKavroDestroyMatch(handle); },
};

const EngineGame kYornEngine{
    6,
    [](const std::string& match) { return engineYornHydrateMatchJson(match); },
    [](std::uint64_t handle, int seat, const std::string& levels) {
      return engineYornTakeDefaultActionJson(handle, seat, levels);
    },
    [](std::uint64_t handle) { engineYornDestroyMatch(handle); },
};

// The engine's answer: a copy of the match is stored in the engine's
// registry once per seat, and the seat is asked for its default move there;
// only the seat the engine waits for moves (its events are not empty).
NextActor askEngine(const EngineGame& game, const Json& match) {
  const std::string matchText = match.dump();
  const std::string levels = Json(std::vector<int>(static_cast<std::size_t>(game.seats), 1)).dump();
  NextActor answer;
  for (int seat = 0; seat < game.seats; ++seat) {
    const std::uint64_t handle = game.hydrate(matchText);
    const Json reply = Json::parse(game.take(handle, seat, levels));
    game.destroy(handle);
    EXPECT_FALSE(reply.contains("error")) << "seat " << seat << ": " << reply.dump();
    const Json& events = reply.at("events");
    if (events.empty()) continue;
    EXPECT_FALSE(answer.seat) << "both seat " << *answer.seat << " and seat " << seat << " moved";
    const std::string type = events.at(0).at("type").get<std::string>();
    EXPECT_EQ(kAskOfEvent.count(type), 1u) << "an engine move began with " << type;
    answer = NextActor{seat, kAskOfEvent.count(type) != 0 ? kAskOfEvent.at(type) : type};
  }
  return answer;
}

std::string askName(KavroAsk ask) {
  switch (ask) {
    case KavroAsk::cut: return "cut";
    case KavroAsk::trump: return "trump";
    case KavroAsk::card: break;
  }
  return "card";
}

std::string askName(YornAsk ask) {
  switch (ask) {
    case YornAsk::cut: return "cut";
    case YornAsk::bid: return "bid";
    case YornAsk::kavro: return "kavro";
    case YornAsk::card: break;
  }
  return "card";
}

template <typename Rules, typename Round>
NextActor askClient(const Round& round) {
  const std::optional<int> seat = Rules::actingSeat(round);
  if (!seat) return {};
  return NextActor{seat, askName(*Rules::ask(round))};
}

std::vector<PlayerInfo> botRoster(int seats) {
  std::vector<PlayerInfo> players;
  for (int seat = 0; seat < seats; ++seat) {
    players.push_back(PlayerInfo{seat, "Bot " + std::to_string(seat), true, std::nullopt});
  }
  return players;
}

// Plays `match` out with the client's seat loop (every seat a computer
// player at `level`) and compares both answers before every step; returns
// the asks seen.
template <typename Rules>
std::set<std::string> compareOverAMatch(typename Rules::Match match, const EngineGame& engine, int level) {
  std::set<std::string> seen;
  int steps = 0;
  while (match.status == MatchStatus::inProgress && steps < 5000) {
    const NextActor client = askClient<Rules>(match.round);
    const NextActor fromEngine = askEngine(engine, match.toJson());
    EXPECT_EQ(client, fromEngine) << "step " << steps << ", round " << match.round.toJson().dump();
    if (client != fromEngine) break;
    seen.insert(client.seat ? client.ask : "nobody");
    auto next = nextSeatStep<Rules>(match, level);
    auto* step = std::get_if<SeatStep<typename Rules::Match>>(&next);
    if (step == nullptr) {
      ADD_FAILURE() << "a computer seat did not move";
      break;
    }
    match = std::move(step->match);
    ++steps;
  }
  EXPECT_EQ(match.status, MatchStatus::complete) << "after " << steps << " steps";
  return seen;
}

class SeatRulesAgainstTheEngine : public RealEngineTest {};

TEST_F(SeatRulesAgainstTheEngine, FourPlayerWhoActsNextIsTheEngines) {
  std::set<std::string> seen;
  for (int level = 1; level <= 3; ++level) {
    const std::set<std::string> match =
        compareOverAMatch<KavroSeatRules>(createMatch(botRoster(4)).match, kKavroEngine, level);
    seen.insert(match.begin(), match.end());
  }
  for (const char* ask : {"cut", "trump", "card", "nobody"}) EXPECT_EQ(seen.count(ask), 1u) << ask;
}

TEST_F(SeatRulesAgainstTheEngine, SixPlayerWhoActsNextIsTheEngines) {
  std::set<std::string> seen;
  for (int level = 1; level <= 3; ++level) {
    const std::set<std::string> match =
        compareOverAMatch<YornSeatRules>(yorn::createMatch(botRoster(6)), kYornEngine, level);
    seen.insert(match.begin(), match.end());
  }
  for (const char* ask : {"cut", "bid", "kavro", "card", "nobody"}) EXPECT_EQ(seen.count(ask), 1u) << ask;
}

}  // namespace
}  // namespace zolv::session_seat_rules_engine_test
