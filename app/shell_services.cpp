#include "shell_services.h"

#include <QtDebug>

#include <exception>

#include "analytics.h"
#include "config/env.h"
#include "multiplayer/protocol/link_policy.h"
#include "platform/key_value_store.h"
#include "platform/url_launcher.h"
#include "sentry_bootstrap.h"

namespace zolv {

namespace {

void logLoadFailure(const char* what, QFuture<void> future) {
  try {
    future.waitForFinished();
  } catch (const std::exception& error) {
    qWarning("preferences: loading %s failed (%s)", what, error.what());
  }
}

}  // namespace

void Preferences::loadAll() {
  logLoadFailure("sound", sound.load());
  logLoadFailure("voice chat", voiceChat.load());
  logLoadFailure("avatar", userAvatar.load());
  logLoadFailure("table background", tableBackground.load());
  logLoadFailure("offline level", offlineAiDifficulty.load());
}

ShellServices::ShellServices(const QStringList& arguments, bool singleInstance) {
  const std::optional<QString> link = linkFromArguments(arguments);
  if (singleInstance) {
    const QString instanceName = singleInstanceName(appDataFolder());
    if (handOffToRunningInstance(instanceName, link)) {
      handedOff_ = true;
      return;
    }
    instance_ = std::make_unique<SingleInstanceServer>(instanceName, links_);
    if (!instance_->listen()) qWarning("single instance: cannot listen; links from later starts will not arrive");
    QObject::connect(instance_.get(), &SingleInstanceServer::activationRequested, [this] {
      if (activate_) activate_();
    });
  }
  links_.setInitialLink(link);

  loadEnv();
  bootstrapPostHog();
  preferences_ = std::make_unique<Preferences>();
  setAppSoundPreference(&preferences_->sound);
  preferences_->loadAll();
  clips_ = std::make_unique<SoundEffectClips>();
  sfx_ = std::make_unique<SfxAudio>(*clips_);
  setTableSounds(sfx_.get());
  setStickerSoundBackend(stickerSoundBackend(*clips_));
  setUrlLauncher(&launcher_);

  listener_ = std::make_unique<DeepLinkListener>(links_);
  listener_->start([this](const QString& code) {
    if (joinCode_) {
      joinCode_(code);
    } else {
      qInfo("links: a join code arrived before the online entry exists; dropped");
    }
  });
  registerDesktopUrlSchemeIfNeeded(runner_);
}

BackendSetup ShellServices::backendSetup(SessionStore* store) {
  BackendSetup setup;
  setup.url = Env::supabaseUrl();
  setup.anonKey = Env::supabaseAnonKey();
  setup.mayCarryToken = [](const QString& url) { return mayCarryToken(url); };
  setup.openUrl = [](const QUrl& url) { urlLauncher().open(url); };
  setup.addSecret = secretRedactor();
  setup.store = store;
  return setup;
}

ShellServices::~ShellServices() {
  if (handedOff_) return;
  setTableSounds(nullptr);
  setStickerSoundBackend({});
  setUrlLauncher(nullptr);
  setAppSoundPreference(nullptr);
}

}  // namespace zolv
