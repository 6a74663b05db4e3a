#pragma once

// Avatars of computer players: the kind of each bot display name, the bots
// that have a portrait of their own, and the deterministic assignment that
// gives every bot at a table a portrait from the catalogue. Two clients that
// see the same bots, the same people and the same seed show the same faces.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolv {

enum class BotAvatarKind { male, female, neutral };

// "_male_", "_female_" or "_neutral_".
std::string_view botAvatarKindToken(BotAvatarKind kind);
// The generic portraits of a kind, in order: male_1..male_5,
// female_1..female_5 or neutral_1..neutral_4.
std::vector<std::string> genericAvatarIds(BotAvatarKind kind);

// The engine's bot display names, each with its kind. Generated at build time
// from data/bot_names.tsv, the file the engine's own name table comes from.
inline constexpr std::size_t kBotNameCount = 193;
struct BotNameKind {
  std::string_view name;
  BotAvatarKind kind;
};
extern const std::array<BotNameKind, kBotNameCount> botFirstNameKinds;

// Bots with a portrait of their own: display name to avatar id.
inline constexpr std::size_t kNamedBotCount = 22;
struct NamedBotAvatar {
  std::string_view name;
  std::string_view avatarId;
};
extern const std::array<NamedBotAvatar, kNamedBotCount> namedBotAvatarIds;

// A player's name as the table shows it. The engine's table writes the okina
// of two Hawaiian names as a grave accent ("Keali`i"); a computer player's
// name shows the okina itself ("Kealiʻi"). People's names show as they are.
std::string shownPlayerName(std::string_view name, bool isBot);

// The kind of a bot display name; a name the table lacks counts as neutral.
BotAvatarKind avatarKindForBotName(std::string_view name);
// The bot's own avatar id, if it has one.
std::optional<std::string> namedBotAvatarId(std::string_view name);
// The bot's own avatar id if it has one, else the token of its kind.
std::string botAvatarToken(std::string_view name);
// The picture that stands for a bot by name alone: its own portrait, or the
// first generic portrait of its kind.
std::string botFaceAssetPath(std::string_view name);

// A 31-bit FNV-1a hash of the text's UTF-16 code units (the text is UTF-8).
std::uint32_t avatarFnvSeed(std::string_view text);
// A copy of `ids` shuffled by Fisher-Yates, driven by a 31-bit linear
// congruential generator seeded with `avatarFnvSeed(seedText)`.
std::vector<std::string> shuffledAvatarPool(std::vector<std::string> ids, std::string_view seedText);

struct BotToPlace {
  std::string name;
  int seat = 0;
};

// Seat to avatar id, one entry per bot. Named bots keep their own portrait;
// every other bot takes the next id of its kind's pool, which is shuffled by
// the seed, with the `taken` ids (in the given order) moved to its end so that
// people's own choices are handed out last.
std::map<int, std::string> assignBotAvatarsForMatch(const std::vector<BotToPlace>& bots,
                                                    const std::vector<std::string>& taken,
                                                    std::string_view seed);

}  // namespace zolv
