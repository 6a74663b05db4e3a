// Display names for the computer players of a table: a fixed table of given
// names, drawn without repeats, with numbered fallbacks when more are wanted
// than the table holds. Neither the rules nor the bots read these names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zolv::bot_names {

// The picture family a name goes with; the client's avatar tables key on the
// same names (data/bot_names.tsv).
enum class AvatarKind : std::uint8_t { Male, Female, Neutral };

struct BotName {
  std::string_view name;
  AvatarKind avatar = AvatarKind::Neutral;
};

inline constexpr std::size_t kBotNameCount = 193;

// Made at build time from data/bot_names.tsv (see engine/generated.cmake).
extern const std::array<BotName, kBotNameCount> kBotNames;

// n distinct display names in random order: the whole table is shuffled (one
// full shuffle whenever n > 0), its first min(n, 193) names are taken, and
// positions i = 193 .. n - 1 get "Bot " followed by i + 1.
std::vector<std::string> get_random_bots(std::size_t n);

}  // namespace zolv::bot_names
