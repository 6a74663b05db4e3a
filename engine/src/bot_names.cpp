/*
 * Shuffles a view of the whole name table and takes names from its front, so no table entry is
 * picked twice.
 */
#include "bot_names.h"

#include "rng.h"

namespace zolv::bot_names {

std::vector<std::string> get_random_bots(std::size_t n) {
  std::vector<std::string> names;
  if (n == 0) return names;
  std::vector<std::string_view> pool;
  pool.reserve(kBotNames.size());
  for (const BotName& entry : kBotNames) pool.push_back(entry.name);
  rng::shuffle(pool);
  names.reserve(n);
  for (std::size_t i = 0; i < n && i < pool.size(); ++i) names.emplace_back(pool[i]);
  // Runs only when n exceeds the table: n = 195 adds "Bot 194" and "Bot 195".
  for (std::size_t i = pool.size(); i < n; ++i) names.push_back("Bot " + std::to_string(i + 1));
  return names;
}

}  // namespace zolv::bot_names
