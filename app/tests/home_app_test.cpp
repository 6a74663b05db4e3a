// The root view: the first run, the lesson and what it reports, the offline
// tables it opens, join links over a game and the exit's wait.

#include <gtest/gtest.h>

#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "app_window_lifecycle.h"
#include "auth/auth_controller.h"
#include "event_loop_support.h"
#include "home/home_screen.h"
#include "home/kavro_app.h"
#include "home/main_tab_shell.h"
#include "kavro/kavro_player_host.h"
#include "kavro/player_game_screen.h"
#include "multiplayer/saved_match.h"
#include "offline/offline_match_store.h"
#include "platform/analytics.h"
#include "platform/app_lifecycle.h"
#include "platform/beat_scheduler.h"
#include "platform/key_value_store.h"
#include "profile/profile_controller.h"
#include "multiplayer/multiplayer_entry.h"
#include "settings/avatar_picker_dialog.h"
#include "settings/settings_screen.h"
#include "session/offline_yorn_session.h"
#include "tutorial/persistence.h"
#include "home/tutorial_screen.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/chrome/page_stack.h"
#include "widgets/paint/preferences.h"
#include "widgets/chrome/splash_handoff.h"
#include "widgets/table/options_menu.h"
#include "widgets/table/table_background.h"
#include "widgets/table/tutorial_coach.h"
#include "yorn/yorn_player_host.h"

namespace zolv::home_app_test {
namespace {

class KavroAppTest : public ::testing::Test {
 protected:
  void SetUp() override { difficulty.setLevel(2); }

  std::unique_ptr<KavroApp> app() {
    KavroAppOptions options;
    options.clock = &clock;
    options.scheduler = &scheduler;
    options.store = &store;
    options.lifecycle = &lifecycle;
    auto a = std::make_unique<KavroApp>(
        AppObjects{&difficulty, &background, &avatar, &sound, &voice, &tables, &drafts, &auth, &profile},
        KavroAppPages{}, options);
    a->resize(800, 700);
    a->show();
    spinUntil([&] { return a->needsOnboarding().has_value(); });
    return a;
  }
  QWidget* top(KavroApp& a) { return a.stack()->top(); }
  std::vector<TrackedEvent> named(const QString& name) {
    std::vector<TrackedEvent> out;
    for (const auto& e : analytics.events) {
      if (e.event == name) out.push_back(e);
    }
    return out;
  }
  // The first-run avatar picker's "Continue".
  void confirmAvatar(KavroApp& a) {
    QWidget* picker = a.findChild<QWidget*>(kAvatarPickerDialogName);
    ASSERT_NE(picker, nullptr);
    auto* panel = picker->findChild<AvatarPickerPanel*>();
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
    spinUntil([&] { return qobject_cast<TutorialScreen*>(top(a)) != nullptr; });
  }

  MemoryKeyValueStore store;
  ScopedKeyValueStore scopedStore{&store};
  RecordingAnalytics analytics;
  ScopedAnalytics scopedAnalytics{&analytics};
  FrameClock clock{FrameClock::Mode::manual};
  ManualBeatScheduler scheduler;
  // The exit's limits (the window's and the save's).
  ManualBeatScheduler exitTimers;
  AppLifecycle lifecycle{&exitTimers};
  OfflineAiDifficulty difficulty;
  TableBackgroundPreference background;
  UserAvatarPreference avatar;
  SoundPreference sound;
  VoiceChatPreference voice;
  LastOnlineMatch tables{store};
  OfflineMatchStore drafts{store};
  AuthController auth{[] { return nullptr; }, AuthIdentityHooks{}};
  ProfileController profile{auth, [] { return nullptr; }};
};

TEST_F(KavroAppTest, AFirstStartShowsStartThenThePickerThenTheLessonFromWelcome) {
  auto a = app();
  EXPECT_EQ(a->needsOnboarding(), true);
  EXPECT_EQ(a->shell()->tabBar(), nullptr);
  ASSERT_NE(a->shell()->home()->startButton(), nullptr);
  EXPECT_EQ(avatar.avatarKey(), "male_1");
  EXPECT_FALSE(avatar.hasChosenAvatar());
  QTest::mouseClick(a->shell()->home()->startButton(), Qt::LeftButton);
  EXPECT_TRUE(named("tutorial_started").empty());  // the picker comes first
  confirmAvatar(*a);
  EXPECT_TRUE(avatar.hasChosenAvatar());
  const auto started = named("tutorial_started");
  ASSERT_EQ(started.size(), 1U);
  EXPECT_EQ(started[0].properties.at("source").toString(), "welcome");
  auto* lesson = qobject_cast<TutorialScreen*>(top(*a));
  ASSERT_NE(lesson, nullptr);
  ASSERT_NE(lesson->coach(), nullptr);
  EXPECT_NE(lesson->coach()->skipButton(), nullptr);
}

TEST_F(KavroAppTest, AChosenAvatarGoesStraightToTheLesson) {
  avatar.setAvatarKey("female_2");
  auto a = app();
  a->startOnboarding();
  spinUntil([&] { return qobject_cast<TutorialScreen*>(top(*a)) != nullptr; });
  EXPECT_EQ(a->findChild<QWidget*>(kAvatarPickerDialogName), nullptr);
  ASSERT_NE(qobject_cast<TutorialScreen*>(top(*a)), nullptr);
}

TEST_F(KavroAppTest, SkippingTheLessonStoresTheFlagAndShowsTheMenuQuittingKeepsStart) {
  auto a = app();
  a->openTutorial("home");
  auto* lesson = qobject_cast<TutorialScreen*>(top(*a));
  ASSERT_NE(lesson, nullptr);
  lesson->host()->quit();  // the table's quit
  spinUntil([&] { return top(*a) == a->shell(); });
  EXPECT_EQ(named("tutorial_exited").size(), 1U);
  EXPECT_FALSE(store.read(kTutorialCompletedKey).has_value());
  EXPECT_EQ(a->needsOnboarding(), true);
  EXPECT_NE(a->shell()->home()->startButton(), nullptr);

  a->openTutorial("settings");
  lesson = qobject_cast<TutorialScreen*>(top(*a));
  ASSERT_NE(lesson, nullptr);
  QTest::mouseClick(lesson->coach()->skipButton(), Qt::LeftButton);
  spinUntil([&] { return a->needsOnboarding() == false; });
  EXPECT_EQ(store.read(kTutorialCompletedKey), std::optional<std::string>("1"));
  EXPECT_EQ(named("tutorial_completed").size(), 1U);
  EXPECT_EQ(named("tutorial_exited").size(), 1U);
  EXPECT_EQ(top(*a), a->shell());
  EXPECT_NE(a->shell()->tabBar(), nullptr);
  EXPECT_NE(a->shell()->home()->playOnlineButton(), nullptr);
  const auto started = named("tutorial_started");
  ASSERT_EQ(started.size(), 2U);
  EXPECT_EQ(started[0].properties.at("source").toString(), "home");
  EXPECT_EQ(started[1].properties.at("source").toString(), "settings");
}

// A data folder that cannot be written: the avatar and the lesson's end hold
// for the run, so Start leads through the picker and the lesson to home
// rather than round to Start again.
TEST_F(KavroAppTest, WhereNothingCanBeStoredTheFirstRunStillEndsAtHome) {
  store.failWrites = true;
  auto a = app();
  QTest::mouseClick(a->shell()->home()->startButton(), Qt::LeftButton);
  confirmAvatar(*a);
  auto* lesson = qobject_cast<TutorialScreen*>(top(*a));
  ASSERT_NE(lesson, nullptr);
  QTest::mouseClick(lesson->coach()->skipButton(), Qt::LeftButton);
  spinUntil([&] { return top(*a) == a->shell() && a->needsOnboarding() == false; });
  EXPECT_EQ(a->needsOnboarding(), false);
  EXPECT_FALSE(store.read(kTutorialCompletedKey).has_value());
  EXPECT_TRUE(avatar.hasChosenAvatar());
  EXPECT_NE(a->shell()->tabBar(), nullptr);
  EXPECT_NE(a->shell()->home()->playOnlineButton(), nullptr);
}

TEST_F(KavroAppTest, WithTheLessonDoneTheHomeEntranceRunsOnceWhenTheSplashHandsOff) {
  // The lesson flag is read at start-up, under the splash: the menu must not
  // enter then and enter again when the hand-off ends (shown, hidden, shown).
  setTutorialCompleted(store);
  auto a = app();
  HomeScreen* home = a->shell()->home();
  ASSERT_EQ(a->needsOnboarding(), false);
  bool shown = false;
  int hiddenAgain = 0;
  double entrance = home->entranceValue();
  for (int frame = 0; frame < 240; ++frame) {
    clock.advance(16);
    QCoreApplication::processEvents();
    const PhysicalButton* play = home->playOnlineButton();
    ASSERT_NE(play, nullptr);
    const bool visible = play->isVisibleTo(home) && home->playEnter() > 0;
    if (visible && !shown) {
      // The one entrance is the one the hand-off arms, after its flight.
      EXPECT_FALSE(a->handoff()->overlayVisible()) << "frame " << frame;
    }
    if (shown && !visible) ++hiddenAgain;
    shown = shown || visible;
    EXPECT_GE(home->entranceValue(), entrance) << "frame " << frame;  // never started over
    entrance = home->entranceValue();
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(hiddenAgain, 0);
  EXPECT_EQ(entrance, 1);
}

TEST_F(KavroAppTest, TheHomeAndSettingsEntriesOpenTheLessonWithTheirSources) {
  setTutorialCompleted(store);
  auto a = app();
  QTest::mouseClick(a->shell()->home()->howToPlayButton(), Qt::LeftButton);
  ASSERT_NE(qobject_cast<TutorialScreen*>(top(*a)), nullptr);
  qobject_cast<TutorialScreen*>(top(*a))->quitLesson();
  spinUntil([&] { return top(*a) == a->shell(); });
  a->shell()->selectTab(MainTab::settings);
  auto* settings = qobject_cast<SettingsScreen*>(a->shell()->page(MainTab::settings));
  ASSERT_NE(settings, nullptr);
  SettingsRow* replay = settings->row("Replay Tutorial");
  ASSERT_NE(replay, nullptr);
  QTest::mouseClick(replay, Qt::LeftButton);
  const auto started = named("tutorial_started");
  ASSERT_EQ(started.size(), 2U);
  EXPECT_EQ(started[0].properties.at("source").toString(), "home");
  EXPECT_EQ(started[1].properties.at("source").toString(), "settings");
}

TEST_F(KavroAppTest, NewTablesTakeTheStoredLevelAndAResumedDraftItsOwn) {
  setTutorialCompleted(store);
  auto a = app();
  a->pushNewOfflineMatch(GameType::kavro);
  auto* kavro = qobject_cast<KavroPlayerHost*>(top(*a));
  ASSERT_NE(kavro, nullptr);
  EXPECT_EQ(named("game_started").back().properties.at("ai_level").toInt(), 2);
  kavro->quit();
  spinUntil([&] { return top(*a) == a->shell(); });

  a->pushNewOfflineMatch(GameType::yorn);
  ASSERT_NE(qobject_cast<YornPlayerHost*>(top(*a)), nullptr);
  EXPECT_EQ(named("game_started").back().properties.at("ai_level").toInt(), 2);
  qobject_cast<YornPlayerHost*>(top(*a))->quit();
  spinUntil([&] { return top(*a) == a->shell(); });

  OfflineYornSession level1(1, std::nullopt, std::nullopt);
  const OfflineMatchDraft draft = offlineDraftOf(level1, GameType::yorn, 1000);
  difficulty.setLevel(3);
  a->pushResumedOfflineMatch(draft);
  auto* yorn = qobject_cast<YornPlayerHost*>(top(*a));
  ASSERT_NE(yorn, nullptr);
  EXPECT_EQ(named("game_started").back().properties.at("ai_level").toInt(), 1);
}

TEST_F(KavroAppTest, AJoinLinkDuringAGameOpensTheEntryAboveItAndLeavingLandsHome) {
  setTutorialCompleted(store);
  auto a = app();
  a->pushNewOfflineMatch(GameType::kavro);
  auto* host = qobject_cast<KavroPlayerHost*>(top(*a));
  ASSERT_NE(host, nullptr);
  KavroApp::openJoinLink("AB12");
  QWidget* entry = top(*a);
  ASSERT_NE(entry, host);
  ASSERT_NE(qobject_cast<MultiplayerEntry*>(entry), nullptr);
  EXPECT_TRUE(host->isTornDown());
  spinUntil([&] { return drafts.draft().has_value(); });
  ASSERT_TRUE(drafts.draft().has_value());  // the match was saved
  a->stack()->pop();
  spinUntil([&] { return top(*a) == a->shell(); });
  EXPECT_EQ(top(*a), a->shell());
  EXPECT_EQ(a->stack()->count(), 1);
}

// Links that keep coming while an online entry shows: each takes the place
// of the entry it lands on (which goes), so the stack keeps one entry with
// the latest code and one back action leads to the page under it.
TEST_F(KavroAppTest, JoinLinksOverAnOnlineEntryTakeItsPlaceAndOneBackLeadsBelow) {
  setTutorialCompleted(store);
  struct Case {
    const char* below;                        // what the links arrive over
    std::function<void(KavroApp&)> open;      // opens it
    int pagesUnderEntry;                      // pages under the entry afterwards
  };
  for (const Case& c : {
           Case{"home", [](KavroApp&) {}, 1},
           Case{"the game chooser", [](KavroApp& a) { a.pushOnlineEntry({}); }, 1},
           // The game went down under the first entry; it stays under it
           // until the entry closes, then goes too.
           Case{"a game", [](KavroApp& a) { a.pushNewOfflineMatch(GameType::kavro); }, 2},
       }) {
    SCOPED_TRACE(c.below);
    auto a = app();
    c.open(*a);
    std::vector<QPointer<QWidget>> entries;
    for (int i = 0; i < 40; ++i) {
      KavroApp::openJoinLink(QStringLiteral("CODE%1").arg(i));
      entries.emplace_back(top(*a));
    }
    // The stack hands the pages that left to the event loop for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* entry = qobject_cast<MultiplayerEntry*>(top(*a));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->inviteCode(), QStringLiteral("CODE39"));
    EXPECT_EQ(entry->step(), MultiplayerEntry::Step::signIn);
    EXPECT_EQ(a->stack()->count(), c.pagesUnderEntry + 1);
    // Every entry that was replaced is gone, not only hidden.
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) EXPECT_TRUE(entries[i].isNull()) << i;
    QTest::keyClick(a->stack(), Qt::Key_Escape);
    spinUntil([&] { return top(*a) == a->shell(); });
    EXPECT_EQ(top(*a), a->shell());
    EXPECT_EQ(a->stack()->count(), 1);
  }
}

// Closing the window waits for the open table's save, but no longer than
// 2 s of the exit's own clock (stepped here, so a busy machine can make the
// waits slower, never the limit shorter or longer): still open a moment
// before the limit, closed at it, and the match told as not stored.
TEST_F(KavroAppTest, AHangingSaveLetsTheWindowCloseAfterTwoSeconds) {
  drafts.setExitTimers(&exitTimers);
  auto a = app();
  QPromise<void> never;
  never.start();
  int saves = 0;
  drafts.registerFlush([&] {
    ++saves;
    return never.future();
  });
  new AppWindowLifecycle(a.get(), lifecycle);
  const auto runQueued = [] {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  };
  a->close();
  runQueued();
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(a->isVisible());
  exitTimers.advance(std::chrono::milliseconds(AppLifecycle::kExitWaitMs - 1));
  runQueued();
  EXPECT_TRUE(a->isVisible());
  exitTimers.advance(std::chrono::milliseconds(1));
  spinUntil([&] { return !a->isVisible(); });
  EXPECT_FALSE(a->isVisible());
  EXPECT_EQ(lifecycle.exitMatch(), AppLifecycle::ExitMatch::notStored);
  EXPECT_EQ(lifecycle.exitMatchFailure(), "timed out after 2000 ms");
  never.finish();
}

// --- the lesson's page ------------------------------------------------------------------

class TutorialScreenTest : public ::testing::Test {
 protected:
  std::unique_ptr<TutorialScreen> screen() {
    auto s = std::make_unique<TutorialScreen>(background, avatar, [this] { ++done; }, nullptr, &scheduler, &store);
    s->resize(800, 600);
    return s;
  }
  // Moves the lesson on to `target` as the table would.
  void advanceTo(TutorialScreen& s, TutorialBeat target) {
    using B = TutorialBeat;
    TutorialKavroSession& session = *s.session();
    for (int guard = 0; guard < 60 && session.beat() != target; ++guard) {
      switch (session.beat()) {
        case B::awaitTrump: session.act(DeclareTrumpAction{Suit::h}); break;
        case B::awaitPlay1: session.act(PlayCardAction{Card{Suit::s, 14}}); break;
        case B::awaitPlay2: session.act(PlayCardAction{Card{Suit::s, 13}}); break;
        case B::awaitPlay3: session.act(PlayCardAction{Card{Suit::h, 9}}); break;
        case B::awaitFinalCut: session.act(CutDeckAction{20}); break;
        case B::awaitPresentation: session.onPresentationIdle(); break;
        default: s.onCoachContinue(); break;
      }
    }
    ASSERT_EQ(session.beat(), target);
  }

  MemoryKeyValueStore store;
  RecordingAnalytics analytics;
  ScopedAnalytics scopedAnalytics{&analytics};
  ManualBeatScheduler scheduler;
  TableBackgroundPreference background;
  UserAvatarPreference avatar;
  int done = 0;
};

TEST_F(TutorialScreenTest, TheWelcomeCardAloneOffersTheSkipAndAMoveStepShowsNoCard) {
  auto s = screen();
  ASSERT_NE(s->coach(), nullptr);
  EXPECT_NE(s->coach()->skipButton(), nullptr);
  advanceTo(*s, TutorialBeat::coachTrump);
  ASSERT_NE(s->coach(), nullptr);
  EXPECT_EQ(s->coach()->skipButton(), nullptr);
  advanceTo(*s, TutorialBeat::awaitTrump);
  EXPECT_EQ(s->coach(), nullptr);
  EXPECT_EQ(s->host()->mode(), "offline");
}

// The lesson can be left at any step: beside a coach card the table's menu
// button takes a click in a narrow window as in a wide one, and the card
// steps aside while the menu is open.
TEST_F(TutorialScreenTest, BesideACoachCardTheMenuButtonOpensTheMenuAndTheCardWaitsTillItCloses) {
  for (const QSize size : {QSize(1280, 720), QSize(360, 640)}) {
    SCOPED_TRACE(size.width());
    auto s = screen();
    s->resize(size);
    s->show();
    QCoreApplication::processEvents();
    ASSERT_NE(s->coach(), nullptr);
    auto* table = s->host()->findChild<PlayerGameScreen*>();
    ASSERT_NE(table, nullptr);
    const GameOptionsCorner* corner = table->optionsCorner();
    const QPoint at = corner->mapTo(s.get(), corner->rect().center());
    QWidget* reached = s->childAt(at);
    ASSERT_NE(reached, nullptr);
    EXPECT_TRUE(reached == corner || corner->isAncestorOf(reached)) << reached->metaObject()->className();
    QTest::mouseClick(reached, Qt::LeftButton, {}, reached->mapFrom(s.get(), at));
    ASSERT_NE(table->optionsMenu(), nullptr);
    EXPECT_FALSE(s->coach()->isVisible());
    table->closeMenu();
    EXPECT_TRUE(s->coach()->isVisible());
    EXPECT_EQ(s->session()->beat(), TutorialBeat::coachWelcome);
  }
}

TEST_F(TutorialScreenTest, FinishStoresTheFlagAndReportsTheEndOnce) {
  auto s = screen();
  advanceTo(*s, TutorialBeat::coachDone);
  ASSERT_NE(s->coach(), nullptr);
  s->onCoachContinue();
  s->onCoachContinue();
  s->host()->quit();
  spinUntil([&] { return done > 0; });
  spinUntil([] { return false; }, 20);  // a second report would come now
  EXPECT_EQ(done, 1);
  EXPECT_EQ(store.read(kTutorialCompletedKey), std::optional<std::string>("1"));
  int completed = 0, exited = 0;
  for (const auto& e : analytics.events) {
    completed += e.event == "tutorial_completed";
    exited += e.event == "tutorial_exited";
  }
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(exited, 0);
}

}  // namespace
}  // namespace zolv::home_app_test
