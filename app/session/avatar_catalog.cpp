/*
 * Builds the avatar catalogue once and answers membership and asset-path questions against it. Its
 * order is the generic male, female and neutral ids, then the named-bot ids, then the picker-only
 * portraits.
 */
#include "session/avatar_catalog.h"

#include "session/bot_avatar.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zolv {

namespace {

// Portraits that only people can pick; no bot is ever given one.
constexpr std::string_view kSpecialAvatarIds[] = {
    "robot", "fox", "owl", "cat", "panda", "astronaut", "wizard", "knight", "ghost",
};

std::vector<std::string> buildCatalog() {
  std::vector<std::string> ids;
  ids.reserve(kAvatarCatalogSize);
  for (const BotAvatarKind kind : {BotAvatarKind::male, BotAvatarKind::female, BotAvatarKind::neutral}) {
    for (std::string& id : genericAvatarIds(kind)) ids.push_back(std::move(id));
  }
  for (const NamedBotAvatar& named : namedBotAvatarIds) ids.emplace_back(named.avatarId);
  for (std::string_view special : kSpecialAvatarIds) ids.emplace_back(special);
  return ids;
}

}  // namespace

const std::vector<std::string>& avatarCatalogIds() {
  // A function-local static: it is built on the first call and shared by every later caller.
  static const std::vector<std::string> ids = buildCatalog();
  return ids;
}

bool isAvatarCatalogId(std::string_view id) {
  const auto& ids = avatarCatalogIds();
  // Linear search over the catalogue with an exact, case-sensitive match.
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::string avatarCatalogAssetPath(std::string_view id) {
  return "assets/avatars/defaults/" + std::string(id) + ".png";
}

std::optional<std::string> resolvedAvatarAssetPath(const std::optional<std::string>& id) {
  if (!id || !isAvatarCatalogId(*id)) {
    return std::nullopt;
  }
  return avatarCatalogAssetPath(*id);
}

int avatarCachePx(double devicePixelRatio, double displaySize) {
  // Example: size 40.5 at ratio 2 gives 81. Size 200 at ratio 3 gives 600, which is clamped to
  // 256. Zero, negative or NaN input gives 1.
  const double px = std::ceil(displaySize * devicePixelRatio);
  if (!(px >= 1.0)) {  // also catches NaN
    return 1;
  }
  return px > 256.0 ? 256 : static_cast<int>(px);
}

}  // namespace zolv
