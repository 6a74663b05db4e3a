// The recent online tables: the entry's JSON form, the store's load (sorting,
// cutting, skipping, dropping a corrupt list, migrating the older key),
// remember and forget with their writes and notifications, and the age text.

#include "multiplayer/saved_match.h"
#include "offline_store_test_support.h"
#include "platform/key_value_store.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zolv::multiplayer_saved_match_test {
namespace {

using testing_support::LogCapture;

// The key under which the store keeps its list as a JSON array, newest first; stored() reads it
// back.
constexpr const char* kList = "kavro:savedMatches";
// The older key, holding one entry as a JSON object: load migrates it into the list, and remember
// deletes it.
constexpr const char* kLegacy = "kavro:lastOnlineMatch";
// Every line that load logs when it drops what it read starts with this, so the tests count lines
// by this prefix.
constexpr const char* kLoadFailed = "LastOnlineMatch.load failed: ";

// Members are built in declaration order, and each needs the ones before it: the store takes
// memory and a clock lambda that reads `now` on every call, and the spy needs the store. A test
// moves the clock by assigning `now`.
struct LastOnlineMatchStoreTest : ::testing::Test {
  MemoryKeyValueStore memory;
  std::int64_t now = 1'000'000;
  LastOnlineMatch store{memory, [this] { return now; }};
  QSignalSpy changes{&store, &LastOnlineMatch::changed};

  // Match ids in the store's current order, so one comparison checks both which entries are kept
  // and their order.
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    for (const SavedMatch& match : store.matches()) {
      out.push_back(match.matchId);
    }
    return out;
  }
  // Parses the text last written under kList. `at` throws when the key is absent, so call this
  // only after a write left a list.
  Json stored() const { return Json::parse(memory.values().at(kList)); }
};

// `dump` is compared as exact text, so the key order matters too. A seat of nullopt leaves out the
// "seat" key, while a savedAt of 0 is still written.
TEST(SavedMatchTest, JsonFormKeepsKeyOrderAndWritesSeatOnlyWhenKnown) {
  EXPECT_EQ(SavedMatch({"m1", "ABC", GameType::yorn, 4, 77}).toJson().dump(),
            R"({"matchId":"m1","inviteCode":"ABC","gameType":"yorn","seat":4,"savedAt":77})");
  EXPECT_EQ(SavedMatch({"m1", "ABC", GameType::kavro, std::nullopt, 0}).toJson().dump(),
            R"({"matchId":"m1","inviteCode":"ABC","gameType":"kavro","savedAt":0})");
}

// A missing gameType, or one that is not known such as "other", reads as kavro. A missing savedAt
// reads as 0, a missing seat as nullopt, and the code comes back upper-cased.
TEST(SavedMatchTest, ReadsDefaultsAndUpperCasesTheCode) {
  const SavedMatch read = SavedMatch::fromJson(Json::parse(R"({"matchId":"m","inviteCode":"ab1x"})"));
  EXPECT_EQ(read, (SavedMatch{"m", "AB1X", GameType::kavro, std::nullopt, 0}));
  EXPECT_EQ(SavedMatch::fromJson(Json::parse(R"({"matchId":"m","inviteCode":"A","gameType":"other"})")).gameType,
            GameType::kavro);
}

// A required key is missing, a value has the wrong JSON kind, or the text is not an object.
// Streaming `text` names the case that did not throw.
TEST(SavedMatchTest, WrongKindsThrow) {
  for (const char* text : {R"({"inviteCode":"A"})", R"({"matchId":"m"})", R"({"matchId":3,"inviteCode":"A"})",
                           R"({"matchId":"m","inviteCode":"A","seat":"2"})",
                           R"({"matchId":"m","inviteCode":"A","savedAt":"now"})", R"([1])"}) {
    EXPECT_ANY_THROW(SavedMatch::fromJson(Json::parse(text))) << text;
  }
}

// Trace: now runs 1000..6000 and seats run 1,2,3,0,1,2. The code " ab6 " comes back trimmed and
// upper-cased as "AB6". After six calls m1 has been dropped to keep five, and each call emitted
// changed once.
TEST_F(LastOnlineMatchStoreTest, RememberPutsNewestFirstDropsTheSixthAndMovesARepeat) {
  for (int i = 1; i <= 6; ++i) {
    now = i * 1000;
    const std::string n(1, static_cast<char>('0' + i));
    store.remember(GameType::kavro, " ab" + n + " ", "m" + n, i % 4);
  }
  EXPECT_EQ(ids(), (std::vector<std::string>{"m6", "m5", "m4", "m3", "m2"}));
  EXPECT_EQ(store.latest()->inviteCode, "AB6");
  EXPECT_EQ(changes.count(), 6);

  now = 9000;
  // A repeated id replaces its entry at the front instead of adding a second one, so the list
  // stays at five.
  store.remember(GameType::yorn, "x", "m3", std::nullopt);
  EXPECT_EQ(ids(), (std::vector<std::string>{"m3", "m6", "m5", "m4", "m2"}));
  EXPECT_EQ(store.latest(), (SavedMatch{"m3", "X", GameType::yorn, std::nullopt, 9000}));
  EXPECT_EQ(stored().size(), 5u);
  EXPECT_EQ(stored()[0]["matchId"], "m3");
}

// The older key is deleted even though load never ran to migrate it.
TEST_F(LastOnlineMatchStoreTest, RememberRemovesTheOlderKey) {
  memory.write(kLegacy, R"({"matchId":"old","inviteCode":"A"})");
  store.remember(GameType::kavro, "c", "m", 1);
  EXPECT_EQ(memory.values().count(kLegacy), 0u);
  EXPECT_EQ(stored()[0]["inviteCode"], "C");
}

// The entries are sorted by savedAt, descending: 70,60,50,40,30 are kept and 20 and 10 are cut.
// Their codes are upper-cased on read, and the whole load emits changed once.
TEST_F(LastOnlineMatchStoreTest, LoadsTheFiveNewestOfSevenInAnyOrder) {
  Json list = Json::array();
  for (const char* savedAt : {"30", "70", "10", "50", "20", "60", "40"}) {
    list.push_back({{"matchId", std::string("m").append(savedAt)}, {"inviteCode", "c"}, {"savedAt", std::stoi(savedAt)}});
  }
  memory.write(kList, list.dump());
  store.load();
  EXPECT_EQ(ids(), (std::vector<std::string>{"m70", "m60", "m50", "m40", "m30"}));
  EXPECT_EQ(store.matches()[0].inviteCode, "C");
  EXPECT_EQ(changes.count(), 1);
}

// `stored` is the text written under kList, `ids` is the expected order after load, and `logged`
// says whether exactly one load-failed line is expected.
struct LoadCase {
  const char* name;
  const char* stored;
  std::vector<std::string> ids;
  bool logged;
};

// A non-object element is skipped without a log line. One bad object drops the whole list and
// logs. An object instead of an array, or empty text, gives an empty list silently, while
// unparsable text logs.
TEST_F(LastOnlineMatchStoreTest, LoadCases) {
  const std::vector<LoadCase> cases = {
      {"number among entries skipped", R"([{"matchId":"a","inviteCode":"x","savedAt":2},7,{"matchId":"b","inviteCode":"y","savedAt":1}])",
       {"a", "b"}, false},
      {"entry without inviteCode drops all", R"([{"matchId":"a","inviteCode":"x"},{"matchId":"b"}])", {}, true},
      {"not a list", R"({"matchId":"a","inviteCode":"x"})", {}, false},
      {"not JSON", "[{", {}, true},
      {"empty text falls through", "", {}, false},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeding first means an empty result proves that load replaced the list and did not keep the
    // old one.
    store.remember(GameType::kavro, "seed", "seed", 0);
    memory.write(kList, c.stored);
    const int before = changes.count();
    LogCapture log;
    store.load();
    EXPECT_EQ(ids(), c.ids);
    // Load emits changed exactly once, even when it ends with an empty list.
    EXPECT_EQ(changes.count(), before + 1);
    EXPECT_EQ(log.startingWith(kLoadFailed).size(), c.logged ? 1u : 0u);
  }
}

// The legacy object is upper-cased, gets gameType kavro, and is rewritten as a one-element list.
// Its key is then removed.
TEST_F(LastOnlineMatchStoreTest, MigratesTheOlderKeyOnce) {
  memory.write(kLegacy, R"({"matchId":"m","inviteCode":"abc","seat":2,"savedAt":5})");
  store.load();
  EXPECT_EQ(store.matches(), (std::vector<SavedMatch>{{"m", "ABC", GameType::kavro, 2, 5}}));
  EXPECT_EQ(memory.values().count(kLegacy), 0u);
  EXPECT_EQ(stored(), Json::parse(R"([{"matchId":"m","inviteCode":"ABC","gameType":"kavro","seat":2,"savedAt":5}])"));
  EXPECT_EQ(changes.count(), 1);
}

// A legacy entry without inviteCode is logged once and loads as no entries.
TEST_F(LastOnlineMatchStoreTest, ACorruptOlderEntryIsLoggedAndGivesNoList) {
  memory.write(kLegacy, R"({"matchId":"m"})");
  LogCapture log;
  store.load();
  EXPECT_TRUE(store.matches().empty());
  EXPECT_EQ(log.startingWith(kLoadFailed).size(), 1u);
}

// Counters are taken after remember, so any write, remove or signal caused by forget would show.
TEST_F(LastOnlineMatchStoreTest, ForgetOfAnUnknownIdChangesNothing) {
  store.remember(GameType::kavro, "c", "m", 0);
  const int writes = memory.writeCount;
  const int removes = memory.removeCount;
  const int notified = changes.count();
  store.forget("other");
  EXPECT_EQ(ids(), (std::vector<std::string>{"m"}));
  EXPECT_EQ(memory.writeCount, writes);
  EXPECT_EQ(memory.removeCount, removes);
  EXPECT_EQ(changes.count(), notified);
}

// Forgetting the last entry removes kList rather than writing an empty array, and unlike remember
// it leaves the older key untouched.
TEST_F(LastOnlineMatchStoreTest, ForgettingTheLastEntryRemovesTheKeyAndLeavesTheOlderKey) {
  store.remember(GameType::kavro, "c", "m", 0);
  memory.write(kLegacy, "kept");
  store.forget("m");
  EXPECT_FALSE(store.latest().has_value());
  EXPECT_EQ(memory.values().count(kList), 0u);
  EXPECT_EQ(memory.values().at(kLegacy), "kept");
}

// With no backing store, remember and forget still change the in-memory list and emit changed, and
// load emits nothing.
TEST(LastOnlineMatchTest, AMissingStoreIsIgnored) {
  MissingKeyValueStore missing;
  LastOnlineMatch store{missing, [] { return std::int64_t{1}; }};
  QSignalSpy changes{&store, &LastOnlineMatch::changed};
  store.remember(GameType::yorn, "a", "m", 3);
  store.load();
  store.forget("m");
  EXPECT_TRUE(store.matches().empty());
  EXPECT_EQ(changes.count(), 2);  // remember and forget; load changes nothing
}

// The in-memory list changes before the write fails, so "m" is latest even though remember threw.
// A read failure, by contrast, is logged by load and not thrown.
TEST(LastOnlineMatchTest, OtherStorageErrorsReachTheCallerAfterTheListChanged) {
  MemoryKeyValueStore memory;
  memory.failWrites = true;
  LastOnlineMatch store{memory, [] { return std::int64_t{1}; }};
  EXPECT_THROW(store.remember(GameType::kavro, "a", "m", 0), KeyValueStoreError);
  EXPECT_EQ(store.latest()->matchId, "m");
  EXPECT_THROW(store.forget("m"), KeyValueStoreError);

  memory.failWrites = false;
  memory.failReads = true;
  LogCapture log;
  EXPECT_NO_THROW(store.load());
  EXPECT_EQ(log.startingWith(kLoadFailed).size(), 1u);
}

// Ages round down within each unit. 2 hr − 1 ms reads "1 hr", 48 hr − 1 ms reads "1 day", and 49
// hr reads "2 days" with the plural. A negative age, a save in the future, reads as "just now".
TEST(FormatSavedAtRelativeTest, AgeBoundaries) {
  constexpr std::int64_t s = 1000;
  constexpr std::int64_t min = 60 * s;
  constexpr std::int64_t hr = 60 * min;
  const std::int64_t now = 10'000 * hr;
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "just now"},
      {59 * s, "just now"},
      {59 * s + 999, "just now"},
      {60 * s, "1 min ago"},
      {2 * min, "2 min ago"},
      {59 * min + 59 * s, "59 min ago"},
      {hr, "1 hr ago"},
      {2 * hr - 1, "1 hr ago"},
      {2 * hr, "2 hr ago"},
      {23 * hr + 59 * min, "23 hr ago"},
      {24 * hr, "1 day ago"},
      {48 * hr - 1, "1 day ago"},
      {49 * hr, "2 days ago"},
      {-5 * min, "just now"},
  };
  // Streaming `age` names the boundary that failed.
  for (const auto& [age, text] : cases) {
    EXPECT_EQ(formatSavedAtRelative(now - age, now), text) << age;
  }
  // At the int64 extremes nothing may wrap: the largest savedAt lies in the future and reads "just
  // now", and the smallest still reads as a count of days.
  EXPECT_EQ(formatSavedAtRelative(std::numeric_limits<std::int64_t>::max(), now), "just now");
  EXPECT_EQ(formatSavedAtRelative(std::numeric_limits<std::int64_t>::min(), now).ends_with(" days ago"), true);
}

}  // namespace
}  // namespace zolv::multiplayer_saved_match_test
