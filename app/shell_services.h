#pragma once

// The shell's services, created once at start-up and kept for the run: the
// table's sound effects, the browser launcher, the link source with its
// single-instance server and deep-link listener, and the URL scheme
// registration. The start-up runner brings them up in its order: the
// hand-off to a running instance first (construction), then the outputs,
// then (after the first frame) the links and the scheme.

#include <QFuture>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

#include "auth/supabase_bootstrap.h"
#include "deep_links.h"
#include "desktop_url_scheme.h"
#include "platform/link_source.h"
#include "sfx_audio.h"
#include "share/desktop_share_service.h"
#include "single_instance.h"

namespace zolv {

// What a start is for its data folder, decided before the window system is
// reached (see `ShellServices::claimInstance`).
struct InstanceClaim {
  StartRole role = StartRole::first;
  // For `unanswered` and `elsewhere`: the one line that tells the user why.
  QString refusal;
  // For `first`: the folder's lock, held (none when it cannot be made).
  std::unique_ptr<InstanceLock> lock;
};

class ShellServices {
 public:
  // Whether this start is the first for its user and data folder, with no
  // window system: it needs only a QCoreApplication, so that a later start
  // hands its link over (or is refused) where there is no display as well.
  // The first start keeps the folder's lock for the ShellServices it makes
  // next; later starts find it held and wait for that one to answer.
  static InstanceClaim claimInstance(const QStringList& arguments);

  // Call after the QApplication exists. When another instance of this user and
  // data folder is running (or starting at this moment: the folder's lock
  // decides), the link is handed to it and `handedOff()` is true: the caller
  // exits 0 without building anything.
  // `singleInstance` false: this run neither hands off nor listens.
  // `lock`: the folder's lock as `claimInstance` took it.
  ShellServices(const QStringList& arguments, bool singleInstance, std::unique_ptr<InstanceLock> lock = nullptr);
  ~ShellServices();
  ShellServices(const ShellServices&) = delete;
  ShellServices& operator=(const ShellServices&) = delete;

  // True also when another start holds the data folder but never answered
  // or runs on another computer (`unanswered()`): this start leaves all the
  // same, with `refusal()` as its word to the user.
  bool handedOff() const { return handedOff_ || unanswered(); }
  bool unanswered() const { return !refusal_.isEmpty(); }
  const QString& refusal() const { return refusal_; }

  // The table's sound effects (muted through `isSoundMuted`), the share
  // dialog (`DesktopShareService`) and the browser
  // launcher.
  void installOutputs();
  // Starts the deep-link listener: the start's own link first, then every
  // later one; join codes go to `onJoinCode`. The future reports the start.
  QFuture<void> startLinks(std::function<void(const QString& code)> onJoinCode);
  // Registers the URL scheme for this user when needed (not awaited).
  void registerUrlScheme();

  // Called when a later start asks this one to come to the front.
  void setActivationHandler(std::function<void()> handler) { activate_ = std::move(handler); }

  // What the backend client needs of the shell: the configured address and
  // key, the rule for where the token may go, the browser, and the crash
  // reporter's redaction list (every token the client receives is replaced
  // in reports and log lines from then on). The runner passes it to
  // `bootstrapSupabase` after the first frame.
  static BackendSetup backendSetup(SessionStore* store);

  LinkSource& links() { return links_; }

 private:
  bool handedOff_ = false;
  QString refusal_;
  LinkSource links_;
  std::unique_ptr<SoundEffectClips> clips_;
  std::unique_ptr<SfxAudio> sfx_;
  DesktopUrlLauncher launcher_;
  DesktopShareService share_;
  QtProcessRunner runner_;
  std::unique_ptr<SingleInstanceServer> instance_;
  std::unique_ptr<DeepLinkListener> listener_;
  std::function<void()> activate_;
};

}  // namespace zolv
