// The start-up runner's order, the tab shell and its scope, the splash
// hand-off and the home screen's own rules (continue card, hidden demo).

#include <gtest/gtest.h>

#include "widgets/table/top_banner.h"

#include <QMouseEvent>
#include <QPromise>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "event_loop_support.h"
#include "home/app_runner.h"
#include "home/home_screen.h"
#include "platform/stored_files.h"
#include "home/main_tab_shell.h"
#include "multiplayer/saved_match.h"
#include "offline/offline_match_store.h"
#include "platform/haptic_feedback.h"
#include "platform/key_value_store.h"
#include "widgets/chrome/active_session_card.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/table/cut_deck.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/chrome/main_tab_bar.h"
#include "widgets/chrome/menu_backdrop.h"
#include "widgets/paint/motion_policy.h"
#include "widgets/chrome/splash_handoff.h"
#include "widgets/chrome/zolv_brand_logo.h"

namespace zolv::home_shell_test {
namespace {

// --- runner ---------------------------------------------------------------------------

struct StepRecorder {
  std::vector<QString> steps;
  // Futures the test finishes by hand, by step name.
  std::map<QString, std::shared_ptr<QPromise<void>>> pending;
  // Held by every step given to the runner: more holders than this one
  // means the run still keeps its steps.
  std::shared_ptr<int> held = std::make_shared<int>(0);

  std::function<void()> now(const QString& name) {
    return [this, name, held = held] { steps.push_back(name); };
  }
  std::function<QFuture<void>()> later(const QString& name) {
    return [this, name, held = held] {
      steps.push_back(name);
      auto promise = std::make_shared<QPromise<void>>();
      promise->start();
      pending[name] = promise;
      return promise->future();
    };
  }
  void finish(const QString& name) {
    auto promise = pending.at(name);
    promise->finish();
    spinUntil([] { return false; }, 20);
  }
  void fail(const QString& name) {
    auto promise = pending.at(name);
    promise->setException(std::make_exception_ptr(std::runtime_error(name.toStdString() + " failed")));
    promise->finish();
    spinUntil([] { return false; }, 20);
  }

  AppRunnerSteps all() {
    AppRunnerSteps s;
    s.initializeToolkit = now("toolkit");
    s.loadEnv = later("env");
    s.bootstrapAnalytics = later("analytics");
    s.createAppObjects = now("objects");
    s.runRootView = now("root");
    s.endOfFirstFrame = later("frame");
    s.startDeepLinks = later("links");
    s.registerUrlScheme = now("scheme");
    s.signInGameCenter = now("gameCenter");
    s.bootstrapBackend = later("backend");
    s.loadStoredState = [this, held = held] {
      steps.push_back("loads");
      std::vector<QFuture<void>> loads;
      for (const QString& name : {QStringLiteral("load-a"), QStringLiteral("load-b")}) loads.push_back(later(name)());
      return loads;
    };
    s.startProfile = later("profile");
    return s;
  }
};

TEST(AppRunner, TheStepsRunInOrderEachAwaitedOneBeforeTheNext) {
  StepRecorder r;
  QFuture<void> run = runApp(r.all());
  spinUntil([] { return false; }, 20);
  EXPECT_EQ(r.steps, (std::vector<QString>{"toolkit", "env"}));
  r.finish("env");
  EXPECT_EQ(r.steps.back(), "analytics");
  r.finish("analytics");
  EXPECT_EQ(r.steps, (std::vector<QString>{"toolkit", "env", "analytics", "objects", "root", "frame"}));
  r.finish("frame");
  // The link listener starts, the scheme and the game centre are not awaited.
  EXPECT_EQ(r.steps, (std::vector<QString>{"toolkit", "env", "analytics", "objects", "root", "frame", "links",
                                           "scheme", "gameCenter", "backend"}));
  r.finish("backend");
  EXPECT_EQ(r.steps.back(), "load-b");
  r.finish("load-a");
  r.finish("load-b");
  // Step 11 also waits for the link listener's start.
  EXPECT_EQ(r.steps.back(), "load-b");
  r.finish("links");
  EXPECT_EQ(r.steps.back(), "profile");
  EXPECT_FALSE(run.isFinished());
  r.finish("profile");
  EXPECT_TRUE(run.isFinished());
  EXPECT_FALSE(run.isCanceled());
}

TEST(AppRunner, AFailedStepEndsTheRunThere) {
  StepRecorder r;
  QFuture<void> run = runApp(r.all());
  spinUntil([] { return false; }, 20);
  r.fail("env");
  EXPECT_EQ(r.steps, (std::vector<QString>{"toolkit", "env"}));
  ASSERT_TRUE(run.isFinished());
  EXPECT_THROW(run.waitForFinished(), std::runtime_error);
}

TEST(AppRunner, AFailedLoadStopsTheRunOnlyOnceEveryLoadHasFinishedAndTheProfileNeverStarts) {
  StepRecorder r;
  QFuture<void> run = runApp(r.all());
  spinUntil([] { return false; }, 20);
  for (const char* step : {"env", "analytics", "frame", "backend", "links"}) r.finish(step);
  r.fail("load-a");
  EXPECT_FALSE(run.isFinished());
  r.finish("load-b");
  ASSERT_TRUE(run.isFinished());
  EXPECT_THROW(run.waitForFinished(), std::runtime_error);
  EXPECT_EQ(std::count(r.steps.begin(), r.steps.end(), QString("profile")), 0);
}

// Closing the app at any moment of start-up (the window closed or a
// termination signal: the application quits; or the run's scope gone) ends
// the run where it stands: its future is canceled, no later step starts when
// the step under way finishes after all, and nothing of the run is kept by
// that step's work, which may never finish.
TEST(AppRunner, ClosingTheAppAtAnyStepEndsTheRunWithNothingLeftPending) {
  struct Case {
    const char* underWay;                // the step the app closes in
    std::vector<const char*> finished;   // the steps finished before it
    std::vector<const char*> stillOpen;  // what is pending when it closes
  };
  const std::vector<Case> cases = {
      {"env", {}, {"env"}},
      {"analytics", {"env"}, {"analytics"}},
      {"frame", {"env", "analytics"}, {"frame"}},
      {"backend", {"env", "analytics", "frame"}, {"backend", "links"}},
      {"load-b", {"env", "analytics", "frame", "backend"}, {"load-a", "load-b", "links"}},
      {"load-b", {"env", "analytics", "frame", "backend", "links", "load-a"}, {"load-b"}},
      {"profile", {"env", "analytics", "frame", "backend", "links", "load-a", "load-b"}, {"profile"}},
  };
  for (const bool quitting : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(quitting ? "the app quits" : "the scope goes") + " in " + c.underWay + " after " +
                   std::to_string(c.finished.size()) + " steps");
      StepRecorder r;
      auto scope = std::make_unique<QObject>();
      QFuture<void> run = runApp(r.all(), quitting ? nullptr : scope.get());
      spinUntil([] { return false; }, 20);
      for (const char* step : c.finished) r.finish(step);
      ASSERT_EQ(r.steps.back(), c.underWay);
      ASSERT_FALSE(run.isFinished());
      const std::vector<QString> before = r.steps;
      if (quitting) {
        // What the application's loop says as it ends.
        ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
      } else {
        scope.reset();
      }
      EXPECT_TRUE(run.isFinished());
      EXPECT_TRUE(run.isCanceled());
      // The steps still open hold nothing of the run.
      EXPECT_EQ(r.held.use_count(), 1);
      for (const char* open : c.stillOpen) r.finish(open);
      EXPECT_EQ(r.steps, before);
    }
  }
}

// --- tab shell ------------------------------------------------------------------------

class TabShellTest : public ::testing::Test {
 protected:
  std::unique_ptr<MainTabShell> shell(std::optional<bool> needsOnboarding) {
    auto s = std::make_unique<MainTabShell>(AppObjects{nullptr, nullptr, nullptr, nullptr, nullptr, &tables, &drafts},
                                            needsOnboarding, MainTabShellCallbacks{}, MainTabPages{}, nullptr, &clock);
    s->resize(400, 700);
    return s;
  }

  MemoryKeyValueStore store;
  LastOnlineMatch tables{store};
  OfflineMatchStore drafts{store};
  FrameClock clock{FrameClock::Mode::manual};
  RecordingHaptics haptics;
  ScopedHaptics scopedHaptics{&haptics};
};

TEST_F(TabShellTest, TheScopeReadsTheBaseDuringTheFirstRunThenGrowsAndIsZeroOutsideTheShell) {
  auto s = shell(std::nullopt);
  QWidget* inside = s->home();
  EXPECT_EQ(MainTabShellScope::scrollBottomInset(inside), 16);
  EXPECT_EQ(MainTabShellScope::tabBarTop(inside), 16);
  int changes = 0;
  QObject::connect(s.get(), &MainTabShellScope::changed, [&] { ++changes; });
  s->setNeedsOnboarding(true);  // still the first run: same values, no news
  EXPECT_EQ(changes, 0);
  s->setNeedsOnboarding(false);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(MainTabShellScope::scrollBottomInset(inside), 16 + 72);
  EXPECT_EQ(MainTabShellScope::tabBarTop(inside), 16 + 48);
  s->setInsets(16 + 72, 16 + 48);
  EXPECT_EQ(changes, 1);

  QWidget pushedPage;  // a page of the stack above the shell
  QWidget child(&pushedPage);
  EXPECT_EQ(MainTabShellScope::maybeOf(&child), nullptr);
  EXPECT_EQ(MainTabShellScope::scrollBottomInset(&child), 0);
  EXPECT_EQ(MainTabShellScope::tabBarTop(&child), 0);
}

TEST_F(TabShellTest, DuringTheFirstRunThereIsNoBarAndPlayShowsWhateverIsSelected) {
  auto s = shell(true);
  s->selectTab(MainTab::settings);
  EXPECT_EQ(s->tabBar(), nullptr);
  EXPECT_EQ(s->shownTab(), MainTab::play);
  EXPECT_FALSE(s->watermarkShown());
  s->setNeedsOnboarding(false);
  ASSERT_NE(s->tabBar(), nullptr);
  EXPECT_EQ(s->shownTab(), MainTab::settings);
}

TEST_F(TabShellTest, OnlyADifferentTabClicksAndTheWatermarkShowsAwayFromPlay) {
  auto s = shell(false);
  s->show();
  ChromeTabBar* bar = s->tabBar();
  ASSERT_NE(bar, nullptr);
  QTest::mouseClick(bar->item(MainTab::play), Qt::LeftButton);
  EXPECT_TRUE(haptics.events.empty());
  EXPECT_FALSE(s->backdrop()->watermark());

  const struct {
    MainTab tab;
    bool watermark;
  } cases[] = {{MainTab::friends, true}, {MainTab::settings, true}, {MainTab::play, false}};
  std::size_t clicks = 0;
  for (const auto& c : cases) {
    QTest::mouseClick(bar->item(c.tab), Qt::LeftButton);
    ++clicks;
    EXPECT_EQ(s->selectedTab(), c.tab);
    EXPECT_EQ(s->backdrop()->watermark(), c.watermark) << mainTabKey(c.tab).toStdString();
    EXPECT_TRUE(s->page(c.tab)->isVisible());
    EXPECT_TRUE(bar->item(c.tab)->isChecked());
  }
  EXPECT_EQ(haptics.events, std::vector<HapticKind>(clicks, HapticKind::selectionClick));
  QTest::mouseClick(bar->item(MainTab::play), Qt::LeftButton);
  EXPECT_EQ(haptics.events.size(), clicks);
}

TEST_F(TabShellTest, TheItemsAreNamedButtonsAndTheIndicatorOvershootsOnItsWay) {
  auto s = shell(false);
  ChromeTabBar* bar = s->tabBar();
  for (MainTab tab : kMainTabs) {
    EXPECT_EQ(bar->item(tab)->accessibleName(), mainTabLabel(tab));
    EXPECT_EQ(bar->item(tab)->objectName(), mainTabKey(tab));
  }
  EXPECT_EQ(mainTabKey(MainTab::friends), "main-tab-friends");
  s->selectTab(MainTab::settings);
  clock.advance(200);
  const TabBarLook half = bar->look();
  EXPECT_GT(half.pulse, 0.9);  // peaks half-way through the move
  double furthest = 0;
  for (int i = 0; i < 30; ++i) {
    clock.advance(10);
    furthest = std::max(furthest, bar->look().indicatorSlot);
  }
  EXPECT_GT(furthest, 2.0);  // the curve overshoots a little
  EXPECT_DOUBLE_EQ(bar->look().indicatorSlot, 2.0);
  EXPECT_DOUBLE_EQ(bar->look().pulse, 0.0);
}

TEST_F(TabShellTest, WithAnimationsOffTheIndicatorMovesAtOnce) {
  ScopedAnimationsOff off;
  auto s = shell(false);
  s->selectTab(MainTab::friends);
  EXPECT_DOUBLE_EQ(s->tabBar()->look().indicatorSlot, 1.0);
  EXPECT_DOUBLE_EQ(s->tabBar()->look().pulse, 0.0);
}

TEST_F(TabShellTest, TheCutDemosScrimCoversTheTabBarSoNoTabSwitchesUnderIt) {
  auto s = shell(false);
  s->show();
  ChromeTabBar* bar = s->tabBar();
  ASSERT_NE(bar, nullptr);
  for (int i = 0; i < 5; ++i) s->home()->onTitleTap();
  ASSERT_TRUE(s->home()->cutDemoShown());
  // A click where the Settings item is lands on the demo's layers, not on the bar.
  QWidget* item = bar->item(MainTab::settings);
  const QPoint at = item->mapTo(s.get(), item->rect().center());
  QWidget* hit = s->childAt(at);
  ASSERT_NE(hit, nullptr);
  EXPECT_FALSE(hit == bar || bar->isAncestorOf(hit));
  EXPECT_TRUE(hit == s->home()->cutDemoScrim() || s->home()->cutDemo()->isAncestorOf(hit) ||
              hit == s->home()->cutDemo());
  QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(s.get(), at));
  EXPECT_EQ(s->selectedTab(), MainTab::play);
  EXPECT_TRUE(haptics.events.empty() || haptics.events.back() != HapticKind::selectionClick);
  // Esc closes the demo, the topmost layer; then the bar takes clicks again.
  QTest::keyClick(s->home()->cutDemo(), Qt::Key_Escape);
  EXPECT_FALSE(s->home()->cutDemoShown());
  spinUntil([] { return false; }, 20);
  EXPECT_EQ(s->childAt(at), item);
}

// --- splash hand-off ----------------------------------------------------------------

class SplashTest : public ::testing::Test {
 protected:
  // A hand-off over a page holding the logo's spade (or nothing).
  void build(bool withLogo) {
    auto* page = new QWidget;
    if (withLogo) logo = new ZolvBrandLogo(SplashHandoff::spadeKey(), 0, 0, {}, 200, page, &clock);
    handoff = std::make_unique<SplashHandoff>(page, nullptr, &clock);
    handoff->resize(800, 600);
    if (logo != nullptr) logo->move(300, 100);
    handoff->show();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) clock.advance(16);
  }

  FrameClock clock{FrameClock::Mode::manual};
  ZolvBrandLogo* logo = nullptr;
  std::unique_ptr<SplashHandoff> handoff;
};

TEST_F(SplashTest, TheSpadeFliesAfterTheSecondFrameAndTheWordmarkShowsFromPointThirtyFive) {
  build(true);
  int completions = 0;
  handoff->whenComplete([&] { ++completions; });
  frames(2);
  EXPECT_TRUE(handoff->nativeSplashRemoved());
  EXPECT_FALSE(handoff->isFlying());
  frames(1);
  ASSERT_TRUE(handoff->isFlying());
  EXPECT_EQ(handoff->wordmarkReveal(), 0);
  handoff->whenComplete([&] { completions += 10; });  // during the flight: runs once, at the end
  double lastBelow = 0;
  while (handoff->flightValue() < 0.35) {
    lastBelow = handoff->wordmarkReveal();
    clock.advance(8);
  }
  EXPECT_EQ(lastBelow, 0);
  clock.advance(SplashHandoff::kFlightMs);
  EXPECT_FALSE(handoff->overlayVisible());
  EXPECT_EQ(handoff->wordmarkReveal(), 1);
  EXPECT_EQ(completions, 11);
  handoff->whenComplete([&] { completions += 100; });  // afterwards: at once
  EXPECT_EQ(completions, 111);
}

TEST_F(SplashTest, WithAnimationsOffTheOverlayGoesWithTheNativeSplash) {
  ScopedAnimationsOff off;
  build(true);
  bool done = false;
  handoff->whenComplete([&] { done = true; });
  frames(2);
  EXPECT_TRUE(handoff->nativeSplashRemoved());
  EXPECT_FALSE(handoff->overlayVisible());
  EXPECT_FALSE(handoff->isFlying());
  EXPECT_TRUE(done);
  EXPECT_EQ(handoff->wordmarkReveal(), 1);
}

TEST_F(SplashTest, WithoutALogoTheWaitGivesUpAfterSixtyFrames) {
  build(false);
  bool done = false;
  handoff->whenComplete([&] { done = true; });
  frames(2 + 60);
  EXPECT_TRUE(handoff->overlayVisible());
  EXPECT_EQ(handoff->layoutWaits(), 60);
  frames(1);
  EXPECT_FALSE(handoff->overlayVisible());
  EXPECT_FALSE(handoff->isFlying());
  EXPECT_TRUE(done);
}

TEST_F(SplashTest, AtTheEndOfTheFlightTheSpadeCoversTheLogoSpadeExactly) {
  // The overlay's spade at flight 1, painted over a clear image, sits where
  // the target box is.
  QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const QRectF target(250, 40, 40, 40);
  {
    QPainter painter(&image);
    SplashHandoff::paintOverlay(painter, image.size(), target, 1, 1);
  }
  EXPECT_GT(qAlpha(image.pixel(target.center().toPoint())), 200);
  EXPECT_EQ(qAlpha(image.pixel(QPoint(200, 150))), 0);  // the middle is empty, the veil gone
}

// --- home screen ----------------------------------------------------------------------

OfflineMatchDraft draftSavedAt(std::int64_t savedAt) {
  OfflineMatchDraft draft;
  draft.savedAt = savedAt;
  return draft;
}

class HomeScreenTest : public ::testing::Test {
 protected:
  std::unique_ptr<HomeScreen> home(std::optional<bool> needsOnboarding = false) {
    HomeScreenInputs in;
    in.lastOnlineMatch = &tables;
    in.offlineMatch = &drafts;
    in.keptFiles = &keptFiles;
    in.needsOnboarding = needsOnboarding;
    in.nowMs = [this] { return nowMs; };
    in.wallClockMs = [this] { return wallMs; };
    in.clock = &clock;
    in.onResumeOffline = [this](const OfflineMatchDraft& d) { resumedDrafts.push_back(d.savedAt); };
    in.onResumeOnline = [this](const SavedMatch& t) { rejoined.push_back(t.inviteCode); };
    in.openRecentMatches = [this](LastOnlineMatch&, std::optional<OfflineMatchDraft>,
                                  std::function<void(RecentMatchChoice)> onClosed) {
      ++recentOpened;
      closeRecent = std::move(onClosed);
    };
    auto h = std::make_unique<HomeScreen>(std::move(in));
    h->resize(400, 700);
    return h;
  }
  void remember(const std::string& code) {
    tables.remember(GameType::kavro, code, code, std::nullopt);
  }
  void taps(HomeScreen& h, std::initializer_list<std::int64_t> at) {
    for (std::int64_t t : at) {
      nowMs = t;
      h.onTitleTap();
    }
  }

  MemoryKeyValueStore store;
  LastOnlineMatch tables{store, [] { return std::int64_t{5000}; }};
  OfflineMatchStore drafts{store};
  KeptFileNotices keptFiles;
  FrameClock clock{FrameClock::Mode::manual};
  RecordingHaptics haptics;
  ScopedHaptics scopedHaptics{&haptics};
  std::int64_t nowMs = 0;
  std::int64_t wallMs = QDateTime::currentMSecsSinceEpoch();
  std::vector<std::int64_t> resumedDrafts;
  std::vector<std::string> rejoined;
  int recentOpened = 0;
  std::function<void(RecentMatchChoice)> closeRecent;
};

TEST_F(HomeScreenTest, FiveTapsOnTheWordmarkWithinTheWindowOpenTheDemo) {
  const struct {
    const char* name;
    std::initializer_list<std::int64_t> at;
    bool opens;
  } cases[] = {
      {"five quick taps", {0, 300, 600, 900, 1200}, true},
      {"four quick taps", {0, 300, 600, 900}, false},
      {"the first one 2.2 s before the last", {0, 600, 1200, 1800, 2200}, false},
      {"the fifth within 2.2 s after a slow one", {0, 2300, 2500, 2700, 2900, 3100}, true},
  };
  for (const auto& c : cases) {
    haptics.events.clear();
    auto h = home();
    taps(*h, c.at);
    EXPECT_EQ(h->cutDemoShown(), c.opens) << c.name;
    EXPECT_EQ(haptics.events.size(), c.opens ? 1U : 0U) << c.name;
  }
}

TEST_F(HomeScreenTest, TheDemoRepeatsTakesNoTapOnItsScrimAndOnlyCloseEndsIt) {
  auto h = home();
  h->show();
  taps(*h, {0, 1, 2, 3, 4});
  ASSERT_TRUE(h->cutDemoShown());
  EXPECT_EQ(haptics.events, std::vector<HapticKind>{HapticKind::mediumImpact});
  EXPECT_TRUE(h->cutDemo()->options().repeat);
  EXPECT_EQ(h->cutDemo()->options().headline, HomeScreen::kCutDemoPrompt);
  EXPECT_FALSE(h->cutDemo()->options().showTitle);
  EXPECT_EQ(h->cutDemo()->options().cutterName, "You");
  taps(*h, {5, 6, 7, 8, 9});  // ignored while shown
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(h->cutDemoScrim(), &press);
  EXPECT_TRUE(press.isAccepted());
  EXPECT_TRUE(h->cutDemoShown());
  h->closeCutDemo();
  EXPECT_FALSE(h->cutDemoShown());
}

TEST_F(HomeScreenTest, TheFirstRunShowsOnlyStartAndNoCardEvenWithADraft) {
  drafts.save(draftSavedAt(1000));
  auto h = home(true);
  EXPECT_NE(h->startButton(), nullptr);
  EXPECT_EQ(h->playOnlineButton(), nullptr);
  EXPECT_EQ(h->continueCard(), nullptr);
  h->setNeedsOnboarding(false);
  EXPECT_EQ(h->startButton(), nullptr);
  EXPECT_NE(h->playOnlineButton(), nullptr);
  EXPECT_NE(h->continueCard(), nullptr);
  auto unknown = home(std::nullopt);
  EXPECT_EQ(unknown->startButton(), nullptr);
  EXPECT_EQ(unknown->playOnlineButton(), nullptr);
}

TEST_F(HomeScreenTest, OneItemResumesAtOnceAndTapsDuringTheBusyPeriodDoNothing) {
  drafts.save(draftSavedAt(1234));
  auto h = home();
  ASSERT_NE(h->continueCard(), nullptr);
  h->onContinueTap();
  h->onContinueTap();
  EXPECT_EQ(resumedDrafts, std::vector<std::int64_t>{1234});
  EXPECT_TRUE(h->continueBusy());
  EXPECT_GT(h->busyRemainingMs(), HomeScreen::kResumeBusyMs - 100);
  EXPECT_LE(h->busyRemainingMs(), HomeScreen::kResumeBusyMs);

  drafts.clear();
  spinUntil([] { return false; }, 20);
  remember("AB12");
  auto online = home();
  online->onContinueTap();
  EXPECT_EQ(rejoined, std::vector<std::string>{"AB12"});
}

TEST_F(HomeScreenTest, TwoItemsOpenTheRecentMatchesAndTheCardWaitsForTheChoice) {
  drafts.save(draftSavedAt(1234));
  remember("AB12");
  auto h = home();
  h->onContinueTap();
  h->onContinueTap();
  EXPECT_EQ(recentOpened, 1);
  EXPECT_TRUE(resumedDrafts.empty());
  closeRecent(RecentMatchChoice{});  // left without a choice
  EXPECT_FALSE(h->continueBusy());
  h->onContinueTap();
  EXPECT_EQ(recentOpened, 2);
  SavedMatch chosen;
  chosen.inviteCode = "AB12";
  closeRecent(RecentMatchChoice{chosen});
  EXPECT_EQ(rejoined, std::vector<std::string>{"AB12"});
  EXPECT_TRUE(h->continueBusy());  // 1500 ms after a table
  EXPECT_GT(h->busyRemainingMs(), HomeScreen::kResumeBusyMs);
  h->onContinueTap();
  EXPECT_EQ(recentOpened, 2);
}

// A lost match is told once, on home, in the toast's plain text: a stored
// draft that cannot be read, or a save that failed while a table covered home.
TEST_F(HomeScreenTest, ALostMatchIsToldOnceOnHome) {
  store.setString(OfflineMatchStore::kStorageKey, "{\"schemaVersion\":1,\"players\":");
  drafts.load();
  auto h = home();
  EXPECT_EQ(h->storageNotice(), nullptr);  // not on screen yet
  h->show();
  ASSERT_NE(h->storageNotice(), nullptr);
  EXPECT_EQ(h->storageNotice()->text(), HomeScreen::kUnreadableMatchText);
  EXPECT_EQ(drafts.trouble(), OfflineMatchStore::DraftTrouble::none);  // told once

  h->hide();  // a table covers home
  store.failWrites = true;
  drafts.save(draftSavedAt(1000));
  spinUntil([] { return false; }, 20);
  EXPECT_EQ(h->storageNotice(), nullptr);
  h->show();
  ASSERT_NE(h->storageNotice(), nullptr);
  EXPECT_EQ(h->storageNotice()->text(), HomeScreen::kMatchNotSavedText);
}

// A damaged settings file that was set aside or reset is told once, on home,
// in plain words with the place where the old file was kept; a note made
// while home shows comes up at once.
TEST_F(HomeScreenTest, AResetFileIsToldOnceWithWhereTheOldOneIsKept) {
  const auto shown = [](const HomeScreen& h) { return h.storageNotice()->text().remove(QChar(0x200B)); };
  keptFiles.note("/data/Zolv/preferences.ini.damaged");
  auto h = home();
  EXPECT_EQ(h->storageNotice(), nullptr);
  h->show();
  ASSERT_NE(h->storageNotice(), nullptr);
  EXPECT_EQ(shown(*h), "Some saved settings were damaged and have been reset. The old file was kept at "
                       "/data/Zolv/preferences.ini.damaged.");
  EXPECT_TRUE(keptFiles.take().isEmpty());  // told once
  h->hide();
  h->show();
  EXPECT_EQ(h->storageNotice(), nullptr);

  keptFiles.note("/data/Zolv/preferences.ini.too-large");
  spinUntil([&] { return h->storageNotice() != nullptr; });
  ASSERT_NE(h->storageNotice(), nullptr);
  EXPECT_TRUE(shown(*h).endsWith("kept at /data/Zolv/preferences.ini.too-large."));
  // On a narrow window the path wraps and the notice grows to hold it.
  h->resize(360, 640);
  QCoreApplication::processEvents();
  EXPECT_GE(h->storageNotice()->height(), h->storageNotice()->heightForWidth(360));
}

TEST_F(HomeScreenTest, TheCardShowsTheAgeOfTheNewerItem) {
  SavedMatch older;
  older.savedAt = 100;
  SavedMatch newer;
  newer.savedAt = 900;
  EXPECT_EQ(HomeScreen::latestSavedAt(draftSavedAt(500), {older}), 500);
  EXPECT_EQ(HomeScreen::latestSavedAt(draftSavedAt(500), {older, newer}), 900);
  EXPECT_EQ(HomeScreen::latestSavedAt(std::nullopt, {}), std::nullopt);
  // The home's own clock (a loaded machine may pass a while between reading
  // the time here and the home reading it).
  const std::int64_t now = wallMs;
  drafts.save(draftSavedAt(now - 3 * 60 * 1000));
  auto h = home();
  ASSERT_NE(h->continueCard(), nullptr);
  EXPECT_EQ(h->continueCard()->ageText().toStdString(), formatSavedAtRelative(now - 3 * 60 * 1000, now));
}

TEST_F(HomeScreenTest, TheCardsAgeIsReadAgainEachMinuteWhileShownAndOnReturning) {
  wallMs = 1'000'000'000;
  drafts.save(draftSavedAt(wallMs));
  auto h = home();
  h->show();
  ASSERT_NE(h->continueCard(), nullptr);
  EXPECT_EQ(h->continueCard()->ageText(), "just now");
  // The next read is due when the age turns one minute, never later.
  ASSERT_TRUE(h->ageRefreshDueInMs().has_value());
  EXPECT_LE(*h->ageRefreshDueInMs(), 60'000);
  EXPECT_GT(*h->ageRefreshDueInMs(), 50'000);

  // Away (another tab) and back 59.95 s after the save: read anew, due in 50 ms.
  h->hide();
  EXPECT_FALSE(h->ageRefreshDueInMs().has_value());  // nothing is read while hidden
  wallMs += 59'950;
  h->show();
  EXPECT_EQ(h->continueCard()->ageText(), "just now");
  ASSERT_TRUE(h->ageRefreshDueInMs().has_value());
  EXPECT_LE(*h->ageRefreshDueInMs(), 50);
  wallMs += 50;  // one minute old when that read comes
  spinUntil([&] { return h->continueCard()->ageText() == "1 min ago"; });
  EXPECT_EQ(h->continueCard()->ageText(), "1 min ago");
  ASSERT_TRUE(h->ageRefreshDueInMs().has_value());
  EXPECT_GT(*h->ageRefreshDueInMs(), 50'000);  // then again at two minutes

  // Eight and a half minutes on another tab: returning shows the age at once.
  h->hide();
  wallMs += 8 * 60'000 + 30'000;
  h->show();
  EXPECT_EQ(h->continueCard()->ageText(), "9 min ago");
  // Hours and days step less often, but the age is still read each minute.
  wallMs += 3 * 60 * 60'000;
  h->hide();
  h->show();
  EXPECT_EQ(h->continueCard()->ageText(), "3 hr ago");
  ASSERT_TRUE(h->ageRefreshDueInMs().has_value());
  EXPECT_LE(*h->ageRefreshDueInMs(), 60'000);
}

}  // namespace
}  // namespace zolv::home_shell_test
