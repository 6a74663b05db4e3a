/*
 * Builds the real start-up for the app runner: AppStart::steps returns closures that capture this,
 * so the AppStart must outlive the run. Step 4 fills objects_ and onlineTables_, and the later
 * steps read objects_ without a check, so they rely on step 4 having run. afterFirstFrame gives
 * step 6 its future. It is finished at once, after a zero-time timer, or by a FirstFrameWatcher.
 * AppWideObjects::loadAll gathers the futures that step 11 awaits together.
 */
#include "home/app_start.h"

#include "platform/stored_files.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QWindow>

#include <iostream>

#include "analytics.h"
#include "app_window_lifecycle.h"
#include "config/env.h"
#include "platform/link_source.h"
#include "game_center/game_center_client.h"
#include "home/main_tab_shell.h"
#include "home/window_placement.h"
#include "home/window_probe.h"
#include "platform/app_lifecycle.h"
#include "platform/key_value_store.h"
#include "platform/ready_future.h"
#include "widgets/chrome/preference_loads.h"
#include "sentry_bootstrap.h"
#include "sentry_root_view.h"
#include "online_table_services.h"
#include "shell_services.h"

namespace zolv {

namespace {

// Waits for the window's first expose, then for one zero-time timer.
class FirstFrameWatcher final : public QObject {
 public:
  // Parented to the window, so the watcher is destroyed with it if the window goes before any
  // frame.
  FirstFrameWatcher(QWidget* window, std::shared_ptr<QPromise<void>> promise)
      : QObject(window), promise_(std::move(promise)) {
    window->installEventFilter(this);
  }

 protected:
  // Returns false so the window still handles the event. done_ keeps a second matching event from
  // finishing again before deleteLater takes effect.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!done_ && (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint ||
                   event->type() == QEvent::Expose)) {
      done_ = true;
      // Tied to the window: if it goes before the timer fires (closed at
      // once, the app quitting), the promise goes with it and the start-up
      // run that waits on it ends instead of being left pending.
      auto promise = promise_;
      QTimer::singleShot(0, watched, [promise] { promise->finish(); });
      watched->removeEventFilter(this);
      // deleteLater rather than delete, because this runs inside the watcher's own eventFilter
      // call.
      deleteLater();
    }
    return false;
  }

 private:
  std::shared_ptr<QPromise<void>> promise_;
  bool done_ = false;
};

// With ZOLV_STARTUP_PROBE=1 (the start-up benchmark): once the home shell or
// a piece inside it has painted and that paint is over, says "first home
// frame" on standard output and ends the run.
class FirstHomeFrameProbe final : public QObject {
 public:
  // Installed on the whole application, because the paint may land on any widget inside the shell.
  explicit FirstHomeFrameProbe(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (fired_ || event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    // Walks up the parent chain, so a paint of, say, a label three levels inside the MainTabShell
    // counts. A paint outside any shell finds no match and is ignored.
    for (auto* w = static_cast<QWidget*>(watched); w != nullptr; w = w->parentWidget()) {
      if (qobject_cast<MainTabShell*>(w) == nullptr) continue;
      // fired_ and the filter's removal keep a later paint from printing or exiting again.
      fired_ = true;
      qApp->removeEventFilter(this);
      QTimer::singleShot(0, qApp, [] {
        std::cout << "first home frame" << std::endl;
        QCoreApplication::exit(0);
      });
      break;
    }
    return false;
  }

 private:
  bool fired_ = false;
};

}  // namespace

QFuture<void> afterFirstFrame(QWidget* window) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> future = promise->future();
  // With no window there is no frame to wait for, so the future is finished at once.
  if (window == nullptr) {
    promise->finish();
    return future;
  }
  // An already exposed window may get no further expose, so only the zero-time timer is awaited.
  if (window->isVisible() && window->windowHandle() != nullptr && window->windowHandle()->isExposed()) {
    QTimer::singleShot(0, window, [promise] { promise->finish(); });
    return future;
  }
  // Not leaked: the window owns it, and it deletes itself after the first frame.
  new FirstFrameWatcher(window, promise);
  return future;
}

// Only accounts needs arguments; the other members are default-constructed in declaration order.
AppWideObjects::AppWideObjects(LinkSource& links, const QString& dataFolder) : accounts(links, dataFolder) {}

AppWideObjects::~AppWideObjects() = default;

AppObjects AppWideObjects::pointers() {
  // The auth and profile controllers come from accounts; the kept-file notices are the shared
  // instance.
  return AppObjects{&difficulty,      &tableBackground, &userAvatar,       &sound,
                    &voiceChat,       &lastOnlineMatch, &offlineMatch,     &accounts.auth(),
                    &accounts.profiles(), &KeptFileNotices::instance()};
}

std::vector<QFuture<void>> AppWideObjects::loadAll() {
  std::vector<QFuture<void>> loads;
  loads.push_back(settledPreferenceLoad(difficulty.load(), "the offline level"));
  loads.push_back(settledPreferenceLoad(tableBackground.load(), "the table background"));
  loads.push_back(settledPreferenceLoad(userAvatar.load(), "the avatar"));
  loads.push_back(settledPreferenceLoad(sound.load(), "sound"));
  loads.push_back(settledPreferenceLoad(voiceChat.load(), "voice chat"));
  // This load gives no future of its own, so it runs inside runNow to put one in the vector.
  loads.push_back(runNow([this] { lastOnlineMatch.load(); }));
  loads.push_back(offlineMatch.load());
  loads.push_back(accounts.auth().start());
  return loads;
}

AppStart::AppStart(ShellServices& services) : services_(services) {}

AppStart::~AppStart() {
  // The window goes before the objects it shows.
  window_.reset();
  // objects_, the first declared member, is destroyed after this, so the online tables never
  // outlive the auth they were built over.
  onlineTables_.reset();
}

AppRunnerSteps AppStart::steps() {
  AppRunnerSteps s;
  s.initializeToolkit = [this] { services_.installOutputs(); };
  s.loadEnv = [] { return loadEnv(); };
  s.bootstrapAnalytics = [] {
    bootstrapPostHog();
    return QtFuture::makeReadyFuture();
  };
  s.createAppObjects = [this] {
    // Every later step that reads objects_ assumes this step has run.
    objects_ = std::make_unique<AppWideObjects>(services_.links(), appDataFolder());
    setAppSoundPreference(&objects_->sound);
    // Built after objects_ because it takes the auth controller from it.
    onlineTables_ = std::make_unique<OnlineTableServices>(objects_->accounts.auth());
  };
  s.runRootView = [this] {
    KavroAppOptions options;
    options.onlineAccount = &objects_->accounts.onlineAccount();
    options.deleteAccount = [accounts = &objects_->accounts] { return accounts->deleteAccount(); };
    // The KavroApp is wrapped, and window_ takes ownership of the wrapper.
    auto* app = new KavroApp(objects_->pointers(), {}, options);
    window_.reset(wrapWithSentry(app));
    configureAppWindow(*window_);
    restoreWindowPlacement(*window_, keyValueStore());
    // Closing the window becomes an exit request: the open match is saved
    // first (at most 2 s); the placement is kept for the next start.
    new AppWindowLifecycle(window_.get(), appLifecycle());
    // QPointer makes the exit and activation handlers do nothing once the window is destroyed.
    QPointer<QWidget> window = window_.get();
    appLifecycle().addExitHandler([window] {
      if (window) saveWindowPlacement(*window, keyValueStore());
      return QtFuture::makeReadyFuture();
    });
    services_.setActivationHandler([window] {
      if (!window) return;
      if (window->isMinimized()) window->showNormal();
      window->raise();
      window->activateWindow();
    });
    // Parented to the window, so the probe goes when the window does.
    if (qEnvironmentVariable("ZOLV_STARTUP_PROBE") == QLatin1String("1")) new FirstHomeFrameProbe(window_.get());
    showWithPlacement(*window_);
    installWindowProbe(window_.get());
  };
  // If runRootView was not given, window_ is null and this step finishes at once.
  s.endOfFirstFrame = [this] { return afterFirstFrame(window_.get()); };
  s.startDeepLinks = [this] { return services_.startLinks([](const QString& code) { KavroApp::openJoinLink(code); }); };
  s.registerUrlScheme = [this] { services_.registerUrlScheme(); };
  s.signInGameCenter = [] { gameCenterClient().signInSilently(); };
  s.bootstrapBackend = [this] {
    objects_->accounts.bootstrap();
    return QtFuture::makeReadyFuture();
  };
  // The vector is awaited as a whole in step 11; step 12 starts only if none of these fails.
  s.loadStoredState = [this] { return objects_->loadAll(); };
  s.startProfile = [this] { return objects_->accounts.profiles().start(); };
  return s;
}

}  // namespace zolv
