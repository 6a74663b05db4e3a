/*
 * Hosts a four-player match under PlayerGameScreen. A session passed in is used as given;
 * otherwise an offline match is resumed from the stored draft or a new one is started. The
 * constructor settles the session before begin(), and later reads of the session go through
 * session_. Answers that only an offline match can give go through offline(), which is null for
 * any other session. buildScreen makes the screen and destroyScreen takes it down.
 */
#include "kavro/kavro_player_host.h"

#include <QDateTime>
#include <QDebug>

#include "player/kavro_session_player_port.h"
#include "player/player_game_screen.h"
#include "session/offline_kavro_session.h"

namespace zolv {

KavroPlayerHost::KavroPlayerHost(PlayerHostInputs inputs, std::unique_ptr<KavroGameSession> session, QWidget* parent)
    : PlayerHost(std::move(inputs), parent), session_(std::move(session)) {
  if (!session_ && this->inputs().offlineDraft) {
    try {
      // A draft that cannot be read throws. The store is told to refuse it, and a new match is
      // started below.
      session_ = OfflineKavroSession::fromDraft(*this->inputs().offlineDraft);
    } catch (const std::exception& error) {
      qWarning() << "KavroPlayerHost: the stored match cannot be resumed:" << error.what();
      if (this->inputs().offlineStore != nullptr) this->inputs().offlineStore->refuse(error.what());
    }
  }
  // Both a missing draft and a failed resume end here, so session_ is always set before begin().
  if (!session_) replaceRefusedSession();
  begin();
}

KavroPlayerHost::~KavroPlayerHost() { teardown(); }

// Null when the session is not an OfflineKavroSession.
OfflineKavroSession* KavroPlayerHost::offline() const { return qobject_cast<OfflineKavroSession*>(session_.get()); }

std::optional<OfflineMatchDraft> KavroPlayerHost::draftNow() const {
  const OfflineKavroSession* match = offline();
  if (match == nullptr) return std::nullopt;
  // The draft is stamped with the current time in ms since the epoch.
  return offlineDraftOf(*match, GameType::kavro, QDateTime::currentMSecsSinceEpoch());
}

bool KavroPlayerHost::matchComplete() const {
  const OfflineKavroSession* match = offline();
  return match != nullptr && match->match().status == MatchStatus::complete;
}

std::optional<MatchRejection> KavroPlayerHost::sessionRejection() const {
  if (const OfflineKavroSession* match = offline()) return match->lastRejection();
  return std::nullopt;
}

std::optional<std::string> KavroPlayerHost::buildScreen() {
  PlayerGameScreenInputs screen;
  screen.port = std::make_unique<KavroSessionPlayerPort>(*session_);
  screen.onExit = [this] { quit(); };
  // Restart is offered only for offline matches.
  if (offline() != nullptr) screen.onRestart = [this] { restart(); };
  screen.tableBackground = inputs().tableBackground;
  screen.userAvatarAsset = inputs().userAvatarAsset;
  screen.seatUserIds = session_->seatUserIds();
  screen.seatUsernames = session_->seatUsernames();
  screen.seatMuted = session_->seatMuted();
  screen.mode = mode();
  // Online matches get no AI level. Offline ones take the running session's level rather than the
  // inputs'.
  if (!isOnline()) screen.aiLevel = offline() != nullptr ? offline()->aiLevel() : inputs().aiLevel;
  screen.gcMatchKey = gcMatchKey();
  screen.onMatchFinished = [this] { return onMatchFinished(); };
  screen.scheduler = inputs().scheduler;
  screen_ = new PlayerGameScreen(std::move(screen), this);
  screen_->setGeometry(rect());
  screen_->show();
  // Lowered beneath the host's other child widgets.
  screen_->lower();
  return screen_->start();
}

QWidget* KavroPlayerHost::screen() const { return screen_; }

// The screen may be in one of its own callbacks (a quit from its menu): it
// lets go of the session now and goes once control is back in the loop.
void KavroPlayerHost::destroyScreen() {
  if (screen_ == nullptr) return;
  screen_->shutDown();
  screen_->hide();
  screen_->deleteLater();
  // Cleared at once, so a second call returns early.
  screen_ = nullptr;
}

void KavroPlayerHost::replaceRefusedSession() {
  session_ = std::make_unique<OfflineKavroSession>(inputs().aiLevel, inputs().userAvatarId, inputs().userDisplayName);
}

}  // namespace zolv
