#include "shell_services.h"

#include <QDir>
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

// This start's single-instance server over the data folder (made when
// missing, since the lock lives in it), on `lock` when one was taken.
std::unique_ptr<SingleInstanceServer> instanceServer(LinkSource& links, QString& name,
                                                     std::unique_ptr<InstanceLock> lock) {
  const QString dataFolder = appDataFolder();
  if (!dataFolder.isEmpty()) QDir().mkpath(dataFolder);
  name = singleInstanceName(dataFolder);
  return std::make_unique<SingleInstanceServer>(
      name, links, dataFolder.isEmpty() ? QString() : singleInstanceLockPath(dataFolder), nullptr, std::move(lock));
}

}  // namespace

InstanceClaim ShellServices::claimInstance(const QStringList& arguments) {
  LinkSource links;
  QString name;
  const std::unique_ptr<SingleInstanceServer> server = instanceServer(links, name, nullptr);
  const QString dataFolder = appDataFolder();
  if (!dataFolder.isEmpty() && !appDataFolderReady()) {
    // The app still starts: what it would store is kept in memory and goes
    // with the run (the app-wide store).
    qWarning("data folder: %s cannot be made; nothing of this run is kept", qUtf8Printable(dataFolder));
  }
  InstanceClaim claim;
  claim.role = startAsFirstOrHandOff(*server, name, linkFromArguments(arguments));
  switch (claim.role) {
    case StartRole::first:
      claim.lock = server->giveUpLock();
      break;
    case StartRole::handedOff:
      break;
    case StartRole::unanswered:
    case StartRole::elsewhere:
      claim.refusal = startRefusal(claim.role, server->holder());
      break;
  }
  return claim;
}

ShellServices::ShellServices(const QStringList& arguments, bool singleInstance, std::unique_ptr<InstanceLock> lock) {
  const std::optional<QString> link = linkFromArguments(arguments);
  if (singleInstance) {
    QString instanceName;
    instance_ = instanceServer(links_, instanceName, std::move(lock));
    const StartRole role = startAsFirstOrHandOff(*instance_, instanceName, link);
    switch (role) {
      case StartRole::first: break;
      case StartRole::handedOff:
        instance_.reset();
        handedOff_ = true;
        return;
      case StartRole::unanswered:
      case StartRole::elsewhere:
        // Two windows on one data folder would overwrite each other's
        // preferences and match: this start gives way, and says why.
        refusal_ = startRefusal(role, instance_->holder());
        instance_.reset();
        return;
    }
    QObject::connect(instance_.get(), &SingleInstanceServer::activationRequested, [this] {
      if (activate_) activate_();
    });
    // Later starts may hand links over before the listener is up (it starts
    // after the first frame): they wait for it.
    links_.hold();
  }
  links_.setInitialLink(link);
}

void ShellServices::installOutputs() {
  if (handedOff() || sfx_) return;
  clips_ = std::make_unique<SoundEffectClips>();
  sfx_ = std::make_unique<SfxAudio>(*clips_);
  setTableSounds(sfx_.get());
  setStickerSoundBackend(stickerSoundBackend(*clips_));
  setUrlLauncher(&launcher_);
  // Sharing opens the app's own share dialog over the active window.
  setShareService(&share_);
}

QFuture<void> ShellServices::startLinks(std::function<void(const QString& code)> onJoinCode) {
  if (handedOff() || listener_) return QtFuture::makeReadyFuture();
  listener_ = std::make_unique<DeepLinkListener>(links_);
  listener_->start([onJoinCode = std::move(onJoinCode)](const QString& code) {
    if (onJoinCode) {
      onJoinCode(code);
    } else {
      qInfo("links: a join code arrived with no one to open it; dropped");
    }
  });
  // After the start's own link: the links handed over meanwhile.
  links_.release();
  return QtFuture::makeReadyFuture();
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

void ShellServices::registerUrlScheme() {
  if (handedOff()) return;
  registerDesktopUrlSchemeIfNeeded(runner_);
}

ShellServices::~ShellServices() {
  if (handedOff()) return;
  if (sfx_) {
    setTableSounds(nullptr);
    setStickerSoundBackend({});
  }
  setUrlLauncher(nullptr);
  if (&shareService() == &share_) setShareService(nullptr);
}

}  // namespace zolv
