// The five preferences: loads, setters, the store they mirror and the events
// they announce.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWidget>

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

struct All {
  SoundPreference sound;
  VoiceChatPreference voice;
  UserAvatarPreference avatar;
  TableBackgroundPreference background;
  OfflineAiDifficulty level;
};

struct Case {
  const char* name;
  Stored before;
  std::function<void(All&)> act;
  std::function<void(const All&)> check;
  Stored after;       // the store afterwards
  int notifications;  // changed() of all five together
  std::vector<TrackedEvent> events;
};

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
         a.level.setLevel(5);
         a.level.setLevel(3);
       },
       [](const All& a) { EXPECT_EQ(a.level.level(), 3); }, {}, 0, {}},
      {"a new level is announced as an integer", {}, [](All& a) { a.level.setLevel(2); }, [](const All&) {},
       {{"kavro:offlineAiLevel", "2"}}, 1, {{"offline_ai_difficulty_changed", {{"ai_level", 2}}}}},
      {"muting twice does the second time nothing", {},
       [](All& a) {
         a.sound.setMuted(true);
         a.sound.setMuted(true);
         a.voice.setEnabled(true);
       },
       [](const All& a) { EXPECT_TRUE(a.sound.muted()); }, {{"kavro:soundMuted", "true"}}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryKeyValueStore store;
    for (const auto& [key, value] : c.before) store.write(key, value);
    ScopedKeyValueStore useStore(&store);
    RecordingAnalytics analytics;
    ScopedAnalytics useAnalytics(&analytics);
    All all;
    int notifications = 0;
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
  EXPECT_THROW(avatar.setAvatarKey("female_1").waitForFinished(), KeyValueStoreError);
  EXPECT_EQ(avatar.avatarKey(), "female_1");
  TableBackgroundPreference background;
  EXPECT_THROW(background.load().waitForFinished(), KeyValueStoreError);
  EXPECT_EQ(background.style(), TableBackgroundStyle::black);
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
  EXPECT_NO_THROW(settledPreferenceLoad(level.load(), "the offline level").waitForFinished());
  EXPECT_NO_THROW(settledPreferenceLoad(sound.load(), "sound").waitForFinished());
  EXPECT_EQ(level.level(), 3);
  EXPECT_EQ(log.startingWith("preferences: loading").size(), 2u);
}

TEST(Preferences, SoundIsMutedOnlyThroughTheAppWidePreference) {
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
  int sockets = 0;
  const QFileInfoList fds = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System);
  for (const QFileInfo& fd : fds) {
    if (QFile::symLinkTarget(fd.absoluteFilePath()).contains(QStringLiteral("socket:"))) ++sockets;
  }
  return sockets;
}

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
  bootstrapPostHog();
  ASSERT_NE(dynamic_cast<InertAnalytics*>(&analytics()), nullptr);
  setAnalytics(nullptr);
  for (const bool log : {true, false}) {
    SCOPED_TRACE(log);
    InertAnalytics inert(log);
    ScopedAnalytics use(&inert);
    testing_support::LogCapture captured;
    const int socketsBefore = openSockets();
    track("game_started", {{"game_type", "kavro"}, {"ai_level", 3}});
    identifyUser("user-1");
    resetUser();
    QCoreApplication::processEvents();
    EXPECT_EQ(openSockets(), socketsBefore);
    const std::vector<std::string> expected =
        log ? std::vector<std::string>{"analytics: game_started ai_level=3 game_type=kavro", "analytics: identify",
                                       "analytics: reset"}
            : std::vector<std::string>{};
    EXPECT_EQ(captured.all(), expected);
  }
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
