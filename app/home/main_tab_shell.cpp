/*
 * Builds the home hub: a backdrop, the Play page made from the app objects and callbacks, and
 * Friends and Settings pages from optional factories, with a tab bar laid over them. Every state
 * change goes through refresh. selectTab and setNeedsOnboarding each return early when nothing
 * changes; otherwise they store the new value and call refresh. refresh recomputes the insets, the
 * watermark, which single page is visible and whether the bar shows, then lays out. layoutChildren
 * stretches the backdrop and every page over the whole shell and places the bar; resizeEvent
 * reruns it.
 */
#include "home/main_tab_shell.h"

#include <QResizeEvent>

#include "platform/haptic_feedback.h"
#include "widgets/chrome/main_tab_bar.h"
#include "widgets/chrome/menu_backdrop.h"

namespace zolv {

namespace {

// Used when a factory is empty; it is translucent so the backdrop stays visible behind it.
QWidget* emptyPage() {
  auto* page = new QWidget;
  page->setAttribute(Qt::WA_TranslucentBackground);
  return page;
}

}  // namespace

MainTabShell::MainTabShell(AppObjects objects, std::optional<bool> needsOnboarding, MainTabShellCallbacks callbacks,
                           MainTabPages pages, QWidget* parent, FrameClock* clock)
    : MainTabShellScope(parent), objects_(objects), needsOnboarding_(needsOnboarding) {
  setObjectName(QStringLiteral("main-tab-shell"));
  setAutoFillBackground(true);
  QPalette ground = palette();
  ground.setColor(QPalette::Window, QColor::fromRgba(0xFF0B0D10));
  setPalette(ground);
  backdrop_ = new MenuBackdrop(false, this, clock);

  HomeScreenInputs home;
  home.tableBackground = objects_.tableBackground;
  home.lastOnlineMatch = objects_.lastOnlineMatch;
  home.offlineMatch = objects_.offlineMatch;
  home.keptFiles = objects_.keptFiles;
  home.onPlay2v2 = callbacks.onPlay2v2;
  home.onPlay3v3 = callbacks.onPlay3v3;
  home.onPlayOnline = callbacks.onPlayOnline;
  home.onResumeOnline = callbacks.onResumeOnline;
  home.onResumeOffline = callbacks.onResumeOffline;
  home.onOpenTutorial = callbacks.onOpenTutorial;
  home.onStartOnboarding = callbacks.onStartOnboarding;
  home.openRecentMatches = callbacks.openRecentMatches;
  home.needsOnboarding = needsOnboarding_;
  home.clock = clock;
  home_ = new HomeScreen(std::move(home), this);
  // Whatever a factory returns is reparented below, so the shell owns it and deletes it along with
  // itself.
  friends_ = pages.friends ? pages.friends(objects_, callbacks) : emptyPage();
  settings_ = pages.settings ? pages.settings(objects_, callbacks) : emptyPage();
  friends_->setParent(this);
  settings_->setParent(this);
  friends_->setObjectName(QStringLiteral("main-page-friends"));
  settings_->setObjectName(QStringLiteral("main-page-settings"));

  // The bar is built last because refresh reads tabBar_, which is unset until this line; it starts
  // on selected_, which is Play by default.
  tabBar_ = new ChromeTabBar(selected_, [this](MainTab tab) { selectTab(tab); }, this, clock);
  refresh();
}

QWidget* MainTabShell::page(MainTab tab) const {
  switch (tab) {
    case MainTab::play: return home_;
    case MainTab::friends: return friends_;
    case MainTab::settings: return settings_;
  }
  // Reached only for a value outside the three tabs; it falls back to Play.
  return home_;
}

// With needsOnboarding_ false and Friends selected, the watermark shows; with nullopt, firstRun is
// true and it is hidden.
bool MainTabShell::watermarkShown() const { return !firstRun() && selected_ != MainTab::play; }

void MainTabShell::selectTab(MainTab tab) {
  // Re-selecting the current tab returns here, so no haptic click plays.
  if (tab == selected_) return;
  haptics().selectionClick();
  selected_ = tab;
  tabBar_->setSelected(tab);
  refresh();
}

void MainTabShell::setNeedsOnboarding(std::optional<bool> needsOnboarding) {
  // nullopt and false compare unequal, so learning that an unknown state is false still refreshes.
  if (needsOnboarding == needsOnboarding_) return;
  needsOnboarding_ = needsOnboarding;
  home_->setNeedsOnboarding(needsOnboarding);
  refresh();
}

void MainTabShell::refresh() {
  const bool first = firstRun();
  // With kBase = 16, the first run gives (16, 16) and later runs give (88, 64).
  setInsets(first ? kBase : kBase + 72, first ? kBase : kBase + 48);
  backdrop_->setWatermark(watermarkShown());
  const MainTab shown = shownTab();
  for (MainTab tab : kMainTabs) page(tab)->setVisible(tab == shown);
  tabBar_->setVisible(!first);
  // The pages fill the same rect as the bar, so the bar is raised to stay on top.
  tabBar_->raise();
  layoutChildren();
}

void MainTabShell::layoutChildren() {
  backdrop_->setGeometry(rect());
  for (MainTab tab : kMainTabs) page(tab)->setGeometry(rect());
  const QSize bar = tabBar_->sizeHint();
  // Example: a 400x800 shell and a 300x56 bar give x = 50 and y = 800 - 16 - 56 = 728.
  tabBar_->setGeometry((width() - bar.width()) / 2, height() - static_cast<int>(kBase) - bar.height(), bar.width(),
                       bar.height());
}

void MainTabShell::resizeEvent(QResizeEvent* event) {
  MainTabShellScope::resizeEvent(event);
  layoutChildren();
}

}  // namespace zolv
