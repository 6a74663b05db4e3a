// The five preferences: loads, setters, the store they mirror and the events
// they announce.

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <sched.h>
#include <sys/mount.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/analytics.h"
#include "tests/offline_store_test_support.h"
#include "platform/key_value_store.h"
#include "widgets/paint/preferences.h"
#include "widgets/chrome/preference_loads.h"
#include "widgets/table/table_background.h"

namespace zolv::preferences_test {
namespace {

using Stored = std::map<std::string, std::string>;

// One of each of the five preferences, so a case can load or set several of them and count their
// changed() signals as one sum.
struct All {
  SoundPreference sound;
  VoiceChatPreference voice;
  UserAvatarPreference avatar;
  TableBackgroundPreference background;
  OfflineAiDifficulty level;
};

// One table row: the store contents before, the calls to make, the checks on values, the store
// expected afterwards, the summed change count and the analytics events expected.
struct Case {
  const char* name;
  Stored before;
  std::function<void(All&)> act;
  std::function<void(const All&)> check;
  Stored after;       // the store afterwards
  int notifications;  // changed() of all five together
  std::vector<TrackedEvent> events;
};

// Loads all five in a fixed order. Each load's own writes and signals add to the case's totals.
void loadAll(All& all) {
  all.sound.load();
  all.voice.load();
  all.avatar.load();
  all.background.load();
  all.level.load();
}

TEST(Preferences, CaseTable) {
  const std::vector<Case> cases = {
      {"first start with an empty store", {}, loadAll,
       [](const All& a) {
         // The expected store afterwards holds only the sound and level keys, so only those two
         // defaults are written back, while three changes are counted.
         EXPECT_FALSE(a.sound.muted());
         EXPECT_TRUE(a.voice.enabled());
         EXPECT_EQ(a.avatar.avatarKey(), "male_1");
         EXPECT_FALSE(a.avatar.hasChosenAvatar());
         EXPECT_EQ(a.background.style(), TableBackgroundStyle::black);
         EXPECT_EQ(a.level.level(), 3);
       },
       {{"kavro:soundMuted", "false"}, {"kavro:offlineAiLevel", "3"}}, 3, {}},
      {"stored values are taken",
       {{"kavro:soundMuted", "true"}, {"kavro:voiceChatEnabled", "false"}, {"kavro:userAvatar", "female_2"},
        {"kavro:tableBackground", "greenFelt"}, {"kavro:offlineAiLevel", "1"}},
       loadAll,
       [](const All& a) {
         EXPECT_TRUE(a.sound.muted());
         EXPECT_FALSE(a.voice.enabled());
         EXPECT_EQ(a.avatar.avatarKey(), "female_2");
         EXPECT_TRUE(a.avatar.hasChosenAvatar());
         // The asset path is the avatar key under assets/avatars/defaults with a .png suffix.
         EXPECT_EQ(a.avatar.assetPath(), "assets/avatars/defaults/female_2.png");
         EXPECT_EQ(a.background.style(), TableBackgroundStyle::greenFelt);
         EXPECT_EQ(a.level.level(), 1);
       },
       {{"kavro:soundMuted", "true"}, {"kavro:voiceChatEnabled", "false"}, {"kavro:userAvatar", "female_2"},
        {"kavro:tableBackground", "greenFelt"}, {"kavro:offlineAiLevel", "1"}},
       5, {}},
      {"unknown avatar and a background in other letter case are ignored",
       {{"kavro:userAvatar", "dragon_9"}, {"kavro:tableBackground", "GreenFelt"}},
       [](All& a) {
         // Only these two load. The stored "dragon_9" and "GreenFelt" stay in the store untouched,
         // and no signal fires.
         a.avatar.load();
         a.background.load();
       },
       [](const All& a) {
         EXPECT_EQ(a.avatar.avatarKey(), "male_1");
         EXPECT_FALSE(a.avatar.hasChosenAvatar());
         EXPECT_EQ(a.background.style(), TableBackgroundStyle::black);
       },
       {{"kavro:userAvatar", "dragon_9"}, {"kavro:tableBackground", "GreenFelt"}}, 0, {}},
      {"a stored level outside 1..3 is replaced by 3", {{"kavro:offlineAiLevel", "4"}},
       [](All& a) { a.level.load(); }, [](const All& a) { EXPECT_EQ(a.level.level(), 3); },
       {{"kavro:offlineAiLevel", "3"}}, 1, {}},
      {"values of the wrong kind read as absent",
       {{"kavro:soundMuted", "maybe"}, {"kavro:voiceChatEnabled", "1"}, {"kavro:offlineAiLevel", "abc"}}, loadAll,
       [](const All& a) {
         // "maybe" and "1" are not read as booleans, and "abc" is not read as a level. The sound
         // and level keys are rewritten with their defaults, while the voice key keeps "1".
         EXPECT_FALSE(a.sound.muted());
         EXPECT_TRUE(a.voice.enabled());
         EXPECT_EQ(a.level.level(), 3);
       },
       {{"kavro:soundMuted", "false"}, {"kavro:voiceChatEnabled", "1"}, {"kavro:offlineAiLevel", "3"}}, 3, {}},
      {"a level beyond any integer is replaced by 3", {{"kavro:offlineAiLevel", "99999999999999999999"}},
       [](All& a) { a.level.load(); }, [](const All& a) { EXPECT_EQ(a.level.level(), 3); },
       {{"kavro:offlineAiLevel", "3"}}, 1, {}},
      {"choosing the preselected avatar is remembered without an event", {},
       [](All& a) { a.avatar.setAvatarKey("male_1"); },
       [](const All& a) { EXPECT_TRUE(a.avatar.hasChosenAvatar()); }, {{"kavro:userAvatar", "male_1"}}, 1, {}},
      {"a new avatar is announced", {}, [](All& a) { a.avatar.setAvatarKey("female_3"); },
       [](const All& a) { EXPECT_EQ(a.avatar.avatarKey(), "female_3"); }, {{"kavro:userAvatar", "female_3"}}, 1,
       {{"avatar_changed", {{"avatar_id", "female_3"}}}}},
      {"the current background is stored without an event", {},
       [](All& a) { a.background.setStyle(TableBackgroundStyle::black); }, [](const All&) {},
       {{"kavro:tableBackground", "black"}}, 1, {}},
      {"a new background is announced by name", {},
       [](All& a) { a.background.setStyle(TableBackgroundStyle::engravedSuits); }, [](const All&) {},
       {{"kavro:tableBackground", "engravedSuits"}}, 1,
       {{"background_changed", {{"background_id", "engravedSuits"}}}}},
      {"levels 5 and the current one do nothing", {},
       [](All& a) {
         // Level 5 is out of range and 3 is the current level, so neither call writes or signals,
         // and the store stays empty.
         a.level.setLevel(5);
         a.level.setLevel(3);
       },
       [](const All& a) { EXPECT_EQ(a.level.level(), 3); }, {}, 0, {}},
      {"a new level is announced as an integer", {}, [](All& a) { a.level.setLevel(2); }, [](const All&) {},
       {{"kavro:offlineAiLevel", "2"}}, 1, {{"offline_ai_difficulty_changed", {{"ai_level", 2}}}}},
      {"muting twice does the second time nothing", {},
       [](All& a) {
         // The second setMuted(true), and setEnabled(true) on voice that is already on, add
         // nothing. The count stays at 1 and only one key is written.
         a.sound.setMuted(true);
         a.sound.setMuted(true);
         a.voice.setEnabled(true);
       },
       [](const All& a) { EXPECT_TRUE(a.sound.muted()); }, {{"kavro:soundMuted", "true"}}, 1, {}},
  };
  // Each case gets a fresh in-memory store, seeded with `before`, plus its own analytics recorder.
  // Both are installed by the scoped guards for this iteration only.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryKeyValueStore store;
    for (const auto& [key, value] : c.before) store.write(key, value);
    ScopedKeyValueStore useStore(&store);
    RecordingAnalytics analytics;
    ScopedAnalytics useAnalytics(&analytics);
    All all;
    int notifications = 0;
    // The five connections all add to one counter, so `notifications` counts changes across every
    // preference.
    QObject::connect(&all.sound, &SoundPreference::changed, [&] { ++notifications; });
    QObject::connect(&all.voice, &VoiceChatPreference::changed, [&] { ++notifications; });
    QObject::connect(&all.avatar, &UserAvatarPreference::changed, [&] { ++notifications; });
    QObject::connect(&all.background, &TableBackgroundPreference::changed, [&] { ++notifications; });
    QObject::connect(&all.level, &OfflineAiDifficulty::changed, [&] { ++notifications; });
    c.act(all);
    c.check(all);
    EXPECT_EQ(store.values(), c.after);
    EXPECT_EQ(notifications, c.notifications);
    EXPECT_EQ(analytics.events, c.events);
  }
}

TEST(Preferences, MissingStoreIsIgnoredAndAFailingOneFailsTheFuture) {
  // With a missing store, load and setMuted finish without throwing and the new value holds in
  // memory. The level keeps its default of 3.
  MissingKeyValueStore missing;
  {
    ScopedKeyValueStore use(&missing);
    SoundPreference sound;
    EXPECT_NO_THROW(sound.load().waitForFinished());
    EXPECT_NO_THROW(sound.setMuted(true).waitForFinished());
    EXPECT_TRUE(sound.muted());
    OfflineAiDifficulty level;
    EXPECT_NO_THROW(level.load().waitForFinished());
    EXPECT_EQ(level.level(), 3);
  }
  MemoryKeyValueStore failing;
  failing.failWrites = true;
  failing.failReads = true;
  ScopedKeyValueStore use(&failing);
  UserAvatarPreference avatar;
  // With a store that fails both reads and writes, the setter's future throws KeyValueStoreError,
  // yet the in-memory key is already female_1. A failed load leaves the black default.
  EXPECT_THROW(avatar.setAvatarKey("female_1").waitForFinished(), KeyValueStoreError);
  EXPECT_EQ(avatar.avatarKey(), "female_1");
  TableBackgroundPreference background;
  EXPECT_THROW(background.load().waitForFinished(), KeyValueStoreError);
  EXPECT_EQ(background.style(), TableBackgroundStyle::black);
}

// A setter whose save fails says so in one line that names the key and the
// cause. A run where every save fails says it once per preference, however
// often the value is changed; after a save that works, the next failure is
// told again.
TEST(Preferences, AFailedSaveIsToldOncePerPreferenceUntilOneWorks) {
  // Each setter picks its value by the parity of n, so consecutive calls always change the value
  // and always try to save.
  struct Setter {
    const char* key;
    std::function<void(All&, int)> set;  // the n-th change
  };
  const std::vector<Setter> setters = {
      {kSoundMutedKey, [](All& a, int n) { (void)a.sound.setMuted(n % 2 == 0); }},
      {kVoiceChatEnabledKey, [](All& a, int n) { (void)a.voice.setEnabled(n % 2 == 1); }},
      {kUserAvatarKey, [](All& a, int n) { (void)a.avatar.setAvatarKey(n % 2 == 0 ? "female_1" : "male_2"); }},
      {kTableBackgroundKey,
       [](All& a, int n) {
         (void)a.background.setStyle(n % 2 == 0 ? TableBackgroundStyle::redFelt : TableBackgroundStyle::greenFelt);
       }},
      {kOfflineAiLevelKey, [](All& a, int n) { (void)a.level.setLevel(n % 2 == 0 ? 1 : 2); }},
  };
  for (const Setter& setter : setters) {
    SCOPED_TRACE(setter.key);
    MemoryKeyValueStore store;
    ScopedKeyValueStore useStore(&store);
    RecordingAnalytics analytics;
    ScopedAnalytics useAnalytics(&analytics);
    All all;
    testing_support::LogCapture log;
    // The expected line begins with the setter's key followed by "not stored".
    const std::string told = std::string("preferences: ") + setter.key + " not stored";
    store.failWrites = true;
    // Four failing changes must give exactly one "not stored" line, naming "write of <key>
    // failed", and no other line starting with "preferences:".
    for (int n = 0; n < 4; ++n) setter.set(all, n);
    const auto said = log.startingWith(told);
    ASSERT_EQ(said.size(), 1u) << (log.all().empty() ? std::string() : log.all().back());
    EXPECT_NE(said[0].find(std::string("write of ") + setter.key + " failed"), std::string::npos) << said[0];
    EXPECT_EQ(log.startingWith("preferences:").size(), 1u);
    // One working save at n = 4 must leave the store's writeCount at 1. The next failure at n = 5
    // must be told again, making two lines.
    store.failWrites = false;
    setter.set(all, 4);
    EXPECT_EQ(store.writeCount, 1);
    store.failWrites = true;
    setter.set(all, 5);
    EXPECT_EQ(log.startingWith(told).size(), 2u);
  }
}

// In a mount namespace of this process's own (a child's), `folder` becomes
// a read-only mount of itself, or a full file system that holds only the
// preferences file `file` with the level 3 (`full`). Empty when that is
// done, else what the system refused.
std::string makeUnwritable(const QString& folder, const QString& file, bool full) {
  const QByteArray path = QFile::encodeName(folder);
  // A new mount namespace keeps the mounts below out of the rest of the system.
  if (::unshare(CLONE_NEWNS) != 0) return "no mount namespace";
  // Making "/" recursively private stops the mounts made below from propagating out of this
  // namespace.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "no private mounts";
  // For the full case, a 64k tmpfs is mounted over the folder first, so the seed file written next
  // lands inside it.
  if (full && ::mount("tmpfs", path.constData(), "tmpfs", 0, "size=64k") != 0) return "no small file system";
  // Seeds the file with level 3 before the folder becomes unwritable, so the caller can later
  // check the file is unchanged.
  SettingsKeyValueStore(file, folder).setInt(kOfflineAiLevelKey, 3);
  if (full) {
    QFile filler(folder + "/filler");
    if (!filler.open(QIODevice::WriteOnly)) return "no filler";
    const QByteArray block(4096, 'f');
    // Writes 4096-byte blocks until a write or flush falls short, which fills the small file
    // system.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    return {};
  }
  // Bind-mounting the folder onto itself and then remounting that bind read-only makes the folder
  // read-only, while the seed file stays readable.
  if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0 ||
      ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    return "no read-only mount";
  }
  return {};
}

// On a data folder that cannot be written (a read-only mount, a full disk)
// the chosen level holds for the run and one line names the setting and the
// cause, also when it is chosen again; the file stays as it was. (In a child
// process: the mounts stay with it.)
TEST(Preferences, OnAFolderThatCannotBeWrittenTheLineNamesTheCause) {
  // The threadsafe death-test style runs the child by re-executing the test binary, so the mounts
  // are made in a separate process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "a full disk" : "a read-only folder");
    const std::string cause = full ? "No space left on device" : "Read-only file system";
    // The child prints each captured line, then a summary. The pattern expects one not-stored line
    // ending in the system's cause, one line in all, level 1 held in memory, and the file still
    // containing level 3. The child exits with _Exit(0), so the result is judged only by its
    // output.
    EXPECT_EXIT(
        {
          QTemporaryDir data;
          const QString file = data.filePath("preferences.ini");
          const std::string refused = makeUnwritable(data.path(), file, full);
          std::vector<std::string> said;
          int level = 0;
          QByteArray stored;
          if (refused.empty()) {
            // Opens a store over the same seeded file in the folder that can no longer be written.
            SettingsKeyValueStore store(file, data.path());
            ScopedKeyValueStore use(&store);
            testing_support::LogCapture log;
            OfflineAiDifficulty difficulty;
            (void)difficulty.setLevel(1);
            (void)difficulty.setLevel(2);
            (void)difficulty.setLevel(1);
            level = difficulty.level();
            said = log.startingWith("preferences:");
            // The file is read back after the three failed saves, so the summary can tell whether
            // its level 3 line survived.
            QFile written(file);
            if (written.open(QIODevice::ReadOnly)) stored = written.readAll();
          }
          ::umount2(QFile::encodeName(data.path()).constData(), MNT_DETACH);
          data.remove();
          for (const std::string& line : said) std::fprintf(stderr, "%s\n", line.c_str());
          std::fprintf(stderr, "%s; lines: %zu; level %d; %s\n", refused.empty() ? "tried" : refused.c_str(),
                       said.size(), level, stored.contains("kavro%3AofflineAiLevel=3\n") ? "file kept" : "file changed");
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "preferences: kavro:offlineAiLevel not stored[^\n]*: " + cause + "\ntried; lines: 1; level 1; file kept");
  }
}

// What start-up waits on: a failing store is logged once per preference and
// never fails the wait.
TEST(Preferences, SettledLoadsNeverFail) {
  MemoryKeyValueStore failing;
  failing.failWrites = true;
  failing.failReads = true;
  ScopedKeyValueStore use(&failing);
  testing_support::LogCapture log;
  OfflineAiDifficulty level;
  SoundPreference sound;
  // Both stores fail. settledPreferenceLoad keeps each wait from throwing, and each failed load
  // logs one "preferences: loading" line, two in all. The level keeps its default of 3.
  EXPECT_NO_THROW(settledPreferenceLoad(level.load(), "the offline level").waitForFinished());
  EXPECT_NO_THROW(settledPreferenceLoad(sound.load(), "sound").waitForFinished());
  EXPECT_EQ(level.level(), 3);
  EXPECT_EQ(log.startingWith("preferences: loading").size(), 2u);
}

TEST(Preferences, SoundIsMutedOnlyThroughTheAppWidePreference) {
  // With no app-wide preference registered, sound reads as unmuted. Muting the registered one
  // makes it muted, and unregistering with nullptr gives unmuted again, even though `sound` itself
  // is still muted.
  EXPECT_FALSE(isSoundMuted());
  SoundPreference sound;
  setAppSoundPreference(&sound);
  MemoryKeyValueStore store;
  ScopedKeyValueStore use(&store);
  sound.setMuted(true);
  EXPECT_TRUE(isSoundMuted());
  setAppSoundPreference(nullptr);
  EXPECT_FALSE(isSoundMuted());
}

TEST(Preferences, SoundScopeIsFoundUpTheParents) {
  SoundPreference sound;
  QWidget root;
  QWidget middle(&root);
  QWidget leaf(&middle);
  // A provider set on root is found from leaf, two parents down. A widget with no provider above
  // it throws logic_error.
  SoundScope::provide(&root, &sound);
  EXPECT_EQ(&SoundScope::of(&leaf), &sound);
  QWidget outside;
  EXPECT_THROW(SoundScope::of(&outside), std::logic_error);
}

}  // namespace
}  // namespace zolv::preferences_test

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include "analytics.h"

namespace zolv::preferences_test {
namespace {

// The process's open sockets (Linux): what sending anything would open.
int openSockets() {
  // Counts the entries of /proc/self/fd whose link target contains "socket:", the form Linux uses
  // for socket descriptors.
  int sockets = 0;
  const QFileInfoList fds = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System);
  for (const QFileInfo& fd : fds) {
    if (QFile::symLinkTarget(fd.absoluteFilePath()).contains(QStringLiteral("socket:"))) ++sockets;
  }
  return sockets;
}

// Throws from every call, including an int from identifyUser, so the wrappers must catch
// exceptions of any type.
class ThrowingAnalytics final : public AnalyticsSink {
 public:
  void track(const QString&, const AnalyticsProperties&) override { throw std::runtime_error("sink down"); }
  void identifyUser(const QString&) override { throw 42; }
  void resetUser() override { throw std::runtime_error("sink down"); }
};

// The desktop client's sink sends nothing: no socket opens while it takes
// events, and with logging on each event is printed (the user id never),
// with it off nothing is. A sink that throws never reaches the caller.
TEST(Analytics, TheDesktopClientIsInertAndTrackNeverFails) {
  // The bootstrap installs the inert sink, as the dynamic_cast confirms, and it is then cleared
  // with setAnalytics(nullptr).
  bootstrapPostHog();
  ASSERT_NE(dynamic_cast<InertAnalytics*>(&analytics()), nullptr);
  setAnalytics(nullptr);
  for (const bool log : {true, false}) {
    SCOPED_TRACE(log);
    InertAnalytics inert(log);
    ScopedAnalytics use(&inert);
    testing_support::LogCapture captured;
    const int socketsBefore = openSockets();
    // With logging on, the properties print in name order (ai_level before game_type), and
    // identify prints no user id.
    track("game_started", {{"game_type", "kavro"}, {"ai_level", 3}});
    identifyUser("user-1");
    resetUser();
    // Processing events lets any queued work run, so a socket it opened would show up in the
    // count.
    QCoreApplication::processEvents();
    EXPECT_EQ(openSockets(), socketsBefore);
    const std::vector<std::string> expected =
        log ? std::vector<std::string>{"analytics: game_started ai_level=3 game_type=kavro", "analytics: identify",
                                       "analytics: reset"}
            : std::vector<std::string>{};
    EXPECT_EQ(captured.all(), expected);
  }
  // Each failure becomes one log line. A std exception's message appears in parentheses, while the
  // int thrown by identifyUser gives a bare "identify failed".
  ThrowingAnalytics throwing;
  ScopedAnalytics use(&throwing);
  testing_support::LogCapture captured;
  EXPECT_NO_THROW(track("game_started"));
  EXPECT_NO_THROW(identifyUser("user-1"));
  EXPECT_NO_THROW(resetUser());
  EXPECT_EQ(captured.all(), (std::vector<std::string>{"analytics: track failed (sink down)", "analytics: identify failed",
                                                      "analytics: reset failed (sink down)"}));
}

}  // namespace
}  // namespace zolv::preferences_test
