// The key-value store: the INI file store (round trips, typed values, keys,
// persistence across instances, write failures), the in-memory fake and the
// store without a service.

#include "platform/key_value_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "tests/offline_store_test_support.h"

#include <csignal>
#include <string>
#include <vector>

namespace zolv::key_value_store_test {
namespace {

class SettingsStoreTest : public testing::Test {
 protected:
  QString path() const { return dir_.filePath("prefs/preferences.ini"); }
  QTemporaryDir dir_;
};

// Every text comes back as it was, and the file this store wrote opens again
// without a word (none of its lines looks damaged).
TEST_F(SettingsStoreTest, TextSurvivesANewInstanceExactly) {
  std::string controls;
  for (int c = 1; c < 0x20; ++c) controls += static_cast<char>(c);
  controls += '\x7f';
  const std::vector<std::string> texts{
      R"({"schemaVersion":1,"players":[{"seat":0,"name":"A, B; C = \"D\""}],"match":{}})",
      "@Variant(not a variant)", " leading and trailing ", "", "Ünïcødé ♥ 😀", "line\nbreak\\slash", "[]", "1",
      controls, "=\xEF\xBB\xBF;#[x]"};
  {
    SettingsKeyValueStore store(path());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      store.setString("kavro:key" + std::to_string(i), texts[i]);
    }
  }
  testing_support::LogCapture log;
  SettingsKeyValueStore reopened(path());
  EXPECT_TRUE(log.startingWith("preferences:").empty());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(reopened.getString("kavro:key" + std::to_string(i)), texts[i]) << i;
  }
}

TEST_F(SettingsStoreTest, KeysWithColonsAndDotsRoundTrip) {
  {
    SettingsKeyValueStore store(path());
    store.setInt("kavro:gc:2v2.online:wins", 12);
    store.setString("kavro:gc:2v2.online:week_key", "2025-W24");
    store.setBool("kavro:soundMuted", true);
    store.setString("other", "x");
  }
  SettingsKeyValueStore reopened(path());
  EXPECT_EQ(reopened.keys(), (std::vector<std::string>{"kavro:gc:2v2.online:week_key", "kavro:gc:2v2.online:wins",
                                                       "kavro:soundMuted", "other"}));
  EXPECT_EQ(reopened.getInt("kavro:gc:2v2.online:wins"), 12);
  EXPECT_EQ(reopened.getBool("kavro:soundMuted"), true);
  EXPECT_EQ(reopened.getString("kavro:gc:2v2.online:week_key"), "2025-W24");
  EXPECT_FALSE(reopened.getInt("kavro:gc:2v2.online:kots"));

  reopened.removeWithPrefix("kavro:");
  EXPECT_EQ(SettingsKeyValueStore(path()).keys(), std::vector<std::string>{"other"});
}

TEST_F(SettingsStoreTest, RemovalPersists) {
  SettingsKeyValueStore store(path());
  store.setString("kavro:offlineMatchDraft", "{}");
  store.remove("kavro:offlineMatchDraft");
  store.remove("kavro:never");
  EXPECT_FALSE(SettingsKeyValueStore(path()).getString("kavro:offlineMatchDraft"));
}

// While alive, no file of this process may grow past zero bytes, as on a full
// disk: writes to files fail with EFBIG (SIGXFSZ is ignored meanwhile). Unlike
// folder permissions, root meets this limit too.
class FullDisk {
 public:
  FullDisk() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = saved_;
    none.rlim_cur = 0;
    ok_ = setrlimit(RLIMIT_FSIZE, &none) == 0;
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
  bool ok_ = false;
};

TEST_F(SettingsStoreTest, AFailedWriteThrowsAndTheOldFileStaysReadable) {
  {
    SettingsKeyValueStore store(path());
    store.setString("kavro:offlineMatchDraft", "old");
  }
  // The new file cannot be written, so the write fails and the old file is
  // untouched.
  {
    SettingsKeyValueStore store(path());
    FullDisk full;
    ASSERT_TRUE(full.ok());
    EXPECT_THROW(store.setString("kavro:offlineMatchDraft", "new"), KeyValueStoreError);
  }
  EXPECT_EQ(SettingsKeyValueStore(path()).getString("kavro:offlineMatchDraft"), "old");
}

struct DamagedFile {
  const char* name;
  QByteArray content;
  std::vector<std::string> readable;  // keys whose value "true" survives
};

// A file with lines this store never writes (whether or not the INI reader
// refuses them) keeps its readable lines, drops the others with one log line
// (their keys read as missing, so preferences take their defaults), and the saves of the run work; the cleaned file opens
// without a word the next time.
TEST_F(SettingsStoreTest, ADamagedFileKeepsItsReadableLinesAndLaterSavesWork) {
  const std::vector<DamagedFile> cases{
      {"a UTF-8 byte order mark", "\xEF\xBB\xBF[General]\nkavro%3AsoundMuted=true\n", {"kavro:soundMuted"}},
      {"a line without =", "[General]\nkavro%3AsoundMuted=true\nstray words\nkavro%3AvoiceChatEnabled=true\n",
       {"kavro:soundMuted", "kavro:voiceChatEnabled"}},
      {"binary bytes the reader would take as a key",
       "[General]\nkavro%3AsoundMuted=true\n\x01\xFE\xFF=\x80\x81\nkavro%3AvoiceChatEnabled=true\n",
       {"kavro:soundMuted", "kavro:voiceChatEnabled"}},
      {"a cut-off section header", "[General]\nkavro%3AsoundMuted=true\n[Gen", {"kavro:soundMuted"}},
      {"nothing readable at all", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), {}},
  };
  for (const DamagedFile& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("prefs")));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.content);
    file.close();
    {
      testing_support::LogCapture log;
      SettingsKeyValueStore store(path());
      EXPECT_EQ(log.startingWith("preferences:").size(), 1u);
      EXPECT_EQ(store.keys(), c.readable);
      for (const std::string& key : c.readable) EXPECT_EQ(store.getString(key), "true");
      EXPECT_NO_THROW(store.setString("kavro:offlineAiLevel", "2"));
      EXPECT_NO_THROW(store.setString("kavro:offlineAiLevel", "1"));
    }
    testing_support::LogCapture log;
    SettingsKeyValueStore reopened(path());
    EXPECT_TRUE(log.startingWith("preferences:").empty());
    EXPECT_EQ(reopened.getString("kavro:offlineAiLevel"), "1");
  }
}

// A file larger than any this client writes is set aside unread, with one
// log line; the store starts empty and saves.
TEST_F(SettingsStoreTest, AnOversizedFileIsSetAsideUnread) {
  ASSERT_TRUE(QDir().mkpath(dir_.filePath("prefs")));
  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[General]\nkavro%3AofflineMatchDraft=\"");
  file.write(QByteArray(16 * 1024 * 1024, 'n'));
  file.write("\"\n");
  file.close();
  testing_support::LogCapture log;
  SettingsKeyValueStore store(path());
  EXPECT_EQ(log.startingWith("preferences:").size(), 1u);
  EXPECT_TRUE(store.keys().empty());
  EXPECT_TRUE(QFile::exists(path() + ".too-large"));
  EXPECT_NO_THROW(store.setString("kavro:soundMuted", "true"));
  EXPECT_EQ(SettingsKeyValueStore(path()).getString("kavro:soundMuted"), "true");
}

TEST_F(SettingsStoreTest, OneFailedSaveDoesNotFailTheNextOnes) {
  SettingsKeyValueStore store(path());
  store.setString("kavro:soundMuted", "false");
  {
    FullDisk full;
    ASSERT_TRUE(full.ok());
    EXPECT_THROW(store.setString("kavro:soundMuted", "true"), KeyValueStoreError);
  }
  EXPECT_NO_THROW(store.setString("kavro:offlineAiLevel", "2"));
  SettingsKeyValueStore reopened(path());
  EXPECT_EQ(reopened.getString("kavro:offlineAiLevel"), "2");
}

TEST_F(SettingsStoreTest, AnUnwritablePathThrows) {
  // A folder where the file should be: the file cannot be replaced.
  ASSERT_TRUE(QDir().mkpath(path()));
  SettingsKeyValueStore store(path());
  EXPECT_THROW(store.setString("kavro:offlineMatchDraft", "new"), KeyValueStoreError);
  // A regular file where the folder should be.
  QFile blocker(dir_.filePath("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  SettingsKeyValueStore below(dir_.filePath("file/preferences.ini"));
  EXPECT_THROW(below.setString("kavro:offlineMatchDraft", "new"), KeyValueStoreError);
}

TEST_F(SettingsStoreTest, TheFolderIsCreatedOnFirstWrite) {
  SettingsKeyValueStore store(dir_.filePath("a/b/c/preferences.ini"));
  store.setString("kavro:tutorialCompleted", "1");
  EXPECT_TRUE(QFile::exists(dir_.filePath("a/b/c/preferences.ini")));
}

TEST(KeyValueStoreTyped, WrongKindsThrow) {
  MemoryKeyValueStore store;
  store.setString("k", "12x");
  EXPECT_THROW(store.getInt("k"), KeyValueTypeError);
  EXPECT_THROW(store.getBool("k"), KeyValueTypeError);
  store.setString("k", "");
  EXPECT_THROW(store.getInt("k"), KeyValueTypeError);
  store.setInt("k", -5);
  EXPECT_EQ(store.getInt("k"), -5);
  EXPECT_EQ(store.getString("k"), "-5");
  store.setBool("k", false);
  EXPECT_EQ(store.getBool("k"), false);
  EXPECT_FALSE(store.getInt("missing"));
  EXPECT_FALSE(store.getBool("missing"));
}

TEST(KeyValueStoreFakes, MemoryFailuresAndCounts) {
  MemoryKeyValueStore store;
  store.setString("a", "1");
  store.remove("a");
  EXPECT_EQ(store.writeCount, 1);
  EXPECT_EQ(store.removeCount, 1);
  store.failWrites = true;
  EXPECT_THROW(store.setString("a", "2"), KeyValueStoreError);
  EXPECT_THROW(store.remove("a"), KeyValueStoreError);
  store.failReads = true;
  EXPECT_THROW(store.getString("a"), KeyValueStoreError);
}

TEST(KeyValueStoreFakes, MissingServiceThrowsEverywhere) {
  MissingKeyValueStore store;
  EXPECT_THROW(store.getString("a"), KeyValueServiceMissing);
  EXPECT_THROW(store.setString("a", "b"), KeyValueServiceMissing);
  EXPECT_THROW(store.remove("a"), KeyValueServiceMissing);
  EXPECT_THROW(store.keys(), KeyValueServiceMissing);
}

TEST(KeyValueStoreInstalled, ScopedStoreIsUsedAndRestored) {
  MemoryKeyValueStore outer;
  ScopedKeyValueStore outerScope(&outer);
  {
    MemoryKeyValueStore inner;
    ScopedKeyValueStore innerScope(&inner);
    EXPECT_EQ(&keyValueStore(), &inner);
  }
  EXPECT_EQ(&keyValueStore(), &outer);
}

}  // namespace
}  // namespace zolv::key_value_store_test
