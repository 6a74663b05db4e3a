#pragma once

// The root view: the app's window with the page stack (the main tab shell as
// its first page) under the splash hand-off, and every top-level navigation
// of the program: the first run (Start, avatar picker, lesson), the lesson,
// the online entry (also from a join link, on top of whatever shows, or in
// the place of an online entry that shows), new and
// resumed offline matches. Closing the window saves the open match through
// the app's lifecycle (at most 2 s) before the app quits.
//
// The pages it opens are the app's own (the online entry, the Friends and
// Settings tabs, the recent-matches page, the avatar picker); tests and tools
// may replace any of them through `KavroAppPages`.

#include <QFuture>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "home/app_objects.h"
#include "home/home_screen.h"
#include "home/main_tab_shell.h"
#include "player/player_host.h"

namespace zolv {

class AppLifecycle;
class BeatScheduler;
class FrameClock;
class KeyValueStore;
class OnlineAccount;
class PageStack;
class PlayerHost;
class SplashHandoff;
class TutorialScreen;
class UserAvatarPreference;

// What the online entry is opened for: a new table, a remembered table or an
// invite code from a link.
struct OnlineEntryRequest {
  std::optional<SavedMatch> resume;
  std::optional<QString> inviteCode;
};

struct KavroAppPages {
  std::function<QWidget*(const AppObjects&, const OnlineEntryRequest&, std::function<void()> onLeave)> onlineEntry;
  std::function<QWidget*(LastOnlineMatch& tables, std::optional<OfflineMatchDraft> draft,
                         std::function<void(RecentMatchChoice)> onClosed)>
      recentMatches;
  std::function<QFuture<void>(QWidget* anchor, UserAvatarPreference& avatar)> avatarPicker;
  MainTabPages tabs;
};

struct KavroAppOptions {
  FrameClock* clock = nullptr;            // the kit's animations (the shared clock when none)
  BeatScheduler* scheduler = nullptr;     // the tables' beats (real time when none)
  KeyValueStore* store = nullptr;         // the lesson's flag (the app's store when none)
  AppLifecycle* lifecycle = nullptr;      // where the exit handler goes (the app's when none)
  // The account as the online pages see it (one over the auth and profile
  // objects when none) and the account view's deletion.
  OnlineAccount* onlineAccount = nullptr;
  std::function<QFuture<void>()> deleteAccount;
};

class KavroApp : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 800;
  static constexpr int kMinimumWidth = 360;
  static constexpr int kMinimumHeight = 640;
  static constexpr QRgb kSeedColor = 0xFFF7F3EA;

  KavroApp(AppObjects objects, KavroAppPages pages = {}, KavroAppOptions options = {}, QWidget* parent = nullptr);
  ~KavroApp() override;

  const AppObjects& objects() const { return objects_; }
  PageStack* stack() const { return stack_; }
  MainTabShell* shell() const { return shell_; }
  SplashHandoff* handoff() const { return handoff_; }
  std::optional<bool> needsOnboarding() const { return needsOnboarding_; }

  // The navigations of the app.
  void openTutorial(const QString& source);
  void startOnboarding();
  void pushOnlineEntry(OnlineEntryRequest request);
  void pushNewOfflineMatch(GameType game);
  void pushResumedOfflineMatch(const OfflineMatchDraft& draft);
  // The deep-link listener's handler: the online entry with the code on top
  // of whatever page shows (dropped while there is no root stack). When an
  // online entry shows, the new one takes its place instead of covering it,
  // so the back action leads to the page under it.
  static void openJoinLink(const QString& inviteCode);

  // The exit handler: saves the open offline match (at most 2 s).
  QFuture<void> onExitRequested();
  // Re-reads the stored lesson flag (after each end of the lesson).
  void refreshOnboarding();
  // F11: full screen and back.
  void toggleFullScreen();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void loadOnboarding();
  void setNeedsOnboarding(std::optional<bool> value);
  PlayerHostInputs hostInputs() const;
  void pushHostPage(QWidget* page, PlayerHost* host);
  // The host of the game (a new match, or the draft in `inputs`) as a page.
  void pushOfflineHost(GameType game, PlayerHostInputs inputs);
  void removePage(QWidget* page);
  void onPagePushed(QWidget* page, QWidget* below);
  void onPageRemoved();
  void openRecentMatches(LastOnlineMatch& tables, std::optional<OfflineMatchDraft> draft,
                         std::function<void(RecentMatchChoice)> onClosed);

  AppObjects objects_;
  KavroAppPages pages_;
  KavroAppOptions options_;
  std::optional<bool> needsOnboarding_;
  // The lesson was finished or skipped in this run: its flag may not have
  // been stored (a folder that cannot be written), and the player is not
  // sent round to Start again for that.
  bool lessonDoneThisRun_ = false;
  int exitToken_ = 0;
  SplashHandoff* handoff_ = nullptr;
  PageStack* stack_ = nullptr;
  MainTabShell* shell_ = nullptr;
  std::unique_ptr<OnlineAccount> ownAccount_;
};

// The app's window: title "Zolv", the dark palette, 1280 x 800 at first and
// never smaller than 360 x 640.
void configureAppWindow(QWidget& window);

// The player host in a page: the page itself, or the host inside it (the
// lesson's page holds one); none for other pages.
PlayerHost* playerHostIn(QWidget* page);

}  // namespace zolv
