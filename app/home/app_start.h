#pragma once

// The real start-up: the app-wide objects of the run and the runner's steps
// over the shell's services, the backend and the root view.

#include <QFuture>

#include <memory>

#include "auth/account_services.h"
#include "home/app_objects.h"
#include "home/app_runner.h"
#include "home/kavro_app.h"
#include "multiplayer/saved_match.h"
#include "offline/offline_match_store.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/table_background.h"

namespace zolv {

class ShellServices;

// The nine objects, made once (in this order) and kept for the run.
class AppWideObjects {
 public:
  AppWideObjects(LinkSource& links, const QString& dataFolder);
  ~AppWideObjects();

  AppObjects pointers();

  OfflineAiDifficulty difficulty;
  TableBackgroundPreference tableBackground;
  UserAvatarPreference userAvatar;
  SoundPreference sound;
  VoiceChatPreference voiceChat;
  LastOnlineMatch lastOnlineMatch;
  OfflineMatchStore offlineMatch;
  // The sign-in and profile controllers with the session file and the
  // login links.
  AccountServices accounts;

  // Every stored-state load and the auth start, together (step 11).
  std::vector<QFuture<void>> loadAll();
};

class OnlineTableServices;

class AppStart {
 public:
  explicit AppStart(ShellServices& services);
  ~AppStart();

  // The runner's twelve steps over this start.
  AppRunnerSteps steps();

  QWidget* window() const { return window_.get(); }
  AppWideObjects* objects() const { return objects_.get(); }

 private:
  ShellServices& services_;
  std::unique_ptr<AppWideObjects> objects_;
  // What every online table is built over (after the objects it reads).
  std::unique_ptr<OnlineTableServices> onlineTables_;
  // The root view wrapped in the crash reporter: the app's window.
  std::unique_ptr<QWidget> window_;
};

// Resolves once a zero-time timer has run after `window` has been exposed
// (its first frame is on screen).
QFuture<void> afterFirstFrame(QWidget* window);

}  // namespace zolv
