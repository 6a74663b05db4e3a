#pragma once

// The page of the Play tab: the brand logo and, below it, the first-run
// "Start" button or the main menu (play online, the two offline games, the
// tutorial), a card near the bottom that continues an unfinished match, and
// a hidden demonstration of the deck cut behind five quick taps on the
// wordmark. The screen opens nothing itself: it calls the root's callbacks.

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <variant>

#include "multiplayer/saved_match.h"
#include "offline/offline_match_store.h"
#include "widgets/table/cut_deck.h"

class QLabel;
class QPushButton;

namespace zolv {

class ActiveSessionCard;
class AnimationController;
class FrameClock;
class KeptFileNotices;
class PhysicalButton;
class SplashHandoff;
class TopToastBanner;
class TableBackgroundPreference;
class ZolvBrandLogo;

// What the recent-matches page was left with: a table, the draft, or nothing.
using RecentMatchChoice = std::variant<std::monostate, SavedMatch, OfflineMatchDraft>;
// Opens the recent-matches page over the app and reports its choice when it
// has closed.
using OpenRecentMatches = std::function<void(LastOnlineMatch& tables, std::optional<OfflineMatchDraft> draft,
                                             std::function<void(RecentMatchChoice)> onClosed)>;

struct HomeScreenInputs {
  TableBackgroundPreference* tableBackground = nullptr;
  LastOnlineMatch* lastOnlineMatch = nullptr;
  OfflineMatchStore* offlineMatch = nullptr;
  // Where the old copies of damaged stored files were kept, told once.
  KeptFileNotices* keptFiles = nullptr;
  std::function<void()> onPlay2v2;
  std::function<void()> onPlay3v3;
  std::function<void()> onPlayOnline;
  std::function<void(const SavedMatch&)> onResumeOnline;
  std::function<void(const OfflineMatchDraft&)> onResumeOffline;
  std::function<void()> onOpenTutorial;
  std::function<void()> onStartOnboarding;
  OpenRecentMatches openRecentMatches;
  // unknown (none), true (the lesson is still to be done) or false.
  std::optional<bool> needsOnboarding;
  // Milliseconds of a monotonic clock (the wordmark's taps); real time when none.
  std::function<std::int64_t()> nowMs;
  // Milliseconds since the epoch (the continue card's age); the system clock when none.
  std::function<std::int64_t()> wallClockMs;
  FrameClock* clock = nullptr;
};

class HomeScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kEntranceMs = 720;
  static constexpr double kMaxColumnWidth = 320;
  static constexpr double kMargin = 24;
  static constexpr double kLogoWidth = 200;
  static constexpr double kLogoMargin = 16;
  static constexpr double kGap = 32;
  static constexpr double kPrimaryHeight = 58;
  static constexpr double kQuickPlayHeight = 58;
  static constexpr std::int64_t kTitleTapWindowMs = 2200;
  static constexpr int kRejoinBusyMs = 1500;
  static constexpr int kResumeBusyMs = 800;
  static constexpr double kScrimOpacity = 0.88;
  static inline const QString kCutDemoPrompt = QStringLiteral("For the love of the cut");
  // The notice of a lost offline match, shown once on home for this long.
  static constexpr int kStorageNoticeMs = 5000;
  static inline const QString kUnreadableMatchText =
      QStringLiteral("Your saved match couldn't be opened, so it can't be continued.");
  static inline const QString kMatchNotSavedText = QStringLiteral("Your last match couldn't be saved.");
  // The notice of damaged stored files that were set aside or reset.
  static QString keptFilesText(const QStringList& keptAt);

  explicit HomeScreen(HomeScreenInputs inputs, QWidget* parent = nullptr);
  ~HomeScreen() override;

  void setNeedsOnboarding(std::optional<bool> needsOnboarding);
  std::optional<bool> needsOnboarding() const { return inputs_.needsOnboarding; }

  // The wordmark's tap, the continue card's tap and the demo's close.
  void onTitleTap();
  void onContinueTap();
  void closeCutDemo();

  bool continueBusy() const { return continueBusy_; }
  // What is left of the busy period after a launch (0 when none runs).
  int busyRemainingMs() const { return busyTimer_.isActive() ? busyTimer_.remainingTime() : 0; }
  bool cutDemoShown() const { return !cutDemo_.isNull(); }
  bool entranceArmed() const { return entranceArmed_; }
  double entranceValue() const;
  // The staggered parts of the entrance (0..1).
  double logoEnter() const;
  double continueEnter() const;
  double playEnter() const;

  ZolvBrandLogo* logo() const { return logo_; }
  PhysicalButton* playOnlineButton() const { return playOnline_; }
  PhysicalButton* startButton() const { return start_; }
  PhysicalButton* play2v2Button() const { return play2v2_; }
  PhysicalButton* play3v3Button() const { return play3v3_; }
  QPushButton* howToPlayButton() const { return howToPlay_; }
  // The continue card while something can be resumed (after the first run).
  ActiveSessionCard* continueCard() const { return continueCard_; }
  // While the card is shown: when its age text is read again next (none otherwise).
  std::optional<int> ageRefreshDueInMs() const;
  QWidget* cutDemoScrim() const { return scrim_; }
  // The notice of a lost offline match while it shows, else null.
  TopToastBanner* storageNotice() const;
  CutDeckOverlay* cutDemo() const { return cutDemo_; }

  // The newest of the draft's and the newest saved table's times, if any.
  static std::optional<std::int64_t> latestSavedAt(const std::optional<OfflineMatchDraft>& draft,
                                                   const std::vector<SavedMatch>& tables);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenu();
  void rebuildLogo();
  void refreshContinueCard();
  void scheduleAgeRefresh();
  std::int64_t wallClock() const;
  QWidget* demoHost();
  void layoutCutDemo();
  void tellStorageTrouble();
  void layoutPage();
  void applyEntrance();
  void armEntrance();
  void watchScope();
  void launchRejoin(const SavedMatch& table);
  void launchOfflineResume(const OfflineMatchDraft& draft);
  void endBusyLater(int ms);
  std::int64_t now() const;

  HomeScreenInputs inputs_;
  AnimationController* entrance_;
  bool entranceArmed_ = false;
  bool firstShow_ = true;
  std::deque<std::int64_t> titleTaps_;
  bool continueBusy_ = false;
  QTimer busyTimer_;
  // Reads the card's age again when its text would change (only while shown).
  QTimer ageTimer_;
  std::optional<std::int64_t> cardSavedAt_;

  QPointer<SplashHandoff> handoff_;
  QMetaObject::Connection scopeConnection_;
  QWidget* page_ = nullptr;  // the scaffold's body
  QWidget* logoHolder_ = nullptr;
  ZolvBrandLogo* logo_ = nullptr;
  double logoWordmarkOpacity_ = -1;
  double logoSpadeOpacity_ = -1;
  std::vector<QWidget*> menuWidgets_;
  PhysicalButton* playOnline_ = nullptr;
  PhysicalButton* start_ = nullptr;
  PhysicalButton* play3v3_ = nullptr;
  PhysicalButton* play2v2_ = nullptr;
  QLabel* offlineCaption_ = nullptr;
  QPushButton* howToPlay_ = nullptr;
  ActiveSessionCard* continueCard_ = nullptr;
  TopToastBanner* storageNotice_ = nullptr;
  QTimer storageNoticeTimer_;
  // The demo's layers lie over the whole tab shell (its bar included) when
  // there is one, so they are not necessarily this screen's children.
  QPointer<QWidget> scrim_;
  QPointer<CutDeckOverlay> cutDemo_;
  QPointer<QWidget> demoHost_;
};

}  // namespace zolv
