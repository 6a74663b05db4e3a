/*
 * Hosts a six-player match under its game screen. The constructor takes the given session, else
 * resumes an offline match from the stored draft, else starts a new offline match, and only then
 * calls begin. Draft snapshots, completion and rejection queries answer only for offline sessions.
 * buildScreen wires the screen to the session through a port, and destroyScreen takes it down with
 * a deferred delete.
 */
#include "yorn/yorn_player_host.h"

#include <QDateTime>
#include <QDebug>

#include "player/yorn_session_player_port.h"
#include "player/yorn_player_game_screen.h"
#include "session/offline_yorn_session.h"

namespace zolv {

YornPlayerHost::YornPlayerHost(PlayerHostInputs inputs, std::unique_ptr<YornGameSession> session, QWidget* parent)
    : PlayerHost(std::move(inputs), parent), session_(std::move(session)) {
  // A draft that cannot be resumed is logged and refused to the offline store; the null session
  // then falls through to a fresh one below.
  if (!session_ && this->inputs().offlineDraft) {
    try {
      session_ = OfflineYornSession::fromDraft(*this->inputs().offlineDraft);
    } catch (const std::exception& error) {
      qWarning() << "YornPlayerHost: the stored match cannot be resumed:" << error.what();
      if (this->inputs().offlineStore != nullptr) this->inputs().offlineStore->refuse(error.what());
    }
  }
  if (!session_) replaceRefusedSession();
  begin();
}

YornPlayerHost::~YornPlayerHost() { teardown(); }

// Null for an online session, which makes every offline-only query below answer none or false.
OfflineYornSession* YornPlayerHost::offline() const { return qobject_cast<OfflineYornSession*>(session_.get()); }

std::optional<OfflineMatchDraft> YornPlayerHost::draftNow() const {
  const OfflineYornSession* match = offline();
  if (match == nullptr) return std::nullopt;
  // The draft is stamped with the current time in milliseconds since the epoch.
  return offlineDraftOf(*match, GameType::yorn, QDateTime::currentMSecsSinceEpoch());
}

bool YornPlayerHost::matchComplete() const {
  const OfflineYornSession* match = offline();
  return match != nullptr && match->match().status == MatchStatus::complete;
}

std::optional<MatchRejection> YornPlayerHost::sessionRejection() const {
  if (const OfflineYornSession* match = offline()) return match->lastRejection();
  return std::nullopt;
}

std::optional<std::string> YornPlayerHost::buildScreen() {
  YornPlayerGameScreenInputs screen;
  screen.port = std::make_unique<YornSessionPlayerPort>(*session_);
  screen.onExit = [this] { quit(); };
  // Only an offline match can be restarted.
  if (offline() != nullptr) screen.onRestart = [this] { restart(); };
  screen.tableBackground = inputs().tableBackground;
  screen.userAvatarAsset = inputs().userAvatarAsset;
  screen.seatUserIds = session_->seatUserIds();
  screen.seatUsernames = session_->seatUsernames();
  screen.seatMuted = session_->seatMuted();
  screen.mode = mode();
  // The AI level applies only off line: the offline session's own level wins over the one in the
  // inputs.
  if (!isOnline()) screen.aiLevel = offline() != nullptr ? offline()->aiLevel() : inputs().aiLevel;
  screen.gcMatchKey = gcMatchKey();
  screen.onMatchFinished = [this] { return onMatchFinished(); };
  screen.scheduler = inputs().scheduler;
  screen_ = new YornPlayerGameScreen(std::move(screen), this);
  screen_->setGeometry(rect());
  screen_->show();
  // Lowered beneath the host's other children.
  screen_->lower();
  return screen_->start();
}

QWidget* YornPlayerHost::screen() const { return screen_; }

// The screen may be in one of its own callbacks (a quit from its menu): it
// lets go of the session now and goes once control is back in the loop.
void YornPlayerHost::destroyScreen() {
  if (screen_ == nullptr) return;
  // shutDown comes before the deferred delete, so the screen stops using the session now. Clearing
  // screen_ makes a second call return early.
  screen_->shutDown();
  screen_->hide();
  screen_->deleteLater();
  screen_ = nullptr;
}

void YornPlayerHost::replaceRefusedSession() {
  // The replacement is a new offline match with the user's AI level, avatar and display name.
  session_ = std::make_unique<OfflineYornSession>(inputs().aiLevel, inputs().userAvatarId, inputs().userDisplayName);
}

}  // namespace zolv
