// Bot avatars: the seed hash, the pool shuffle, the assignment, the name
// tables and the catalogue paths.

#include "session/avatar_catalog.h"
#include "session/bot_avatar.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zolv::avatar_bot_avatar_test {
namespace {

using Ids = std::vector<std::string>;

// Builds prefix1 through prefixcount; generic("male_", 5) gives male_1 to male_5, the shape of
// each default pool.
Ids generic(const std::string& prefix, int count) {
  Ids ids;
  for (int i = 1; i <= count; ++i) ids.push_back(prefix + std::to_string(i));
  return ids;
}

TEST(AvatarSeedTest, FnvOfAbc) {
  // The same seed written in decimal and in hex.
  EXPECT_EQ(avatarFnvSeed("abc"), 440920331u);
  EXPECT_EQ(avatarFnvSeed("abc"), 0x1A47E90Bu);
  // The mask applies per code unit: the empty text keeps the full basis.
  EXPECT_EQ(avatarFnvSeed(""), 0x811C9DC5u);
}

TEST(AvatarSeedTest, HashesUtf16CodeUnits) {
  // "é" is one UTF-16 code unit (0xE9) but two UTF-8 bytes.
  const std::uint32_t expected = ((0x811C9DC5u ^ 0xE9u) * 16777619u) & 0x7FFFFFFFu;
  // The input arrives as UTF-8 bytes, so matching a single round of xor-and-multiply, masked to 31
  // bits, shows the text is decoded to code units before hashing.
  EXPECT_EQ(avatarFnvSeed("\xC3\xA9"), expected);
}

TEST(AvatarPoolTest, LobbyPools) {
  // Each pool is shuffled by a seed text made of the match seed, a bar and the kind token; the
  // orders are fixed for a given seed, and the assignment tests below rely on them.
  EXPECT_EQ(shuffledAvatarPool(generic("male_", 5), "lobby|_male_"),
            (Ids{"male_4", "male_1", "male_2", "male_5", "male_3"}));
  EXPECT_EQ(shuffledAvatarPool(generic("female_", 5), "lobby|_female_"),
            (Ids{"female_5", "female_4", "female_3", "female_2", "female_1"}));
  EXPECT_EQ(shuffledAvatarPool(generic("neutral_", 4), "lobby|_neutral_"),
            (Ids{"neutral_3", "neutral_4", "neutral_1", "neutral_2"}));
}

TEST(AvatarAssignTest, NeutralBotsInSeatOrder) {
  ASSERT_EQ(avatarKindForBotName("Ren"), BotAvatarKind::neutral);
  ASSERT_FALSE(namedBotAvatarId("Ren").has_value());
  // Bots are served in seat order, not list order: Kai (seat 1), Dara (2) and Ren (3) take
  // neutral_3, neutral_4 and neutral_1, the first three of the "lobby|_neutral_" order above.
  const auto avatars = assignBotAvatarsForMatch({{"Ren", 3}, {"Kai", 1}, {"Dara", 2}}, {}, "lobby");
  EXPECT_EQ(avatars, (std::map<int, std::string>{{1, "neutral_3"}, {2, "neutral_4"}, {3, "neutral_1"}}));
}

TEST(AvatarAssignTest, TakenIdsGoLast) {
  // neutral_3 is already in use, so it moves behind the rest and Ren at seat 1 gets the next id,
  // neutral_4.
  const auto avatars = assignBotAvatarsForMatch({{"Ren", 1}}, {"neutral_3"}, "lobby");
  EXPECT_EQ(avatars.at(1), "neutral_4");
  // The whole pool: neutral_4, neutral_1, neutral_2, then the taken one.
  const auto four = assignBotAvatarsForMatch({{"Ren", 1}, {"Kai", 2}, {"Dara", 3}, {"Sasha", 4}}, {"neutral_3"},
                                             "lobby");
  EXPECT_EQ(four, (std::map<int, std::string>{
                      {1, "neutral_4"}, {2, "neutral_1"}, {3, "neutral_2"}, {4, "neutral_3"}}));
}

TEST(AvatarAssignTest, PoolRepeatsAfterItRunsOut) {
  const auto avatars =
      assignBotAvatarsForMatch({{"Ren", 1}, {"Kai", 2}, {"Dara", 3}, {"Sasha", 4}, {"Robin", 5}}, {}, "any seed");
  std::set<std::string> distinct;
  for (int seat = 1; seat <= 4; ++seat) distinct.insert(avatars.at(seat));
  EXPECT_EQ(distinct.size(), 4u);
  EXPECT_EQ(avatars.at(5), avatars.at(1));
}

TEST(AvatarAssignTest, KindsDrawFromTheirOwnPools) {
  ASSERT_EQ(avatarKindForBotName("Aiko"), BotAvatarKind::female);
  ASSERT_EQ(avatarKindForBotName("Haruto"), BotAvatarKind::male);
  // Aiko and Haruto take the heads of the female and male lobby orders, female_5 and male_4, each
  // from its own pool.
  const auto avatars = assignBotAvatarsForMatch({{"Aiko", 1}, {"Haruto", 2}}, {}, "lobby");
  EXPECT_EQ(avatars.at(1), "female_5");
  EXPECT_EQ(avatars.at(2), "male_4");
}

TEST(AvatarAssignTest, NamedBotKeepsItsOwnIdEverywhere) {
  for (const NamedBotAvatar& named : namedBotAvatarIds) {
    for (int seat : {1, 3, 5}) {
      for (const char* seed : {"lobby", "offline|x", "ABC123"}) {
        // The named bot sits at seats 1, 3 and 5 under three seeds, with its own id already marked
        // taken and a neutral bot at seat 0 beside it; its id never changes.
        const auto avatars = assignBotAvatarsForMatch({{std::string(named.name), seat}, {"Ren", 0}},
                                                      {std::string(named.avatarId)}, seed);
        EXPECT_EQ(avatars.at(seat), named.avatarId) << named.name;
      }
    }
  }
  // A named bot leaves the pools alone: the neutral bot after it still gets
  // the head of the pool.
  const auto avatars = assignBotAvatarsForMatch({{"Yuki", 1}, {"Ren", 2}}, {}, "lobby");
  EXPECT_EQ(avatars.at(2), "neutral_3");
}

TEST(AvatarAssignTest, EmptyBotListGivesEmptyMap) {
  // No bots give an empty map even when ids are taken.
  EXPECT_TRUE(assignBotAvatarsForMatch({}, {"male_1"}, "lobby").empty());
}

TEST(BotNameKindsTest, TableHoldsEveryNameOnce) {
  std::set<std::string_view> names;
  for (const BotNameKind& entry : botFirstNameKinds) names.insert(entry.name);
  // The set having kBotNameCount entries means no name appears twice in the table.
  EXPECT_EQ(names.size(), kBotNameCount);
  // Lookup covers two-word names and names with a grave accent; an unknown name, a numbered bot
  // name and the empty text all fall back to neutral.
  EXPECT_EQ(avatarKindForBotName("Mary Jane"), BotAvatarKind::female);
  EXPECT_EQ(avatarKindForBotName("Keali`i"), BotAvatarKind::male);
  EXPECT_EQ(avatarKindForBotName("Noor"), BotAvatarKind::neutral);
  EXPECT_EQ(avatarKindForBotName("Bot 7"), BotAvatarKind::neutral);
  EXPECT_EQ(avatarKindForBotName(""), BotAvatarKind::neutral);
}

// No computer player's name shows a grave accent: the two Hawaiian names show
// the okina it stands for; a person's name shows as it was written.
TEST(BotNameKindsTest, ShownBotNamesCarryTheOkinaNotAGraveAccent) {
  EXPECT_EQ(shownPlayerName("Keali`i", true), "Keali\u02BBi");
  EXPECT_EQ(shownPlayerName("Leina`ala", true), "Leina\u02BBala");
  EXPECT_EQ(shownPlayerName("Mary Jane", true), "Mary Jane");
  // Every grave accent becomes U+02BB, a trailing one too; with the second argument false the name
  // is left as written.
  EXPECT_EQ(shownPlayerName("a`b`", true), "a\u02BBb\u02BB");
  EXPECT_EQ(shownPlayerName("Keali`i", false), "Keali`i");
  for (const BotNameKind& entry : botFirstNameKinds) {
    EXPECT_EQ(shownPlayerName(entry.name, true).find('`'), std::string::npos) << entry.name;
  }
}

TEST(BotNameKindsTest, NamedBotsAreEngineNamesWithCatalogueIds) {
  std::set<std::string_view> ids;
  for (const NamedBotAvatar& named : namedBotAvatarIds) {
    bool known = false;
    // Each named bot must be a name from the first-name table and an id in the avatar catalogue;
    // the distinct count equal to kNamedBotCount means no two named bots share an id.
    for (const BotNameKind& entry : botFirstNameKinds) known = known || entry.name == named.name;
    EXPECT_TRUE(known) << named.name;
    EXPECT_TRUE(isAvatarCatalogId(named.avatarId)) << named.avatarId;
    ids.insert(named.avatarId);
  }
  EXPECT_EQ(ids.size(), kNamedBotCount);
}

TEST(BotAvatarTokenTest, TokensAndFaces) {
  // A named bot's token is its name lowercased with spaces as hyphens; any other bot gets the
  // token of its kind.
  EXPECT_EQ(botAvatarToken("Mary Jane"), "mary-jane");
  EXPECT_EQ(botAvatarToken("Aiko"), "_female_");
  EXPECT_EQ(botAvatarToken("Haruto"), "_male_");
  EXPECT_EQ(botAvatarToken("Somebody"), "_neutral_");
  // Unnamed bots show the first default face of their kind; a named bot's face file is its token,
  // as "Jean Luc" gives jean-luc.png.
  EXPECT_EQ(botFaceAssetPath("Aiko"), "assets/avatars/defaults/female_1.png");
  EXPECT_EQ(botFaceAssetPath("Haruto"), "assets/avatars/defaults/male_1.png");
  EXPECT_EQ(botFaceAssetPath("Somebody"), "assets/avatars/defaults/neutral_1.png");
  EXPECT_EQ(botFaceAssetPath("Jean Luc"), "assets/avatars/defaults/jean-luc.png");
}

TEST(AvatarCatalogTest, IdsInOrder) {
  const auto& ids = avatarCatalogIds();
  // The list and its set both hold kAvatarCatalogSize entries, so the catalogue has no duplicates.
  ASSERT_EQ(ids.size(), kAvatarCatalogSize);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), kAvatarCatalogSize);
  // The indices checked fit five male, five female and four neutral ids, the pool sizes used
  // above, with the named bots' ids following in table order from index 14.
  EXPECT_EQ(ids[0], "male_1");
  EXPECT_EQ(ids[5], "female_1");
  EXPECT_EQ(ids[13], "neutral_4");
  for (std::size_t i = 0; i < kNamedBotCount; ++i) {
    EXPECT_EQ(ids[14 + i], namedBotAvatarIds[i].avatarId);
  }
}

TEST(AvatarCatalogTest, Paths) {
  EXPECT_EQ(avatarCatalogAssetPath("male_3"), "assets/avatars/defaults/male_3.png");
  // Both no id and an id outside the catalogue resolve to no path.
  EXPECT_EQ(resolvedAvatarAssetPath(std::nullopt), std::nullopt);
  EXPECT_EQ(resolvedAvatarAssetPath(std::string("nobody")), std::nullopt);
  EXPECT_EQ(resolvedAvatarAssetPath(std::string("female_2")), "assets/avatars/defaults/female_2.png");
}

TEST(AvatarCatalogTest, CacheSizes) {
  // The cases show the scale times the size rounded up, at least 1 and at most 256: 1.25 × 33 =
  // 41.25 gives 42, 2 × 200 = 400 is held at 256, and a size of 0 still gives 1.
  EXPECT_EQ(avatarCachePx(1.0, 0.0), 1);
  EXPECT_EQ(avatarCachePx(1.5, 40.0), 60);
  EXPECT_EQ(avatarCachePx(2.0, 200.0), 256);
  EXPECT_EQ(avatarCachePx(1.25, 33.0), 42);
}

}  // namespace
}  // namespace zolv::avatar_bot_avatar_test
