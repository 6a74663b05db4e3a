/*
 * Maps bot display names to avatar ids and gives each bot at a table a portrait in a way every
 * client reproduces. A name's kind comes from the generated first-name table, and a name in
 * namedBotAvatarIds keeps its own portrait. Other bots draw from one generic pool per kind. Each
 * pool is shuffled by a generator seeded with the seed text's hash, people's taken ids are moved
 * to its tail, and bots are served in seat order.
 */
#include "session/bot_avatar.h"

#include "session/avatar_catalog.h"

#include <QString>

#include <algorithm>
#include <unordered_map>

namespace zolv {

const std::array<NamedBotAvatar, kNamedBotCount> namedBotAvatarIds = {{
    {"Amara", "amara"},
    {"Sakura", "sakura"},
    {"Yuki", "yuki"},
    {"Priya", "priya"},
    {"Freya", "freya"},
    {"Saoirse", "saoirse"},
    {"Kenji", "kenji"},
    {"Omar", "omar"},
    {"Mateo", "mateo"},
    {"Kwame", "kwame"},
    {"Ashkii", "ashkii"},
    {"Nalani", "nalani"},
    {"Kamalei", "kamalei"},
    {"Mary Jane", "mary-jane"},
    {"Jean Luc", "jean-luc"},
    {"Ana Sofia", "ana-sofia"},
    {"Jose Luis", "jose-luis"},
    {"Mei Lin", "mei-lin"},
    {"Anne Marie", "anne-marie"},
    {"Jin Ho", "jin-ho"},
    // The okina (written as a grave accent) has no place in a file name.
    {"Keali`i", "kealii"},
    {"Leina`ala", "leinaala"},
}};

namespace {

// Built once on first use, with keys that view the table's own strings. A name listed twice keeps
// its first kind, since emplace does not overwrite.
const std::unordered_map<std::string_view, BotAvatarKind>& kindsByName() {
  static const auto table = [] {
    std::unordered_map<std::string_view, BotAvatarKind> map;
    for (const BotNameKind& entry : botFirstNameKinds) map.emplace(entry.name, entry.kind);
    return map;
  }();
  return table;
}

constexpr BotAvatarKind kAllKinds[] = {BotAvatarKind::male, BotAvatarKind::female, BotAvatarKind::neutral};

std::vector<std::string> numbered(std::string_view prefix, int count) {
  std::vector<std::string> ids;
  for (int i = 1; i <= count; ++i) ids.push_back(std::string(prefix) + std::to_string(i));
  return ids;
}

// Moves `id` to the end of the pool when the pool holds it.
void deferKey(std::vector<std::string>& pool, const std::string& id) {
  // Example: pool [a,b,c,d] with taken [b,a] becomes [a,c,d,b] and then [c,d,b,a]. An id that is
  // not in the pool leaves it unchanged.
  const auto it = std::find(pool.begin(), pool.end(), id);
  if (it != pool.end()) {
    std::rotate(it, it + 1, pool.end());
  }
}

// The head of the pool, which moves to the tail.
std::string takeRotate(std::vector<std::string>& pool) {
  // Each pool holds four or five generic ids, so front() has an element. Once every id has been
  // handed out the rotation starts over, so a sixth male bot gets the first male id again.
  std::string head = pool.front();
  std::rotate(pool.begin(), pool.begin() + 1, pool.end());
  return head;
}

}  // namespace

std::string_view botAvatarKindToken(BotAvatarKind kind) {
  switch (kind) {
    case BotAvatarKind::male: return "_male_";
    case BotAvatarKind::female: return "_female_";
    // Neutral, and any value outside the three kinds, fall through to the neutral return.
    case BotAvatarKind::neutral: break;
  }
  return "_neutral_";
}

std::vector<std::string> genericAvatarIds(BotAvatarKind kind) {
  switch (kind) {
    case BotAvatarKind::male: return numbered("male_", 5);
    case BotAvatarKind::female: return numbered("female_", 5);
    case BotAvatarKind::neutral: break;
  }
  return numbered("neutral_", 4);
}

BotAvatarKind avatarKindForBotName(std::string_view name) {
  const auto& table = kindsByName();
  const auto it = table.find(name);
  return it == table.end() ? BotAvatarKind::neutral : it->second;
}

std::optional<std::string> namedBotAvatarId(std::string_view name) {
  for (const NamedBotAvatar& named : namedBotAvatarIds) {
    if (named.name == name) return std::string(named.avatarId);
  }
  return std::nullopt;
}

std::string botAvatarToken(std::string_view name) {
  if (auto id = namedBotAvatarId(name)) return *id;
  return std::string(botAvatarKindToken(avatarKindForBotName(name)));
}

std::string shownPlayerName(std::string_view name, bool isBot) {
  std::string shown(name);
  if (!isBot) return shown;
  static constexpr std::string_view kOkina = "\u02BB";
  // The okina is two UTF-8 bytes, so the next search starts after the inserted text. Example:
  // "Keali`i" becomes "Kealiʻi" with one replacement.
  for (std::size_t at = shown.find('`'); at != std::string::npos; at = shown.find('`', at + kOkina.size())) {
    shown.replace(at, 1, kOkina);
  }
  return shown;
}

std::string botFaceAssetPath(std::string_view name) {
  if (auto id = namedBotAvatarId(name)) return avatarCatalogAssetPath(*id);
  // A bot without its own portrait shows its kind's first generic id; a male name gives male_1.
  return avatarCatalogAssetPath(genericAvatarIds(avatarKindForBotName(name)).front());
}

std::uint32_t avatarFnvSeed(std::string_view text) {
  const QString utf16 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  std::uint32_t h = 0x811C9DC5u;
  for (const QChar c : utf16) {
    // Each UTF-16 code unit is XORed in and multiplied by the FNV prime. The top bit is then
    // cleared, which keeps every intermediate value within 31 bits.
    h = (h ^ c.unicode()) * 16777619u;  // unsigned: wraps modulo 2^32
    h &= 0x7FFFFFFFu;
  }
  return h;
}

std::vector<std::string> shuffledAvatarPool(std::vector<std::string> ids, std::string_view seedText) {
  std::uint32_t a = avatarFnvSeed(seedText);
  // Fisher-Yates from the last index down to 1. Each step advances the generator once and swaps
  // index i with a % (i + 1), so five ids take four draws, and a list of zero or one id comes back
  // unchanged.
  for (std::size_t i = ids.size(); i-- > 1;) {
    a = (a * 1664525u + 1013904223u) & 0x7FFFFFFFu;
    const std::size_t j = a % (i + 1);
    std::swap(ids[i], ids[j]);
  }
  return ids;
}

std::map<int, std::string> assignBotAvatarsForMatch(const std::vector<BotToPlace>& bots,
                                                    const std::vector<std::string>& taken,
                                                    std::string_view seed) {
  const std::string base = std::string(seed) + "|";
  std::map<BotAvatarKind, std::vector<std::string>> pools;
  for (const BotAvatarKind kind : kAllKinds) {
    std::vector<std::string>& pool = pools[kind] =
        shuffledAvatarPool(genericAvatarIds(kind), base + std::string(botAvatarKindToken(kind)));
    for (const std::string& id : taken) deferKey(pool, id);
  }

  // Sorting by seat makes the pool draws independent of the bots' input order. Named bots take
  // nothing from the pools.
  std::vector<BotToPlace> ordered = bots;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const BotToPlace& a, const BotToPlace& b) { return a.seat < b.seat; });

  std::map<int, std::string> result;
  for (const BotToPlace& bot : ordered) {
    if (auto id = namedBotAvatarId(bot.name)) {
      result[bot.seat] = *id;
      continue;
    }
    result[bot.seat] = takeRotate(pools.at(avatarKindForBotName(bot.name)));
  }
  return result;
}

}  // namespace zolv
