/*
 * Tests the bot-name table kBotNames and the random draws built on it. One test checks every table
 * entry against spelling rules and pins the table's counts. The others draw through the
 * get_random_bots_json export and decode its text. They check that draws are distinct table names,
 * that zero gives an empty array, and that asking for more than the 193 entries continues with
 * numbered "Bot N" names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "bot_names.h"
#include "json.h"
#include "zolv_engine.h"

namespace zolv::bot_names {
namespace {

// The text is copied before free_string releases it, so the decode never reads freed memory.
std::vector<std::string> draw_through_export(std::uint32_t n) {
  char* text = get_random_bots_json(n);
  std::string copy(text);
  free_string(text);
  return json::decode<std::vector<std::string>>(copy);
}

// True for a nonempty word that starts with an upper-case letter and contains only letters. The
// casts to unsigned char keep std::isupper and std::isalpha defined for negative char values.
bool is_capitalised_word(std::string_view word) {
  if (word.empty() || !std::isupper(static_cast<unsigned char>(word.front()))) return false;
  return std::all_of(word.begin(), word.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

// Each name must be unique, 3 to 12 characters long, and must not start with "Bot", a prefix the
// fallback names use. It must then take one of three shapes: two capitalised words, one word with
// a grave accent, or one plain capitalised word.
TEST(BotNames, TableFollowsTheNameRules) {
  std::set<std::string_view> distinct;
  int two_word = 0;
  int graved = 0;
  for (const BotName& entry : kBotNames) {
    SCOPED_TRACE(std::string(entry.name));
    const std::string_view name = entry.name;
    EXPECT_TRUE(distinct.insert(name).second) << "repeated";
    EXPECT_GE(name.size(), 3u);
    EXPECT_LE(name.size(), 12u);
    EXPECT_NE(name.substr(0, 3), "Bot");
    const auto space = name.find(' ');
    const auto grave = name.find('`');
    // The space branch is checked first. A name holding both a space and a grave fails here,
    // because the grave is not a letter.
    if (space != std::string_view::npos) {
      ++two_word;
      EXPECT_TRUE(is_capitalised_word(name.substr(0, space)));
      EXPECT_TRUE(is_capitalised_word(name.substr(space + 1)));
    } else if (grave != std::string_view::npos) {
      ++graved;
      EXPECT_EQ(grave, 5u) << "the grave accent is the sixth character";
      // The grave is removed before the word check, since is_capitalised_word accepts letters
      // only.
      std::string without(name);
      without.erase(grave, 1);
      EXPECT_TRUE(is_capitalised_word(without));
    } else {
      EXPECT_TRUE(is_capitalised_word(name));
    }
  }
  // These counts pin the table. Editing it means updating 193, 7 and 2 here, and the 193 in the
  // draw tests below.
  EXPECT_EQ(distinct.size(), 193u);
  EXPECT_EQ(two_word, 7);
  EXPECT_EQ(graved, 2);
}

TEST(BotNames, ZeroGivesAnEmptyArray) {
  char* text = get_random_bots_json(0);
  EXPECT_STREQ(text, "[]");
  free_string(text);
  EXPECT_TRUE(get_random_bots(0).empty());
}

// Each draw of three must hold three different names, all from the table.
TEST(BotNames, SmallDrawsAreDistinctTableNames) {
  std::set<std::string_view> table;
  for (const BotName& entry : kBotNames) table.insert(entry.name);
  std::set<std::vector<std::string>> outcomes;
  for (int call = 0; call < 20; ++call) {
    const std::vector<std::string> names = draw_through_export(3);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 3u);
    for (const std::string& name : names) EXPECT_TRUE(table.count(name)) << name;
    outcomes.insert(names);
  }
  // 20 draws of an ordered triple out of 193 names: a repeat of one outcome
  // for all of them is far beyond any chance.
  EXPECT_GT(outcomes.size(), 1u);
}

// Drawing exactly the table's size gives 193 distinct names, none of them a fallback. rfind("Bot
// ", 0) == 0 is a prefix test.
TEST(BotNames, WholeTableHoldsNoFallback) {
  const std::vector<std::string> names = draw_through_export(193);
  ASSERT_EQ(names.size(), 193u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 193u);
  for (const std::string& name : names) EXPECT_NE(name.rfind("Bot ", 0), 0u) << name;
}

// Asking for 195 gives the 193 table names first, then fallbacks numbered by position. Index 193
// becomes "Bot 194" and index 194 becomes "Bot 195".
TEST(BotNames, FallbacksFollowTheWholeTable) {
  const std::vector<std::string> names = draw_through_export(195);
  ASSERT_EQ(names.size(), 195u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 195u);
  std::set<std::string_view> table;
  for (const BotName& entry : kBotNames) table.insert(entry.name);
  for (std::size_t i = 0; i < 193; ++i) EXPECT_TRUE(table.count(names[i])) << names[i];
  EXPECT_EQ(names[193], "Bot 194");
  EXPECT_EQ(names[194], "Bot 195");
}

}  // namespace
}  // namespace zolv::bot_names
