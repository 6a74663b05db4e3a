// engine_arena [--matches N] [--game four|six|both] [--pair A:B]...
//
// Plays level against level: one team of bots at level A, the other at level
// B, over N bot-only matches through the C interface (every call checked as in
// engine_soak). The level-A team sits on team 0 in even matches and on team 1
// in odd ones; the engine deals with a random dealer. Prints, per pairing, the
// level-A team's win rate with a 95 % interval (Wilson score) and the average
// number of rounds (four-player) or hands (six-player) per match.
//
// Default pairings: 3:1, 3:2, 2:1.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bot_match_driver.h"
#include "match_tool_args.h"

namespace {

using namespace zolv_tools;

constexpr ToolArgs kArgs{"engine_arena", "[--matches N] [--game four|six|both] [--pair A:B]..."};

std::pair<double, double> wilson(unsigned long wins, unsigned long n) {
  if (n == 0) return {0.0, 0.0};
  const double z = 1.959964;
  const double p = static_cast<double>(wins) / static_cast<double>(n);
  const double nn = static_cast<double>(n);
  const double centre = (p + z * z / (2 * nn)) / (1 + z * z / nn);
  const double half = z * std::sqrt(p * (1 - p) / nn + z * z / (4 * nn * nn)) / (1 + z * z / nn);
  return {centre - half, centre + half};
}

// Levels per seat: seats of team `strong_team` (seat AND 1) play at `a`.
template <std::size_t N>
std::array<std::uint8_t, N> seat_levels(unsigned strong_team, std::uint8_t a, std::uint8_t b) {
  std::array<std::uint8_t, N> levels{};
  for (std::size_t s = 0; s < N; ++s) levels[s] = (s & 1u) == strong_team ? a : b;
  return levels;
}

bool run_pair(Game game, std::uint8_t a, std::uint8_t b, unsigned long matches) {
  unsigned long wins = 0, rounds = 0;
  for (unsigned long i = 0; i < matches; ++i) {
    const unsigned team = static_cast<unsigned>(i & 1u);
    try {
      MatchOutcome out = game == Game::four ? FourDriver(seat_levels<4>(team, a, b)).play_pure()
                                            : SixDriver(seat_levels<6>(team, a, b)).play_pure();
      if (out.winner == team) ++wins;
      rounds += out.rounds;
      if ((i + 1) % 100 == 0 && i + 1 < matches) {
        // Progress on stderr, so that a long run can be read part-way.
        const auto [low, high] = wilson(wins, i + 1);
        std::fprintf(stderr, "%s %u vs %u: %lu matches, %.1f %% (%.1f-%.1f %%), %.2f per match\n", game_name(game), a,
                     b, i + 1, 100.0 * static_cast<double>(wins) / static_cast<double>(i + 1), 100.0 * low,
                     100.0 * high, static_cast<double>(rounds) / static_cast<double>(i + 1));
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "engine_arena: %s match %lu failed: %s\n", game_name(game), i + 1, e.what());
      return false;
    }
  }
  const auto [low, high] = wilson(wins, matches);
  std::printf("| %-11s | %u vs %u | %6lu | %5.1f %% | %5.1f-%5.1f %% | %5.2f |\n", game_name(game), a, b, matches,
              100.0 * static_cast<double>(wins) / static_cast<double>(matches), 100.0 * low, 100.0 * high,
              static_cast<double>(rounds) / static_cast<double>(matches));
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long matches = 2000;
  std::string_view game = "both";
  std::vector<std::pair<std::uint8_t, std::uint8_t>> pairs;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--matches" || arg == "--game" || arg == "--pair") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--matches") {
        matches = kArgs.number(value.c_str());
      } else if (arg == "--game") {
        game = argv[i];
      } else {
        if (value.size() != 3 || value[1] != ':' || value[0] < '1' || value[0] > '3' || value[2] < '1' ||
            value[2] > '3') {
          kArgs.usage("--pair takes A:B with levels 1 to 3");
        }
        pairs.emplace_back(static_cast<std::uint8_t>(value[0] - '0'), static_cast<std::uint8_t>(value[2] - '0'));
      }
    } else if (kArgs.help(arg)) {
      return 0;
    } else {
      kArgs.usage("unknown argument");
    }
  }
  kArgs.check_game(game);
  if (matches == 0) kArgs.usage("--matches must be at least 1");
  if (pairs.empty()) pairs = {{3, 1}, {3, 2}, {2, 1}};
  std::puts("| game        | levels | matches | A wins  | 95 % interval   | rounds/hands |");
  std::puts("|---|---|---|---|---|---|");
  for (Game g : {Game::four, Game::six}) {
    if ((g == Game::four && game == "six") || (g == Game::six && game == "four")) continue;
    for (const auto& [a, b] : pairs) {
      if (!run_pair(g, a, b, matches)) return 1;
    }
  }
  return 0;
}
