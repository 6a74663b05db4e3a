#pragma once

// The first page of the root stack: the home hub with three tabs, Play (the
// home screen), Friends and Settings, under a floating frosted tab bar near
// the bottom of the window. During the first run (the lesson not completed,
// or not known yet) the bar is hidden and Play is shown. The shell is the tab
// scope of its pages: the room the bar takes at the bottom.

#include <functional>
#include <optional>

#include "home/app_objects.h"
#include "home/home_screen.h"
#include "widgets/chrome/main_tab_bar.h"
#include "widgets/chrome/main_tab_shell_scope.h"

namespace zolv {

class ChromeTabBar;
class MenuBackdrop;

struct MainTabShellCallbacks {
  std::function<void()> onStartOnboarding;
  std::function<void()> onOpenTutorial;
  std::function<void()> onPlayOnline;
  std::function<void(const SavedMatch&)> onResumeOnline;
  std::function<void()> onPlay2v2;
  std::function<void()> onPlay3v3;
  std::function<void(const OfflineMatchDraft&)> onResumeOffline;
  std::function<void()> onOpenTutorialFromSettings;
  OpenRecentMatches openRecentMatches;
};

// Builds the Friends or the Settings page of the shell.
using TabPageFactory = std::function<QWidget*(const AppObjects& objects, const MainTabShellCallbacks& callbacks)>;

struct MainTabPages {
  TabPageFactory friends;
  TabPageFactory settings;
};

class MainTabShell : public MainTabShellScope {
  Q_OBJECT

 public:
  static constexpr double kBottomSafeArea = 0;  // the desktop has no bottom inset
  static constexpr double kBase = kBottomSafeArea + 16;

  MainTabShell(AppObjects objects, std::optional<bool> needsOnboarding, MainTabShellCallbacks callbacks,
               MainTabPages pages, QWidget* parent = nullptr, FrameClock* clock = nullptr);

  MainTab selectedTab() const { return selected_; }
  // The page on screen: Play during the first run, else the selected tab's.
  MainTab shownTab() const { return firstRun() ? MainTab::play : selected_; }
  bool firstRun() const { return needsOnboarding_ != false; }
  std::optional<bool> needsOnboarding() const { return needsOnboarding_; }
  void setNeedsOnboarding(std::optional<bool> needsOnboarding);

  // A different tab plays the selection click and is selected; the selected
  // one again does nothing.
  void selectTab(MainTab tab);

  HomeScreen* home() const { return home_; }
  QWidget* page(MainTab tab) const;
  // None during the first run.
  ChromeTabBar* tabBar() const { return firstRun() ? nullptr : tabBar_; }
  MenuBackdrop* backdrop() const { return backdrop_; }
  bool watermarkShown() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void layoutChildren();

  AppObjects objects_;
  std::optional<bool> needsOnboarding_;
  MainTab selected_ = MainTab::play;
  MenuBackdrop* backdrop_;
  HomeScreen* home_;
  QWidget* friends_;
  QWidget* settings_;
  ChromeTabBar* tabBar_;
};

}  // namespace zolv
