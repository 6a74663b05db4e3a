/*
 * Builds a table's match controller, from given services or from the globally installed ones, and
 * binds a session controller, a voice controller and the app lifecycle. The constructor follows
 * session changes and pause changes and registers an exit handler, and each of these updates voice
 * presence or leaves voice. Both end() and the destructor run finish(). The ended_ flag lets
 * finish() act once: it disconnects everything, leaves and disposes voice, then disposes the
 * session.
 */
#include "multiplayer/match_controller.h"

#include "platform/app_lifecycle.h"
#include "widgets/paint/preferences.h"

#include <QDebug>

#include <stdexcept>

namespace zolv {

namespace {

// A single global pointer, not owned, that the one-argument create() reads; it must be installed
// before that call or create() throws.
MatchControllerServices* installedServices = nullptr;

}  // namespace

MatchControllerServices* setMatchControllerServices(MatchControllerServices* services) {
  MatchControllerServices* previous = installedServices;
  installedServices = services;
  return previous;
}

MatchControllerServices* matchControllerServices() { return installedServices; }

MatchController* MatchController::create(const VoiceChatPreference& preference,
                                         const MatchControllerServices& services, QObject* parent) {
  auto session = std::make_unique<OnlineMatchSessionController>(services.session);
  OnlineMatchSessionController* link = session.get();
  // The guard makes the mute callback do nothing once the session object has been deleted.
  QPointer<OnlineMatchSessionController> guard(link);
  auto voice = std::make_unique<VoiceChatController>(
      preference.enabled(),
      [guard](bool muted) {
        if (guard) guard->sendVoiceMute(muted);
      },
      services.voice);
  return new MatchController(std::move(session), std::move(voice), services.lifecycle, parent);
}

MatchController* MatchController::create(const VoiceChatPreference& preference, QObject* parent) {
  const MatchControllerServices* services = matchControllerServices();
  if (services == nullptr) throw std::logic_error("Missing match controller services: the shell installs them");
  return create(preference, *services, parent);
}

MatchController::MatchController(std::unique_ptr<MatchSessionController> session,
                                 std::unique_ptr<VoiceChatController> voice, AppLifecycle* lifecycle,
                                 QObject* parent)
    : QObject(parent),
      session_(std::move(session)),
      voice_(std::move(voice)),
      lifecycle_(lifecycle != nullptr ? lifecycle : &appLifecycle()) {
  // Every session change recomputes voice presence; the handle is kept so finish() can disconnect
  // it.
  presence_ = connect(session_.get(), &MatchSessionController::changed, this, [this] { updatePresence(); });
  paused_ = connect(lifecycle_.data(), &AppLifecycle::pausedChanged, this, [this](bool paused) {
    if (paused) {
      // Voice is dropped whenever the app goes to the background.
      voice_->leave();
    } else {
      updatePresence();
    }
  });
  QPointer<MatchController> self(this);
  // The handler captures a QPointer rather than this, so an exit after deletion or after end()
  // does nothing; its future is always already complete.
  exitHandler_ = lifecycle_->addExitHandler([self] {
    if (self && !self->ended_) self->voice_->leave();
    return QtFuture::makeReadyFuture();
  });
}

// Destroying without end() still finishes and keeps the seat; after end(), finish() returns at
// once.
MatchController::~MatchController() { finish(SeatOnDisposal::keep); }

void MatchController::updatePresence() {
  if (ended_) return;
  const std::optional<std::string>& matchId = session_->matchId();
  if (!matchId) return;
  const std::optional<int> own = session_->seat();
  bool anyOtherUnmuted = false;
  bool othersPresent = false;
  for (const LobbySeat& seat : session_->seats()) {
    // Bots and the own seat are skipped. Example: own seat 0, seat 1 an unmuted bot, seat 2 muted
    // gives othersPresent true and anyOtherUnmuted false.
    if (seat.isBot || (own && seat.seat == *own)) continue;
    othersPresent = true;
    anyOtherUnmuted = anyOtherUnmuted || !seat.muted;
  }
  voice_->updatePresence(anyOtherUnmuted, othersPresent, QString::fromStdString(*matchId));
}

void MatchController::end(SeatOnDisposal seat) {
  if (ended_) return;
  finish(seat);
  // deleteLater rather than delete, so a caller still inside one of this object's callbacks is not
  // left on a freed object.
  deleteLater();
}

void MatchController::finish(SeatOnDisposal seat) {
  if (ended_) return;
  ended_ = true;
  qDebug().noquote() << QStringLiteral("MatchController.end() matchId=") +
                            QString::fromStdString(session_->matchId().value_or("null"));
  disconnect(paused_);
  // An id of 0 means no handler is registered or it was already removed.
  if (exitHandler_ != 0 && lifecycle_) lifecycle_->removeExitHandler(exitHandler_);
  exitHandler_ = 0;
  disconnect(presence_);
  voice_->leave();
  voice_->dispose();
  // The session is disposed last, after voice has been left and disposed.
  session_->disposeSession(seat);
}

}  // namespace zolv
