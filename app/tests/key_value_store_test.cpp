// The key-value store: the INI file store (round trips, typed values, keys,
// persistence across instances, write failures), the in-memory fake and the
// store without a service.

#include "platform/key_value_store.h"
#include "platform/stored_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "auth/session_store.h"
#include "tests/fifo_watchdog.h"
#include "tests/offline_store_test_support.h"
#include "tests/test_paths.h"

#include <csignal>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace zolv::key_value_store_test {
namespace {

class SettingsStoreTest : public testing::Test {
 protected:
  QString path() const { return dir_.filePath("prefs/preferences.ini"); }
  // Lays the player's file down anew with `parts` as its bytes and `mode` as
  // its permission bits, and clears the notes of files kept aside.
  void writePlayersFile(std::initializer_list<QByteArray> parts, mode_t mode) {
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("prefs")));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QByteArray& part : parts) file.write(part);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), mode), 0);
    KeptFileNotices::instance().take();
  }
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
      {"a byte order mark and a stray line", "\xEF\xBB\xBF[General]\nkavro%3AsoundMuted=true\nstray\n",
       {"kavro:soundMuted"}},
      {"a line without =", "[General]\nkavro%3AsoundMuted=true\nstray words\nkavro%3AvoiceChatEnabled=true\n",
       {"kavro:soundMuted", "kavro:voiceChatEnabled"}},
      {"binary bytes the reader would take as a key",
       "[General]\nkavro%3AsoundMuted=true\n\x01\xFE\xFF=\x80\x81\nkavro%3AvoiceChatEnabled=true\n",
       {"kavro:soundMuted", "kavro:voiceChatEnabled"}},
      {"a cut-off section header", "[General]\nkavro%3AsoundMuted=true\n[Gen", {"kavro:soundMuted"}},
      {"nothing readable at all", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), {}},
      // Lines that run past their end would take the lines after them into
      // their value: each costs itself only.
      {"an unclosed quote",
       "[General]\nkavro%3AsoundMuted=true\nkavro%3AofflineMatchDraft=\"{\\\"schemaVersion\\\":1\n"
       "kavro%3AvoiceChatEnabled=true\nkavro%3AtutorialCompleted=true\n",
       {"kavro:soundMuted", "kavro:tutorialCompleted", "kavro:voiceChatEnabled"}},
      {"an escaped line end", "[General]\nkavro%3AuserAvatar=fox\\\nkavro%3AsoundMuted=true\n", {"kavro:soundMuted"}},
      {"a quote in the key", "[General]\nkav\"ro=1\nkavro%3AsoundMuted=true\n", {"kavro:soundMuted"}},
      {"NUL bytes in a line",
       QByteArray("[General]\nkavro%3AuserAvatar=f") + '\0' + "x\nkavro%3AsoundMuted=true\n", {"kavro:soundMuted"}},
  };
  for (const DamagedFile& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("prefs")));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.content);
    file.close();
    KeptFileNotices::instance().take();
    {
      testing_support::LogCapture log;
      SettingsKeyValueStore store(path());
      EXPECT_EQ(log.startingWith("preferences:").size(), 1u);
      // The old file is kept whole beside the cleaned one, for the player.
      QFile old(path() + ".damaged");
      ASSERT_TRUE(old.open(QIODevice::ReadOnly));
      EXPECT_EQ(old.readAll(), c.content);
      EXPECT_EQ(KeptFileNotices::instance().take(), QStringList{path() + ".damaged"});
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

// However many unreadable lines come first, every readable line after them
// is kept: the avatar, the lesson mark and the stored match below 2,500
// damaged lines of every kind. Some of them look like lines (a comment
// without ";", a quoted key left open) and only the INI reader refuses them,
// and only in the groups it is given: the good lines stand among those, so
// only trying smaller and smaller groups keeps them. The cleaned file then
// saves and opens without a word.
TEST_F(SettingsStoreTest, EveryReadableLineIsKeptAfterThousandsOfDamagedOnes) {
  const std::vector<std::pair<std::string, std::string>> good{
      {"kavro:userAvatar", "fox_2"},
      {"kavro:tutorialCompleted", "1"},
      {"kavro:offlineMatchDraft", R"({"schemaVersion":1,"players":[],"match":{}})"},
      {"kavro:soundMuted", "true"},
      {"kavro:voiceChatEnabled", "false"},
      {"kavro:tableBackground", "greenFelt"},
      {"kavro:offlineAiLevel", "2"},
  };
  {
    SettingsKeyValueStore store(path());
    for (const auto& [key, value] : good) store.setString(key, value);
  }
  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  file.close();
  const std::vector<QByteArray> damage{"stray words", QByteArray("\x01\xFE\xFF=\x80", 5), "kav\"ro=1",
                                       "[Gen", "kavro%3AuserAvatar=f\\", QByteArray("a=\0b", 4)};
  // Lines that pass every check of a single line, which the INI reader
  // refuses.
  const std::vector<QByteArray> refused{"# a note", "\"unterminated=\"x", "#"};
  QByteArray content = "[General]\n";
  for (int i = 0; i < 2500; ++i) content += damage[static_cast<std::size_t>(i) % damage.size()] + '\n';
  // The good lines each between refused ones.
  QList<QByteArray> goodLines = written.split('\n');
  ASSERT_EQ(goodLines.takeFirst(), "[General]");
  int n = 0;
  for (const QByteArray& line : goodLines) {
    if (line.isEmpty()) continue;
    for (int i = 0; i < 40; ++i) content += refused[static_cast<std::size_t>(n++) % refused.size()] + '\n';
    content += line + '\n';
  }
  for (int i = 0; i < 40; ++i) content += refused[static_cast<std::size_t>(n++) % refused.size()] + '\n';
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content);
  file.close();
  {
    testing_support::LogCapture log;
    SettingsKeyValueStore store(path());
    EXPECT_EQ(log.startingWith("preferences:").size(), 1u);
    EXPECT_EQ(store.keys().size(), good.size());
    for (const auto& [key, value] : good) EXPECT_EQ(store.getString(key), value) << key;
    EXPECT_NO_THROW(store.setString("window:placement", "1 2 3 4"));
  }
  testing_support::LogCapture log;
  SettingsKeyValueStore reopened(path());
  EXPECT_TRUE(log.startingWith("preferences:").empty());
  EXPECT_EQ(reopened.keys().size(), good.size() + 1);
  EXPECT_EQ(reopened.getString("kavro:offlineMatchDraft"), good[2].second);
}

// A line the cleaning keeps must be one the next save keeps: lines that look
// like lines but that the INI reader refuses go when the file is opened, the
// first save of the run works, and the copy beside the file holds what the
// player had, byte for byte.
TEST_F(SettingsStoreTest, TheFirstSaveAfterACleaningWorks) {
  const std::vector<std::pair<const char*, QByteArray>> cases{
      {"a comment without ;", "[General]\n# note\nkavro%3AsoundMuted=true\n"},
      {"a quoted key left open", "[General]\n\"unterminated=\"x\nkavro%3AsoundMuted=true\n"},
      {"both, before the section", "# note\n\"unterminated=\"x\n[General]\nkavro%3AsoundMuted=true\n"},
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("prefs")));
    QFile::remove(path() + ".damaged");
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    KeptFileNotices::instance().take();
    {
      SettingsKeyValueStore store(path());
      EXPECT_EQ(store.keys(), std::vector<std::string>{"kavro:soundMuted"});
      EXPECT_NO_THROW(store.setString("window:placement", "1 2 3 4"));
      EXPECT_NO_THROW(store.setString("kavro:offlineMatchDraft", "{}"));
    }
    QFile old(path() + ".damaged");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), content);
    EXPECT_EQ(KeptFileNotices::instance().take(), QStringList{path() + ".damaged"});
    testing_support::LogCapture log;
    SettingsKeyValueStore reopened(path());
    EXPECT_TRUE(log.startingWith("preferences:").empty());
    EXPECT_EQ(reopened.getString("window:placement"), "1 2 3 4");
    EXPECT_EQ(reopened.getString("kavro:offlineMatchDraft"), "{}");
    EXPECT_EQ(reopened.getString("kavro:soundMuted"), "true");
  }
}

// The permission bits of the file at `path` (no link followed).
mode_t modeOf(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return 07777;
  return info.st_mode & 07777;
}

// A cleaning keeps the mode the player's file had, as a save does: a file
// only its owner reads stays so. The copy of the damaged file is the
// owner's alone, whatever the file's mode.
TEST_F(SettingsStoreTest, ACleaningKeepsTheFilesModeAndTheCopyIsTheOwnersAlone) {
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0644}}) {
    SCOPED_TRACE(mode);
    QFile::remove(path() + ".damaged");
    ASSERT_NO_FATAL_FAILURE(writePlayersFile({"[General]\nstray words\nkavro%3AsoundMuted=true\n"}, mode));
    {
      SettingsKeyValueStore store(path());
      EXPECT_EQ(store.keys(), std::vector<std::string>{"kavro:soundMuted"});
      EXPECT_EQ(modeOf(path()), mode);
      EXPECT_EQ(modeOf(path() + ".damaged"), mode_t{0600});
      store.setString("kavro:offlineAiLevel", "2");
    }
    EXPECT_EQ(modeOf(path()), mode);
    KeptFileNotices::instance().take();
  }
}

// A stored file everyone may read is made within the process's creation
// mask when it is new (a player's umask 077 keeps it theirs), and keeps the
// mode of the file it replaces; an owner-only one is 0600 either way. Each
// mask is set in a child process of its own: the mask is the whole
// process's, and the rest of the run must not make its files under it.
TEST(StoredFileModes, ANewFileFollowsTheCreationMaskAndAReplacedOneKeepsItsMode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    mode_t mask;
    StoredFileAccess access;
    const char* said;
  };
  const Case cases[] = {
      {022, StoredFileAccess::everyoneReads, "made 644, kept 604"},
      {077, StoredFileAccess::everyoneReads, "made 600, kept 604"},
      {027, StoredFileAccess::everyoneReads, "made 640, kept 604"},
      {022, StoredFileAccess::ownerOnly, "made 600, kept 600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    EXPECT_EXIT(
        {
          QTemporaryDir dir;
          const QString file = dir.filePath(QStringLiteral("f"));
          ::umask(c.mask);
          const bool made = writeStoredFile(file, dir.path(), "one", c.access, "test");
          const mode_t madeMode = modeOf(file);
          // A player's narrower (or wider) mode on the file stays.
          const bool changed = ::chmod(QFile::encodeName(file).constData(), 0604) == 0;
          const bool replaced = writeStoredFile(file, dir.path(), "two", c.access, "test");
          const mode_t keptMode = modeOf(file);
          dir.remove();
          if (made && changed && replaced) {
            std::fprintf(stderr, "made %o, kept %o\n", static_cast<unsigned>(madeMode), static_cast<unsigned>(keptMode));
          } else {
            std::fprintf(stderr, "a write failed\n");
          }
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), c.said);
  }
}

// Lines that another hand writes into the file while the store has it open
// are cleaned when a save meets them; that save still goes through, and the
// copy kept of the player's damaged file when it was opened stays as it was
// (the player is told once).
TEST_F(SettingsStoreTest, TheDamagedCopyIsNeverReplacedWithinARun) {
  ASSERT_TRUE(QDir().mkpath(dir_.filePath("prefs")));
  const QByteArray original = "[General]\nstray words\nkavro%3AsoundMuted=true\n";
  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(original);
  file.close();
  KeptFileNotices::instance().take();
  SettingsKeyValueStore store(path());
  EXPECT_NO_THROW(store.setString("kavro:offlineAiLevel", "2"));
  for (const QByteArray& planted : {QByteArray("# note\n"), QByteArray("\"unterminated=\"x\n")}) {
    SCOPED_TRACE(planted.toStdString());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write(planted);
    file.close();
    EXPECT_NO_THROW(store.setString("kavro:offlineMatchDraft", planted.toStdString()));
    QFile old(path() + ".damaged");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), original);
  }
  EXPECT_EQ(KeptFileNotices::instance().take(), QStringList{path() + ".damaged"});
  testing_support::LogCapture log;
  SettingsKeyValueStore reopened(path());
  EXPECT_TRUE(log.startingWith("preferences:").empty());
  EXPECT_EQ(reopened.getString("kavro:offlineMatchDraft"), "\"unterminated=\"x\n");
  EXPECT_EQ(reopened.getString("kavro:offlineAiLevel"), "2");
  EXPECT_EQ(reopened.getString("kavro:soundMuted"), "true");
}

// A byte order mark in front of a sound file (an editor's) is no damage: the
// file reads as it is, without a word, a kept copy or a note for the player.
TEST_F(SettingsStoreTest, AByteOrderMarkIsReadSilently) {
  ASSERT_TRUE(QDir().mkpath(dir_.filePath("prefs")));
  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("\xEF\xBB\xBF[General]\nkavro%3AsoundMuted=true\nkavro%3AuserAvatar=fox_2\n");
  file.close();
  KeptFileNotices::instance().take();
  testing_support::LogCapture log;
  {
    SettingsKeyValueStore store(path());
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"kavro:soundMuted", "kavro:userAvatar"}));
    EXPECT_EQ(store.getString("kavro:userAvatar"), "fox_2");
    EXPECT_NO_THROW(store.setString("kavro:offlineAiLevel", "2"));
  }
  EXPECT_TRUE(log.startingWith("preferences:").empty());
  EXPECT_FALSE(QFile::exists(path() + ".damaged"));
  EXPECT_TRUE(KeptFileNotices::instance().take().isEmpty());
  EXPECT_EQ(SettingsKeyValueStore(path()).keys().size(), 3u);
}

// A FIFO where a stored file belongs would hold the first read of it (and
// so the start-up) for good: it is moved aside unopened, the store starts
// empty and saves. A FIFO planted while the store is open is moved aside
// before the next save. The session file is not read either.
TEST_F(SettingsStoreTest, AFifoIsMovedAsideUnopened) {
  for (const bool afterOpening : {false, true}) {
    SCOPED_TRACE(afterOpening ? "planted while open" : "there at the start");
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString file = data.filePath("preferences.ini");
    testing_support::FifoWatchdog watchdog({file});
    KeptFileNotices::instance().take();
    testing_support::LogCapture log;
    {
      std::optional<SettingsKeyValueStore> store;
      if (afterOpening) store.emplace(file, data.path());
      ASSERT_TRUE(testing_support::makeFifo(file));
      if (!afterOpening) store.emplace(file, data.path());
      EXPECT_TRUE(store->keys().empty());
      EXPECT_NO_THROW(store->setString("kavro:soundMuted", "true"));
    }
    watchdog.stop();
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ(log.startingWith("preferences:").size(), 1u);
    EXPECT_EQ(storedFileKind(file + ".not-a-file"), StoredFileKind::special);
    EXPECT_EQ(KeptFileNotices::instance().take().size(), afterOpening ? 0 : 1);
    EXPECT_EQ(SettingsKeyValueStore(file, data.path()).getString("kavro:soundMuted"), "true");
  }
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  const QString session = data.filePath("session.json");
  ASSERT_TRUE(testing_support::makeFifo(session));
  testing_support::FifoWatchdog watchdog({session});
  FileSessionStore store(session, data.path());
  EXPECT_EQ(store.load(), std::nullopt);
  store.save(R"({"token":"t"})");
  watchdog.stop();
  EXPECT_FALSE(watchdog.fired());
  EXPECT_EQ(store.load(), R"({"token":"t"})");
}

// Whatever stands where the file belongs and is no regular file (a FIFO, a
// symbolic link, a folder) is moved aside as ".not-a-file" unopened and
// unfollowed, with what it holds; the player is told where it went, as for a
// damaged file, and the store starts empty and saves.
TEST_F(SettingsStoreTest, WhatIsNoRegularFileIsMovedAsideAndTold) {
  enum class Kind { fifo, link, folder };
  for (const Kind kind : {Kind::fifo, Kind::link, Kind::folder}) {
    SCOPED_TRACE(kind == Kind::fifo ? "a FIFO" : kind == Kind::link ? "a link" : "a folder");
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString file = data.filePath("preferences.ini");
    const QString target = data.filePath("dotfiles-preferences.ini");
    const QByteArray targetBytes = "[General]\nkavro%3AuserAvatar=fox_2\n";
    {
      QFile out(target);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(targetBytes);
    }
    switch (kind) {
      case Kind::fifo: ASSERT_TRUE(testing_support::makeFifo(file)); break;
      case Kind::link: ASSERT_TRUE(QFile::link(target, file)); break;
      case Kind::folder:
        ASSERT_TRUE(QDir().mkpath(file));
        ASSERT_TRUE(QFile::copy(target, file + "/kept.ini"));
        break;
    }
    testing_support::FifoWatchdog watchdog({file});
    KeptFileNotices::instance().take();
    testing_support::LogCapture log;
    {
      SettingsKeyValueStore store(file, data.path());
      EXPECT_TRUE(store.keys().empty());
      EXPECT_NO_THROW(store.setString("kavro:soundMuted", "true"));
    }
    watchdog.stop();
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ(log.startingWith("preferences:").size(), 1u);
    EXPECT_EQ(KeptFileNotices::instance().take(), QStringList{file + ".not-a-file"});
    const QString aside = file + ".not-a-file";
    switch (kind) {
      case Kind::fifo: EXPECT_EQ(storedFileKind(aside), StoredFileKind::special); break;
      case Kind::link: EXPECT_EQ(QFileInfo(aside).symLinkTarget(), target); break;
      case Kind::folder: EXPECT_TRUE(QFile::exists(aside + "/kept.ini")); break;
    }
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), targetBytes);
    EXPECT_EQ(storedFileKind(file), StoredFileKind::regular);
    EXPECT_EQ(SettingsKeyValueStore(file, data.path()).keys(), std::vector<std::string>{"kavro:soundMuted"});
  }
}

// A file over the file bound is set aside (".too-large", noted for the
// player) with one log line; its entries within the bounds are kept, read a
// line at a time, and the store saves.
TEST_F(SettingsStoreTest, AnOversizedFileKeepsItsEntriesWithinTheBounds) {
  ASSERT_TRUE(QDir().mkpath(dir_.filePath("prefs")));
  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[General]\nkavro%3AsoundMuted=true\nkavro%3AofflineMatchDraft=\"");
  file.write(QByteArray(kMaxStoredFileBytes, 'n'));
  file.write("\"\nkavro%3AuserAvatar=fox_2\n");
  file.close();
  KeptFileNotices::instance().take();
  testing_support::LogCapture log;
  SettingsKeyValueStore store(path());
  EXPECT_EQ(log.startingWith("preferences:").size(), 1u);
  EXPECT_EQ(store.keys(), (std::vector<std::string>{"kavro:soundMuted", "kavro:userAvatar"}));
  EXPECT_EQ(store.getString("kavro:userAvatar"), "fox_2");
  EXPECT_TRUE(QFile::exists(path() + ".too-large"));
  EXPECT_EQ(KeptFileNotices::instance().take(), QStringList{path() + ".too-large"});
  EXPECT_NO_THROW(store.setString("kavro:offlineAiLevel", "2"));
  testing_support::LogCapture quiet;
  EXPECT_EQ(SettingsKeyValueStore(path()).keys().size(), 3u);
  EXPECT_TRUE(quiet.startingWith("preferences:").empty());
}

// A file over the file bound keeps the mode the player gave it: the new
// file made of its kept entries has it (a file only its owner reads stays
// so, as a cleaned one does), and so has the one set aside.
TEST_F(SettingsStoreTest, AnOversizedFileKeepsItsModeWhenItIsSetAside) {
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}}) {
    SCOPED_TRACE(mode);
    QFile::remove(path() + ".too-large");
    ASSERT_NO_FATAL_FAILURE(writePlayersFile(
        {"[General]\nkavro%3AsoundMuted=true\nkavro%3AuserAvatar=\"", QByteArray(kMaxStoredFileBytes, 'n'), "\"\n"},
        mode));
    {
      SettingsKeyValueStore store(path());
      EXPECT_EQ(store.keys(), std::vector<std::string>{"kavro:soundMuted"});
      EXPECT_EQ(modeOf(path()), mode);
      EXPECT_EQ(modeOf(path() + ".too-large"), mode);
      store.setString("kavro:offlineAiLevel", "2");
    }
    EXPECT_EQ(modeOf(path()), mode);
    EXPECT_EQ(KeptFileNotices::instance().take(), QStringList{path() + ".too-large"});
  }
}

// What a later start would set aside is refused when written, as a failed
// save: one entry over the line bound, or one that takes the file over the
// file bound. The file stays as it was and opens without a word.
TEST_F(SettingsStoreTest, AWriteOverTheBoundsIsRefusedAndTheFileStaysReadable) {
  SettingsKeyValueStore store(path());
  store.setString("kavro:soundMuted", "true");
  EXPECT_THROW(store.setString("kavro:userAvatar", std::string(50 * 1024 * 1024, 'a')), KeyValueStoreError);
  EXPECT_THROW(store.setString("kavro:userAvatar", std::string(kMaxStoredLineBytes, 'a')), KeyValueStoreError);
  // Entries of three quarters of the line bound until the file is full.
  const std::string big(static_cast<std::size_t>(kMaxStoredLineBytes / 4 * 3), 'b');
  int written = 0;
  for (int i = 0; i < 6; ++i) {
    try {
      store.setString("kavro:big" + std::to_string(i), big);
      ++written;
    } catch (const KeyValueStoreError&) {
    }
  }
  EXPECT_EQ(written, 5);
  EXPECT_LE(QFileInfo(path()).size(), kMaxStoredFileBytes);
  // Replacing an entry counts the old one out.
  EXPECT_NO_THROW(store.setString("kavro:big0", big));
  EXPECT_EQ(store.getString("kavro:userAvatar"), std::nullopt);
  testing_support::LogCapture log;
  SettingsKeyValueStore reopened(path());
  EXPECT_TRUE(log.startingWith("preferences:").empty());
  EXPECT_EQ(reopened.getString("kavro:soundMuted"), "true");
  EXPECT_EQ(reopened.keys().size(), 6u);
  EXPECT_FALSE(QFile::exists(path() + ".too-large"));

  MemoryKeyValueStore memory;
  EXPECT_THROW(memory.setString("kavro:userAvatar", std::string(kMaxStoredLineBytes, 'a')), KeyValueStoreError);
  for (int i = 0; i < 5; ++i) memory.setString("kavro:big" + std::to_string(i), big);
  EXPECT_THROW(memory.setString("kavro:big5", big), KeyValueStoreError);
}

// The bound a write is checked against is never below what the line takes in
// the file, escapes included.
TEST_F(SettingsStoreTest, TheLineEstimateIsNeverBelowTheWrittenLine) {
  std::string controls;
  for (int c = 0; c < 0x20; ++c) controls += {static_cast<char>(c), 'f'};
  const std::vector<std::string> texts{"plain", "\"quoted\" \\ back", controls, "\x01" "1a2b\x7f" "9",
                                       "Ünïcødé ♥ 😀 9", std::string("\xff\xfe" "12", 4), " ; , = @", "@start"};
  for (const std::string& text : texts) {
    QFile::remove(path());
    {
      SettingsKeyValueStore store(path());
      store.setString("kavro:k", text);
    }
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    const qsizetype at = content.indexOf("kavro");
    ASSERT_GE(at, 0);
    EXPECT_LE(content.size() - at, storedLineBytesAtMost("kavro:k", text)) << content.toStdString();
  }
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
  // A folder where the file should be that cannot even be moved aside (every
  // name for it is taken by an earlier one): the file cannot be replaced.
  ASSERT_TRUE(QDir().mkpath(path()));
  ASSERT_TRUE(QDir().mkpath(path() + ".not-a-file"));
  for (int n = 2; n <= 9; ++n) ASSERT_TRUE(QDir().mkpath(path() + ".not-a-file-" + QString::number(n)));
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

// A stored file that is a link is never written or cleaned through: the link
// goes with one log line, its target stays byte for byte, and the store
// writes a regular file of its own. So does a linked folder below the root.
TEST_F(SettingsStoreTest, ALinkIsReplacedNeverFollowed) {
  struct LinkCase {
    const char* name;
    QByteArray decoyContent;
    bool linkTheFolder;
    bool linkAfterOpening;
  };
  const std::vector<LinkCase> cases{
      {"a link to a readable file", "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/:/usr/sbin/nologin\n", false, false},
      {"a link to a file the clean-up would rewrite", "\xEF\xBB\xBF[General]\nkavro%3AsoundMuted=\"true\n", false, false},
      {"a link made while the store is open", "[General]\nkavro%3AsoundMuted=false\n", false, true},
      {"a linked folder below the root", "[General]\nkavro%3AsoundMuted=false\n", true, false},
  };
  int round = 0;
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString base = dir_.filePath(QString::number(++round));
    const QString decoyFolder = base + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(decoyFolder));
    const QString decoy = decoyFolder + "/preferences.ini";
    QFile out(decoy);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.decoyContent);
    out.close();
    ASSERT_TRUE(QFile::setPermissions(decoy, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString root = base + "/data";
    const QString file = root + "/prefs/preferences.ini";
    ASSERT_TRUE(QDir().mkpath(c.linkTheFolder ? root : root + "/prefs"));
    const QString linkPath = c.linkTheFolder ? root + "/prefs" : file;
    const QString linkTarget = c.linkTheFolder ? decoyFolder : decoy;
    testing_support::LogCapture log;
    {
      std::optional<SettingsKeyValueStore> store;
      if (c.linkAfterOpening) store.emplace(file, root);
      ASSERT_TRUE(QFile::link(linkTarget, linkPath));
      if (!c.linkAfterOpening) store.emplace(file, root);
      store->setString("kavro:userAvatar", "fox_1");
      store->remove("kavro:userAvatar");
      store->setString("kavro:offlineAiLevel", "2");
    }
    EXPECT_EQ(log.startingWith("preferences:").size(), 1u);
    EXPECT_FALSE(QFileInfo(linkPath).isSymbolicLink());
    QFile target(decoy);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), c.decoyContent);
    EXPECT_EQ(QFile::permissions(decoy) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(QDir(decoyFolder).entryList(QDir::Files), QStringList{"preferences.ini"});
    EXPECT_EQ(SettingsKeyValueStore(file, root).keys(), std::vector<std::string>{"kavro:offlineAiLevel"});
  }
}

// Under a file-size limit a write fails like any other failed write: the app
// (which cleans a damaged preferences file and saves a preference as it
// starts) runs its match and ends normally, instead of being ended by SIGXFSZ.
TEST(KeyValueStoreFileSizeLimit, AWriteOverTheLimitFailsWithoutASignal) {
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  // A damaged file, which the start-up cleans and keeps a copy of.
  QFile damaged(data.filePath("preferences.ini"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("[General]\nstray words\nkavro%3AofflineAiLevel=2\n");
  damaged.close();
  QProcess app;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("ZOLV_DATA_DIR", data.path());
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  app.setProcessEnvironment(environment);
  app.setChildProcessModifier([] {
    // No file of the app may grow past 0 bytes; the signal as a new process
    // has it.
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit none{0, 0};
    setrlimit(RLIMIT_FSIZE, &none);
  });
  app.start(QString::fromUtf8(test_paths::appBin()),
            {"--offline", "kavro", "--autoplay", "--matches", "1", "--speed", "1000", "--size", "360x640"});
  ASSERT_TRUE(app.waitForFinished(120000));
  const std::string errors = app.readAllStandardError().toStdString();
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << errors;
  EXPECT_EQ(app.exitCode(), 0) << errors;
  // Without room to try its lines the damaged file is left as it was.
  EXPECT_NE(errors.find("could not be cleaned yet"), std::string::npos) << errors;
  ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
  EXPECT_EQ(damaged.readAll(), "[General]\nstray words\nkavro%3AofflineAiLevel=2\n");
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
