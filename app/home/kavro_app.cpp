/*
 * Builds the root view of the app and carries out its top-level navigation. The constructor
 * provides the account and sound scopes to every descendant, puts a page stack inside the splash
 * hand-off, pushes the main tab shell as the first page and wires the shell's callbacks to the
 * push methods below. Each page pushed here gets an exit or close callback that removes exactly
 * that page again through removePage. Two stack signals keep tables consistent: a page pushed over
 * a player host tears that host down, and once a page has been removed, a torn-down host left on
 * top is removed or its lesson is quit. The lesson flag is read asynchronously and passed to the
 * shell, and the window's exit handler hands the open offline match to storeOpenMatchForExit.
 */
#include "home/kavro_app.h"

#include <QDebug>
#include <QKeySequence>
#include <QShortcut>
#include <QPalette>
#include <QResizeEvent>
#include <QTimer>

#include "app_window_lifecycle.h"
#include "auth/auth_scope.h"
#include "auth/supabase_bootstrap.h"
#include "friends/friends_screen.h"
#include "kavro/kavro_player_host.h"
#include "multiplayer/multiplayer_entry.h"
#include "multiplayer/recent_matches_screen.h"
#include "online_account.h"
#include "platform/analytics.h"
#include "platform/app_lifecycle.h"
#include "profile/profile_controller.h"
#include "settings/avatar_picker_dialog.h"
#include "settings/settings_screen.h"
#include "session/avatar_catalog.h"
#include "tutorial/persistence.h"
#include "home/tutorial_screen.h"
#include "widgets/chrome/page_stack.h"
#include "widgets/paint/preferences.h"
#include "widgets/chrome/splash_handoff.h"
#include "widgets/table/table_background.h"
#include "yorn/yorn_player_host.h"

namespace zolv {

namespace {

// Marks the pages that `pushOnlineEntry` made.
constexpr const char* kOnlineEntryPageProperty = "zolvOnlineEntryPage";

// The toolkit's dark scheme grown from the cream seed: dark grounds, cream text.
QPalette darkPalette() {
  // Window and AlternateBase share the ground colour, and Base, Button and ToolTipBase share the
  // surface colour, so the seed colour shows only as the selection highlight, with ground-coloured
  // text on it.
  QPalette p;
  const QColor ground = QColor::fromRgba(0xFF0B0D10);
  const QColor surface = QColor::fromRgba(0xFF15181D);
  const QColor text = QColor::fromRgba(0xFFF2F0EB);
  const QColor seed = QColor::fromRgba(KavroApp::kSeedColor);
  p.setColor(QPalette::Window, ground);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, surface);
  p.setColor(QPalette::AlternateBase, ground);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, surface);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::Highlight, seed);
  p.setColor(QPalette::HighlightedText, ground);
  p.setColor(QPalette::ToolTipBase, surface);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, QColor::fromRgba(0xFF8A8F99));
  return p;
}

}  // namespace

// Tries the page itself first, then searches its children (recursively, by Qt's default), so a
// lesson page that embeds a host resolves to that host; a null page yields null instead of being
// dereferenced.
PlayerHost* playerHostIn(QWidget* page) {
  if (page == nullptr) return nullptr;
  if (auto* host = qobject_cast<PlayerHost*>(page)) return host;
  return page->findChild<PlayerHost*>();
}

// options_ is a working copy that the constructor fills in: the default online account and
// lifecycle are written into it.
KavroApp::KavroApp(AppObjects objects, KavroAppPages pages, KavroAppOptions options, QWidget* parent)
    : QWidget(parent), objects_(objects), pages_(std::move(pages)), options_(options) {
  configureAppWindow(*this);
  // From the outside in: the account, then the sound preference, above every page.
  if (objects_.auth != nullptr) AuthScope::provide(this, objects_.auth);
  if (objects_.sound != nullptr) SoundScope::provide(this, objects_.sound);
  // An account is built here only when the caller gave none and both auth and profile exist;
  // ownAccount_ keeps it alive while options_ points at it, so the online entry reads the account
  // the same way in either case.
  if (options_.onlineAccount == nullptr && objects_.auth != nullptr && objects_.profile != nullptr) {
    ownAccount_ = std::make_unique<ShellOnlineAccount>(*objects_.auth, *objects_.profile,
                                                       [] { return readyBackend(); }, options_.clock);
    options_.onlineAccount = ownAccount_.get();
  }

  // The stack is created without a parent and handed to SplashHandoff; resizeEvent keeps the
  // hand-off covering this whole widget.
  stack_ = new PageStack;
  stack_->setObjectName(QStringLiteral("root-stack"));
  handoff_ = new SplashHandoff(stack_, this, options_.clock);
  sentryNavigatorKey().attach(stack_);
  matchRouteObserver().observe(stack_);
  // Each push reports the page below it, which onPagePushed tears down if it holds a table.
  connect(stack_, &PageStack::pushed, this, [this](QWidget* page, QWidget* below) { onPagePushed(page, below); });
  connect(stack_, &PageStack::removed, this, [this](QWidget*) {
    // Checked once the stack has settled (the leaving page may still be in it).
    QTimer::singleShot(0, this, [this] { onPageRemoved(); });
  });

  // The shell only receives these callbacks, and each one routes to a navigation of this class;
  // openTutorial is told where the lesson was started from (home or settings) for the
  // tutorial_started event.
  MainTabShellCallbacks callbacks;
  callbacks.onStartOnboarding = [this] { startOnboarding(); };
  callbacks.onOpenTutorial = [this] { openTutorial(QStringLiteral("home")); };
  callbacks.onPlayOnline = [this] { pushOnlineEntry({}); };
  // A resumed table becomes a request with no invite code, so it is always pushed and never
  // replaces another entry.
  callbacks.onResumeOnline = [this](const SavedMatch& table) { pushOnlineEntry({table, std::nullopt}); };
  // The 2v2 button maps to the kavro game and the 3v3 button to yorn.
  callbacks.onPlay2v2 = [this] { pushNewOfflineMatch(GameType::kavro); };
  callbacks.onPlay3v3 = [this] { pushNewOfflineMatch(GameType::yorn); };
  callbacks.onResumeOffline = [this](const OfflineMatchDraft& draft) { pushResumedOfflineMatch(draft); };
  callbacks.onOpenTutorialFromSettings = [this] { openTutorial(QStringLiteral("settings")); };
  callbacks.openRecentMatches = [this](LastOnlineMatch& tables, std::optional<OfflineMatchDraft> draft,
                                       std::function<void(RecentMatchChoice)> onClosed) {
    openRecentMatches(tables, std::move(draft), std::move(onClosed));
  };
  // tabs is a copy, so filling in the Friends and Settings defaults leaves pages_.tabs as it was
  // given, and a factory supplied by the caller always wins.
  MainTabPages tabs = pages_.tabs;
  if (!tabs.friends) {
    // The default factory requires o.auth and o.profile to be set.
    tabs.friends = [](const AppObjects& o, const MainTabShellCallbacks&) -> QWidget* {
      return new FriendsScreen(*o.auth, *o.profile);
    };
  }
  if (!tabs.settings) {
    // Passes on the shell's own onOpenTutorialFromSettings, so a lesson opened from Settings is
    // tracked with the source settings.
    tabs.settings = [this](const AppObjects& o, const MainTabShellCallbacks& callbacks) -> QWidget* {
      SettingsServices services;
      services.deleteAccount = options_.deleteAccount;
      return new SettingsScreen(*o.difficulty, *o.tableBackground, *o.userAvatar, *o.sound, *o.voiceChat, *o.profile,
                                callbacks.onOpenTutorialFromSettings, defaultSettingsPages(), services);
    };
  }
  // The shell receives needsOnboarding_ as it stands now (unset); loadOnboarding at the end of the
  // constructor updates it later through setNeedsOnboarding.
  shell_ = new MainTabShell(objects_, needsOnboarding_, std::move(callbacks), std::move(tabs), nullptr, options_.clock);
  stack_->push(shell_);

  // As a window shortcut, F11 fires whichever child inside this window has the focus.
  auto* fullScreen = new QShortcut(QKeySequence(Qt::Key_F11), this);
  fullScreen->setContext(Qt::WindowShortcut);
  connect(fullScreen, &QShortcut::activated, this, [this] { toggleFullScreen(); });

  // The default is stored in options_, so the destructor removes the handler from the same
  // lifecycle it was added to.
  if (options_.lifecycle == nullptr) options_.lifecycle = &appLifecycle();
  exitToken_ = options_.lifecycle->addExitHandler([this] { return onExitRequested(); });
  loadOnboarding();
}

// Removing the handler keeps the lifecycle from calling onExitRequested on a destroyed app.
KavroApp::~KavroApp() { options_.lifecycle->removeExitHandler(exitToken_); }

// --- first run and lesson --------------------------------------------------------------

void KavroApp::loadOnboarding() { refreshOnboarding(); }

void KavroApp::refreshOnboarding() {
  // Reads the injected store when one was given, otherwise the default store that
  // getTutorialCompleted uses.
  QFuture<bool> completed = options_.store != nullptr ? getTutorialCompleted(*options_.store) : getTutorialCompleted();
  // The QPointer guards both continuations, which can run after the read finishes, however much
  // later that is.
  QPointer<KavroApp> self(this);
  completed
      .then(this,
            [self](bool done) {
              // A lesson ended in this run counts as done even when the stored flag says
              // otherwise: done=false with lessonDoneThisRun_=true gives false, so Start is not
              // shown again.
              if (self) self->setNeedsOnboarding(!done && !self->lessonDoneThisRun_);
            })
      .onFailed(this, [self](const std::exception& error) {
        // An unreadable flag is no reason to hide the menu for good: the
        // player starts as on a first run and can skip the lesson.
        qWarning() << "KavroApp: reading the lesson flag failed:" << error.what();
        // With the flag unreadable, the result is true unless the lesson already ended in this
        // run.
        if (self) self->setNeedsOnboarding(!self->lessonDoneThisRun_);
      });
}

// The value is kept here as well as passed on, so needsOnboarding() answers even without a shell.
void KavroApp::setNeedsOnboarding(std::optional<bool> value) {
  needsOnboarding_ = value;
  if (shell_ != nullptr) shell_->setNeedsOnboarding(value);
}

void KavroApp::openTutorial(const QString& source) {
  // The start is tracked even when the check below then pushes no page.
  track(QStringLiteral("tutorial_started"), {{QStringLiteral("source"), source}});
  // TutorialScreen takes both preferences by reference, so without either one no page is pushed.
  if (objects_.tableBackground == nullptr || objects_.userAvatar == nullptr) return;
  // The shared QPointer lets the exit callback, which is built before the screen exists, reach the
  // screen once it is assigned below, and it reads as null if the screen has been deleted.
  auto page = std::make_shared<QPointer<TutorialScreen>>();
  auto* screen = new TutorialScreen(
      *objects_.tableBackground, *objects_.userAvatar,
      [this, page] {
        // completed() is read before the page is removed, so a finished lesson sets
        // lessonDoneThisRun_ and the refreshOnboarding that follows cannot bring Start back, even
        // if the flag was never stored.
        if (*page && (*page)->completed()) lessonDoneThisRun_ = true;
        removePage(*page);
        refreshOnboarding();
      },
      nullptr, options_.scheduler, options_.store);
  *page = screen;
  screen->setObjectName(QStringLiteral("tutorial"));
  // The page is removed by the lesson's exit callback, not by this back handler.
  stack_->push(screen, [page] {
    // The back action quits the lesson's table, which ends the lesson.
    if (*page && (*page)->host() != nullptr) (*page)->host()->quit();
    return false;
  });
}

void KavroApp::startOnboarding() {
  QPointer<KavroApp> self(this);
  auto lesson = [self] {
    if (self) self->openTutorial(QStringLiteral("welcome"));
  };
  // Without an avatar preference, or with an avatar already chosen, the lesson opens at once;
  // otherwise the picker runs first and the lesson follows when the picker's future finishes.
  if (objects_.userAvatar == nullptr || objects_.userAvatar->hasChosenAvatar()) {
    lesson();
    return;
  }
  // A picker supplied through KavroAppPages replaces the dialog; either way it is anchored on the
  // shell.
  auto picker = pages_.avatarPicker ? pages_.avatarPicker : showAvatarPickerDialog;
  picker(shell_, *objects_.userAvatar).then(this, lesson);
}

// --- pages ---------------------------------------------------------------------------

void KavroApp::removePage(QWidget* page) {
  // Null pages are ignored, for example a QPointer whose page has already been deleted.
  if (page != nullptr && stack_ != nullptr) stack_->remove(page);
}

void KavroApp::pushOnlineEntry(OnlineEntryRequest request) {
  // Filled in once the entry exists, so leave removes exactly this entry.
  auto page = std::make_shared<QPointer<QWidget>>();
  auto leave = [this, page] { removePage(*page); };
  QWidget* entry = nullptr;
  // A factory from the caller receives the request and leave; otherwise MultiplayerEntry is given
  // the app's account, preferences, recent tables and clocks.
  if (pages_.onlineEntry) {
    entry = pages_.onlineEntry(objects_, request, leave);
  } else {
    OnlineEntryInputs inputs;
    inputs.account = options_.onlineAccount;
    inputs.tableBackground = objects_.tableBackground;
    inputs.avatar = objects_.userAvatar;
    inputs.voicePreference = objects_.voiceChat;
    inputs.recentTables = objects_.lastOnlineMatch;
    inputs.onExit = leave;
    inputs.savedMatch = request.resume;
    inputs.inviteCode = request.inviteCode;
    inputs.scheduler = options_.scheduler;
    inputs.clock = options_.clock;
    entry = new MultiplayerEntry(std::move(inputs));
  }
  *page = entry;
  // The mark is set whichever factory built the page, so a later join link recognises any entry on
  // top.
  entry->setProperty(kOnlineEntryPageProperty, true);
  QWidget* top = stack_->top();
  // Only a request with an invite code replaces, and only a marked top page: two links in a row
  // leave a single entry, while Play online over an entry pushes a second one.
  if (request.inviteCode && top != nullptr && top->property(kOnlineEntryPageProperty).toBool()) {
    // A join link over an online entry takes its place: links that keep
    // coming would otherwise pile up entries, each a whole page kept alive
    // under the next, and the back action would need one press per link.
    stack_->replace(entry, top);
    return;
  }
  stack_->push(entry);
}

void KavroApp::openJoinLink(const QString& inviteCode) {
  // Being static, the method finds the app through the stack registered with sentryNavigatorKey.
  PageStack* root = sentryNavigatorKey().currentState();
  if (root == nullptr) {
    qInfo() << "KavroApp: a join link came before the app's pages; dropped";
    return;
  }
  // The root view holds the stack; the code goes on top of whatever shows.
  KavroApp* app = nullptr;
  // Walks up from the stack through its parents and stops at the first KavroApp or at the top.
  for (QWidget* at = root; at != nullptr && app == nullptr; at = at->parentWidget()) app = qobject_cast<KavroApp*>(at);
  if (app == nullptr) return;
  app->pushOnlineEntry({std::nullopt, inviteCode});
}

PlayerHostInputs KavroApp::hostInputs() const {
  PlayerHostInputs inputs;
  inputs.offlineStore = objects_.offlineMatch;
  // Defaults when a preference is missing: AI level 3, the black table and the avatar key male_1.
  inputs.aiLevel = objects_.difficulty != nullptr ? objects_.difficulty->level() : 3;
  inputs.tableBackground =
      objects_.tableBackground != nullptr ? objects_.tableBackground->style() : TableBackgroundStyle::black;
  const QString avatar = objects_.userAvatar != nullptr ? objects_.userAvatar->avatarKey() : QStringLiteral("male_1");
  // The same key gives both the catalog's asset path and the id.
  inputs.userAvatarAsset = QString::fromStdString(avatarCatalogAssetPath(avatar.toStdString()));
  inputs.userAvatarId = avatar.toStdString();
  if (objects_.profile != nullptr && objects_.profile->profile()) {
    inputs.userDisplayName = objects_.profile->profile()->displayName.toStdString();
  }
  inputs.scheduler = options_.scheduler;
  return inputs;
}

void KavroApp::pushHostPage(QWidget* page, PlayerHost* host) {
  QPointer<PlayerHost> guard(host);
  stack_->push(page, [guard] {
    // The back action asks the table to quit; the host's exit pops it.
    if (guard) guard->quit();
    return false;
  });
}

// Page and host are the same widget here, so pushHostPage receives it twice.
void KavroApp::pushOfflineHost(GameType game, PlayerHostInputs inputs) {
  auto page = std::make_shared<QPointer<QWidget>>();
  inputs.onExit = [this, page] { removePage(*page); };
  PlayerHost* host = nullptr;
  // Any game other than yorn gets a KavroPlayerHost.
  if (game == GameType::yorn) host = new YornPlayerHost(std::move(inputs));
  else host = new KavroPlayerHost(std::move(inputs));
  *page = host;
  pushHostPage(host, host);
}

void KavroApp::pushNewOfflineMatch(GameType game) { pushOfflineHost(game, hostInputs()); }

void KavroApp::pushResumedOfflineMatch(const OfflineMatchDraft& draft) {
  PlayerHostInputs inputs = hostInputs();
  inputs.offlineDraft = draft;
  // The draft's own level, not today's difficulty.
  inputs.aiLevel = draft.aiLevel;
  pushOfflineHost(draft.gameType, std::move(inputs));
}

void KavroApp::openRecentMatches(LastOnlineMatch& tables, std::optional<OfflineMatchDraft> draft,
                                 std::function<void(RecentMatchChoice)> onClosed) {
  auto page = std::make_shared<QPointer<QWidget>>();
  // The choice pops the page first, then goes to the home screen.
  auto closed = [this, page, onClosed = std::move(onClosed)](RecentMatchChoice choice) {
    // contains() is checked because the page may already be out of the stack, for example when the
    // report comes from its destroyed signal.
    if (*page && stack_ != nullptr && stack_->contains(*page)) removePage(*page);
    if (onClosed) onClosed(std::move(choice));
  };
  QWidget* screen = nullptr;
  if (pages_.recentMatches) {
    screen = pages_.recentMatches(tables, std::move(draft), closed);
  } else {
    // The choice goes once: a choice, the back action or the page going away.
    auto once = std::make_shared<std::function<void(RecentMatchChoice)>>(closed);
    auto report = [once](const RecentMatchChoice& choice) {
      if (!*once) return;
      auto callback = std::move(*once);
      *once = nullptr;
      callback(choice);
    };
    RecentMatchesInputs inputs;
    inputs.recentTables = &tables;
    inputs.offlineDraft = std::move(draft);
    inputs.onChooseTable = [report](const SavedMatch& table) { report(RecentMatchChoice(table)); };
    inputs.onChooseDraft = [report](const OfflineMatchDraft& chosen) { report(RecentMatchChoice(chosen)); };
    inputs.onBack = [report] { report(RecentMatchChoice()); };
    inputs.clock = options_.clock;
    screen = new RecentMatchesScreen(std::move(inputs));
    // A page destroyed without any choice reports an empty one; after a choice has been made, once
    // is empty and this does nothing.
    QObject::connect(screen, &QObject::destroyed, [report] { report(RecentMatchChoice()); });
  }
  *page = screen;
  stack_->push(screen);
}

// --- the stack around hosts ----------------------------------------------------------

void KavroApp::onPagePushed(QWidget*, QWidget* below) {
  // A full page over a table ends that table: the offline match is saved,
  // an online table's controller ended.
  if (PlayerHost* host = playerHostIn(below)) host->teardown(SeatOnDisposal::leave);
}

// Runs from the zero-delay timer connected in the constructor, so top() is the page that now
// shows.
void KavroApp::onPageRemoved() {
  // A table torn down under a page that has now closed would only show an
  // empty page: it goes too, and the player lands on what lies below it.
  QWidget* nowTop = stack_ != nullptr ? stack_->top() : nullptr;
  PlayerHost* host = playerHostIn(nowTop);
  // A live table on top stays; only a host that has been torn down is dealt with.
  if (host == nullptr || !host->isTornDown()) return;
  if (auto* lesson = qobject_cast<TutorialScreen*>(nowTop)) {
    // The lesson reports its end (not completed) and its own callback pops it.
    if (!lesson->hasLeft()) {
      // The page is left to that callback, so it is not removed here as well.
      lesson->quitLesson();
      return;
    }
  }
  // Host pages, and a lesson that has already left, are removed directly.
  removePage(nowTop);
}

// --- exit and keys -------------------------------------------------------------------

QFuture<void> KavroApp::onExitRequested() {
  // With no offline store there is nothing to save, and the lifecycle receives an already finished
  // future.
  if (objects_.offlineMatch == nullptr) return QtFuture::makeReadyFuture();
  return storeOpenMatchForExit(*options_.lifecycle, *objects_.offlineMatch);
}

void KavroApp::toggleFullScreen() {
  // window() is the top-level widget, which is this app itself when it has no parent.
  QWidget* w = window();
  // Back from full screen to the window as it was (maximised or not).
  w->setWindowState(w->windowState() ^ Qt::WindowFullScreen);
}

// The constructor applies this to the app itself: the minimum size is set first, then the default
// size.
void configureAppWindow(QWidget& window) {
  window.setWindowTitle(QStringLiteral("Zolv"));
  window.setPalette(darkPalette());
  window.setAutoFillBackground(true);
  window.setMinimumSize(KavroApp::kMinimumWidth, KavroApp::kMinimumHeight);
  window.resize(KavroApp::kDefaultWidth, KavroApp::kDefaultHeight);
}

void KavroApp::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The hand-off follows every resize so that it always covers the whole root view.
  handoff_->setGeometry(rect());
}

}  // namespace zolv
