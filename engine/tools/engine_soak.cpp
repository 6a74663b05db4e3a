// engine_soak [--matches N] [--seed S] [--game four|six|both]
//
// Plays N bot-only matches of each game through the engine's C interface and
// checks every call's result (cards conserved, legal phase changes, legal turn
// seats, every match ending within a bound). Matches cycle through the level
// mixes (all level 1, all 2, all 3, and a seeded mix per seat) and, when the
// library has the registry exports, alternate between the pure exports and
// the registry's automatic steps. The seed fixes the driver's choices (mixes);
// the engine's own shuffles and cuts come from its generator.
//
// Exit status 0 when every match passed, 1 at the first broken check (its
// description and the state go to stderr), 2 for bad arguments.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "bot_match_driver.h"
#include "match_tool_args.h"

namespace {

using namespace zolv_tools;

constexpr ToolArgs kArgs{"engine_soak", "[--matches N] [--seed S] [--game four|six|both]"};

template <std::size_t N>
std::array<std::uint8_t, N> levels_for(unsigned long index, std::mt19937_64& pick) {
  std::array<std::uint8_t, N> levels{};
  const unsigned mix = static_cast<unsigned>(index % 4);
  for (auto& l : levels) {
    l = mix < 3 ? static_cast<std::uint8_t>(mix + 1)
                : static_cast<std::uint8_t>(std::uniform_int_distribution<int>(1, 3)(pick));
  }
  return levels;
}

const char* mix_name(unsigned long index) {
  static const char* const names[] = {"all level 1", "all level 2", "all level 3", "mixed levels"};
  return names[index % 4];
}

struct Totals {
  unsigned long matches = 0, rounds = 0, calls = 0;
  std::map<std::string, unsigned long> by_kind;
};

bool soak(Game game, unsigned long matches, std::mt19937_64& pick) {
  const Registry registry = game == Game::four ? Registry::four() : Registry::six();
  if (!registry.available()) {
    std::printf("%s: the library has no registry exports; pure exports only\n", game_name(game));
  }
  Totals totals;
  const auto start = std::chrono::steady_clock::now();
  for (unsigned long i = 0; i < matches; ++i) {
    const Way way = registry.available() && (i / 4) % 2 == 1 ? Way::registry : Way::pure;
    try {
      MatchOutcome out;
      if (game == Game::four) {
        FourDriver driver(levels_for<4>(i, pick));
        out = way == Way::pure ? driver.play_pure() : driver.play_registry(registry);
      } else {
        SixDriver driver(levels_for<6>(i, pick));
        out = way == Way::pure ? driver.play_pure() : driver.play_registry(registry);
      }
      ++totals.matches;
      totals.rounds += out.rounds;
      totals.calls += out.calls;
      ++totals.by_kind[std::string(way_name(way)) + ", " + mix_name(i)];
    } catch (const std::exception& e) {
      std::fprintf(stderr, "engine_soak: %s match %lu (%s, %s) failed: %s\n", game_name(game), i + 1, way_name(way),
                   mix_name(i), e.what());
      return false;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: %lu matches clean, %lu %s, %lu steps, %.1f s\n", game_name(game), totals.matches, totals.rounds,
              game == Game::four ? "rounds" : "hands", totals.calls, seconds);
  for (const auto& [kind, count] : totals.by_kind) std::printf("  %-28s %lu\n", kind.c_str(), count);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long matches = 200;
  unsigned long seed = 1;
  std::string_view game = "both";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--matches" || arg == "--seed" || arg == "--game") && i + 1 < argc) {
      const char* value = argv[++i];
      if (arg == "--matches") matches = kArgs.number(value);
      else if (arg == "--seed") seed = kArgs.number(value);
      else game = value;
    } else if (kArgs.help(arg)) {
      return 0;
    } else {
      kArgs.usage("unknown argument");
    }
  }
  kArgs.check_game(game);
  std::mt19937_64 pick(seed);
  bool ok = true;
  if (game != "six") ok = soak(Game::four, matches, pick) && ok;
  if (ok && game != "four") ok = soak(Game::six, matches, pick) && ok;
  return ok ? 0 : 1;
}
