#pragma once

// The avatar catalogue: the portrait ids people choose from and bots are
// given, and where each portrait's picture lives.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolv {

inline constexpr std::size_t kAvatarCatalogSize = 45;

// 14 generic ids (male_1..5, female_1..5, neutral_1..4), the 22 named-bot ids
// in the named-bot table's order, then 9 portraits offered only in the picker.
const std::vector<std::string>& avatarCatalogIds();
bool isAvatarCatalogId(std::string_view id);

// "assets/avatars/defaults/<id>.png", unchecked: callers pass catalogue ids.
std::string avatarCatalogAssetPath(std::string_view id);
// The asset path of a catalogue id; nothing for no id or an unknown one.
std::optional<std::string> resolvedAvatarAssetPath(const std::optional<std::string>& id);

// The square decode size of a portrait shown `displaySize` logical pixels
// wide: ceil(size x ratio), clamped to 1..256, so memory stays small.
int avatarCachePx(double devicePixelRatio, double displaySize);

}  // namespace zolv
