/*
 * Voice chat at one online table, split into a join path, mute bookkeeping and a teardown path.
 * The join path is connectRoom, then join, then attemptWith, ending in joined or in attemptFailed,
 * which retries or ends in the error state. Each step carries the generation number from its
 * start, and leave() and connectRoom() raise it, so a callback with an older number is dropped.
 * joined() wires the room listener, which keeps activeSpeakers_ current and applies the user's
 * per-player mutes. The file-level `live` pointer lets at most one controller hold a room at a
 * time.
 */
#include "multiplayer/voice_chat_controller.h"

#include <QDebug>
#include <QUrl>

#include <utility>

namespace zolv {

namespace {

// The controller that holds a joined room, if any.
VoiceChatController* live = nullptr;

// An absent match is logged as "none".
QString idText(const std::optional<QString>& matchId) { return matchId.value_or(QStringLiteral("none")); }

void debugLine(const QString& line) { qDebug().noquote() << QStringLiteral("VoiceChat: ") + line; }

}  // namespace

VoiceChatController::VoiceChatController(bool enabled, std::function<void(bool muted)> onMuteChanged,
                                         Services services, QObject* parent)
    : QObject(parent), enabled_(enabled), onMuteChanged_(std::move(onMuteChanged)), services_(std::move(services)) {
  // With no report function given, reports go to the app's crash reports.
  if (!services_.report) {
    services_.report = [](VoiceReportLevel level, const QString& message, const CrashReportTags& tags) {
      captureCrashMessage(message, level, tags);
    };
  }
}

// dispose() runs first so that a destroyed controller still tells the mute callback that an open
// microphone closed.
VoiceChatController::~VoiceChatController() {
  if (!disposed_) dispose();
  if (live == this) live = nullptr;
}

// Without a rooms service, voice counts as unavailable, the same as a rooms service that answers
// false.
bool VoiceChatController::voiceAvailable() const { return services_.rooms != nullptr && services_.rooms->available(); }

void VoiceChatController::notify() {
  if (!disposed_) Q_EMIT changed();
}

void VoiceChatController::reportMute() {
  if (!disposed_ && onMuteChanged_) onMuteChanged_(selfMuted_);
}

bool VoiceChatController::isSelfSpeaking() const {
  return room_ != nullptr && activeSpeakers_.count(room_->localIdentity()) != 0;
}

// Resetting to 0 marks "no timer"; startIdleTimer relies on that to avoid starting a second one.
void VoiceChatController::cancelIdleTimer() {
  if (idleTimer_ != 0) services_.scheduler->cancel(idleTimer_);
  idleTimer_ = 0;
}

void VoiceChatController::startIdleTimer() {
  if (idleTimer_ != 0) return;
  // With kIdleLeave at 5 s, a room that is connected and muted at t=0 is left at t=5 unless
  // presence cancels the timer first.
  idleTimer_ = services_.scheduler->startOneShot(kIdleLeave, [this] {
    // Cleared first so that leave(), which cancels the idle timer, does not cancel an id that has
    // already fired.
    idleTimer_ = 0;
    if (disposed_) return;
    if (state_ == VoiceConnectionState::connected && selfMuted_) {
      debugLine(QStringLiteral("idle for %1 s, leaving").arg(kIdleLeave.count()));
      leave();
    }
  });
}

void VoiceChatController::updatePresence(bool anyOtherUnmuted, bool othersPresent,
                                         const std::optional<QString>& matchId) {
  if (disposed_) return;
  // The match and the presence flag are kept even while voice chat is off, so that
  // setEnabled(true) can connect later.
  matchId_ = matchId;
  if (othersPresent != othersPresent_) {
    othersPresent_ = othersPresent;
    notify();
  }
  if (!enabled_) return;
  // Alone at the table: any room or join in flight is dropped.
  if (!othersPresent) {
    cancelIdleTimer();
    if (state_ != VoiceConnectionState::idle) {
      debugLine(QStringLiteral("updatePresence(%1) — alone in match, leaving").arg(idText(matchId)));
      leave();
    }
    return;
  }
  // Another open microphone makes the user join, unless a join is under way or done; an error
  // state also retries here.
  if (anyOtherUnmuted) {
    cancelIdleTimer();
    if ((state_ == VoiceConnectionState::idle || state_ == VoiceConnectionState::error) && matchId) {
      connectRoom(*matchId);
    }
    return;
  }
  // Everyone else is silent: the countdown to leaving runs only while the user's own microphone is
  // also closed.
  if (state_ == VoiceConnectionState::connected && selfMuted_) {
    startIdleTimer();
  } else {
    cancelIdleTimer();
  }
}

void VoiceChatController::connectRoom(const QString& matchId) {
  if (disposed_) return;
  // A second connect while joining or joined is ignored, so that only one join chain runs.
  if (state_ == VoiceConnectionState::connecting || state_ == VoiceConnectionState::connected) return;
  matchId_ = matchId;
  // A new generation invalidates callbacks from any earlier chain.
  const int generation = ++generation_;
  if (!voiceAvailable()) {
    // This version has no voice client: say so once, without a token call.
    debugLine(QStringLiteral("connect(%1) — voice chat isn't available in this version").arg(matchId));
    state_ = VoiceConnectionState::error;
    unmuteOnConnect_ = false;
    notify();
    return;
  }
  debugLine(QStringLiteral("connect(%1) starting").arg(matchId));
  state_ = VoiceConnectionState::connecting;
  notify();
  join(generation, 1);
}

void VoiceChatController::join(int generation, int attempt) {
  if (disposed_ || generation != generation_) return;
  debugLine(QStringLiteral("_joinVoice(%1) attempt %2/%3").arg(idText(matchId_)).arg(attempt).arg(kJoinAttempts));
  const BeatTime now = services_.scheduler->now();
  // Only the first attempt reuses credentials, and only if they are under 570 s old. For example,
  // a reconnect at t=300 after a fetch at t=0 reuses them, while attempts 2 and 3 always fetch
  // fresh ones.
  if (attempt == 1 && credentials_ && credentialsFetchedAt_ && now - *credentialsFetchedAt_ < kCredentialsReuse) {
    attemptWith(generation, attempt, *credentials_);
    return;
  }
  // The fetch may answer after this controller is destroyed; the QPointer then reads null.
  QPointer<VoiceChatController> self(this);
  services_.tokens->fetch(matchId_.value_or(QString()),
                          [self, generation, attempt](std::optional<VoiceCredentials> credentials, const QString& error) {
                            if (!self || self->disposed_ || generation != self->generation_) return;
                            if (!credentials) {
                              self->attemptFailed(generation, attempt, error);
                              return;
                            }
                            self->credentials_ = credentials;
                            self->credentialsFetchedAt_ = self->services_.scheduler->now();
                            self->attemptWith(generation, attempt, *credentials);
                          });
}

void VoiceChatController::attemptWith(int generation, int attempt, const VoiceCredentials& credentials) {
  // The new room is held in joining_ until it connects, so that leave() can release it before it
  // lands.
  joining_ = services_.rooms->create();
  if (!joining_) {
    attemptFailed(generation, attempt, QStringLiteral("no voice room"));
    return;
  }
  // The address only: a query could carry credentials.
  debugLine(QStringLiteral("connecting to %1").arg(QUrl(credentials.url).adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString()));
  QPointer<VoiceChatController> self(this);
  joining_->connect(credentials.url, credentials.token, [self, generation, attempt](bool ok, const QString& error) {
    if (!self) return;
    // leave() and a newer connect release the joining room at once, so a
    // room that still answers belongs to the current join.
    if (generation != self->generation_ || self->disposed_) return;
    if (!ok) {
      self->attemptFailed(generation, attempt, error);
      return;
    }
    self->joined(generation);
  });
}

// The failed room is torn down before any retry, so joining_ never holds two rooms.
void VoiceChatController::attemptFailed(int generation, int attempt, const QString& error) {
  if (joining_) {
    joining_->releaseListener();
    joining_->disconnect();
    joining_.reset();
  }
  debugLine(QStringLiteral("_joinVoice(%1) attempt %2/%3 failed: %4")
                .arg(idText(matchId_))
                .arg(attempt)
                .arg(kJoinAttempts)
                .arg(error));
  // Retries follow at once with no delay: attempt 1 fails, then 2, then 3; only after attempt 3 is
  // the failure reported (with voice_join_attempts "3") and the state set to error.
  if (attempt < kJoinAttempts) {
    join(generation, attempt + 1);
    return;
  }
  if (services_.report) {
    services_.report(VoiceReportLevel::error, QStringLiteral("Voice join failed: ") + error,
                     {{QStringLiteral("voice_join_attempts"), QString::number(attempt)}});
  }
  state_ = VoiceConnectionState::error;
  notify();
}

void VoiceChatController::joined(int generation) {
  // A second controller already holding a room is made to leave, and this is reported as fatal.
  if (live != nullptr && live != this) {
    VoiceChatController* other = live;
    if (services_.report) {
      services_.report(VoiceReportLevel::fatal,
                       QStringLiteral("Two VoiceChatController instances went live at once (stale matchId=") +
                           idText(other->matchId_) + QStringLiteral(", new matchId=") + idText(matchId_) +
                           QStringLiteral(") — each MatchController owning a fresh instance should have prevented this."),
                       {});
    }
    other->leave();
  }
  // other->leave() could have led back here through callbacks; the generation check guards that
  // case.
  if (generation != generation_) return;
  live = this;
  room_ = std::move(joining_);
  state_ = VoiceConnectionState::connected;
  wireListener();
  debugLine(QStringLiteral("connected to %1").arg(idText(matchId_)));
  notify();
  // A tap during connecting asked for the microphone; otherwise the server is told the microphone
  // is still muted.
  if (unmuteOnConnect_) {
    unmuteOnConnect_ = false;
    enableMicrophone();
  } else {
    reportMute();
  }
}

void VoiceChatController::wireListener() {
  QPointer<VoiceChatController> self(this);
  VoiceRoom::Listener listener;
  listener.participantJoined = [self](const QString& identity) {
    if (!self || self->disposed_) return;
    self->applyLocalMute(identity);
    self->notify();
  };
  listener.participantLeft = [self](const QString& identity) {
    if (!self || self->disposed_) return;
    self->activeSpeakers_.erase(identity);
    self->notify();
  };
  listener.activeSpeakersChanged = [self](const QStringList& identities) {
    if (!self || self->disposed_) return;
    self->activeSpeakers_ = std::set<QString>(identities.begin(), identities.end());
    self->notify();
  };
  listener.trackSubscribed = [self](const QString& identity) {
    if (!self || self->disposed_) return;
    self->applyLocalMute(identity);
  };
  room_->setListener(std::move(listener));
  // The user's mutes are also applied to participants already in the room when the listener is
  // set.
  for (const QString& identity : room_->participants()) applyLocalMute(identity);
}

void VoiceChatController::applyLocalMute(const QString& identity) {
  if (!room_ || !room_->participants().contains(identity)) return;
  // A locally muted player is unsubscribed, so only this user stops hearing them. Unknown
  // identities are ignored.
  room_->setSubscribed(identity, !isLocallyMuted(identity));
}

void VoiceChatController::enableMicrophone() {
  if (!room_) return;
  QPointer<VoiceChatController> self(this);
  const int generation = generation_;
  // selfMuted_ stays true until the platform confirms. A refusal sets micDenied_ and still reports
  // the (muted) state.
  room_->setMicrophoneEnabled(true, [self, generation](bool ok, const QString& error) {
    if (!self || self->disposed_ || generation != self->generation_) return;
    if (ok) {
      self->micDenied_ = false;
      self->selfMuted_ = false;
      debugLine(QStringLiteral("opened local mic"));
    } else {
      self->micDenied_ = true;
      debugLine(QStringLiteral("microphone refused: %1").arg(error));
      if (self->services_.report) {
        self->services_.report(VoiceReportLevel::error, QStringLiteral("Voice microphone failed: ") + error, {});
      }
    }
    self->reportMute();
    self->notify();
  });
}

void VoiceChatController::toggleSelfMute() {
  if (disposed_) return;
  switch (state_) {
    case VoiceConnectionState::connected:
      if (selfMuted_) {
        enableMicrophone();
      } else {
        // Muting takes effect in the state at once, without waiting for the platform's answer.
        room_->setMicrophoneEnabled(false, [](bool, const QString&) {});
        selfMuted_ = true;
        debugLine(QStringLiteral("muted local mic"));
        reportMute();
        notify();
      }
      return;
    case VoiceConnectionState::connecting:
      // While connecting, the tap is remembered and joined() opens the microphone.
      unmuteOnConnect_ = true;
      return;
    case VoiceConnectionState::idle:
    case VoiceConnectionState::error:
      // With no known match there is no room to join, so the tap does nothing.
      if (!matchId_) return;
      cancelIdleTimer();
      unmuteOnConnect_ = true;
      connectRoom(*matchId_);
      return;
  }
}

void VoiceChatController::setEnabled(bool enabled) {
  if (disposed_ || enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled) {
    // Turning voice on connects only when there is a match and someone else is present; otherwise
    // updatePresence connects later.
    if (matchId_ && othersPresent_) connectRoom(*matchId_);
  } else {
    leave();
  }
  notify();
}

void VoiceChatController::toggleParticipantMute(const QString& identity) {
  if (disposed_) return;
  // erase returns 0 when the identity was not muted, so the same call toggles in both directions.
  // The set is not cleared by leave(), so mutes carry over to a new room.
  if (!locallyMuted_.erase(identity)) locallyMuted_.insert(identity);
  applyLocalMute(identity);
  notify();
}

void VoiceChatController::leave() {
  cancelIdleTimer();
  // Raising the generation makes every pending token, connect and microphone callback a no-op.
  ++generation_;
  if (live == this) live = nullptr;
  if (joining_) {
    // A join in flight: its room is released now and never lands.
    debugLine(QStringLiteral("dropping a join in flight"));
    joining_->releaseListener();
    joining_->disconnect();
    joining_.reset();
  }
  std::unique_ptr<VoiceRoom> room = std::move(room_);
  // Read before selfMuted_ is reset, so that only a microphone that was open is reported as
  // closed.
  const bool wasOpen = !selfMuted_;
  // Only a visible change is told: leaving a room that was never joined (a
  // pause, an exit, a closed page) rebuilds nothing that shows voice, and
  // such a leave can come while the window that shows it is going.
  const bool changes = state_ != VoiceConnectionState::idle || wasOpen || !activeSpeakers_.empty();
  state_ = VoiceConnectionState::idle;
  selfMuted_ = true;
  unmuteOnConnect_ = false;
  activeSpeakers_.clear();
  if (changes) notify();
  if (wasOpen) reportMute();
  if (room) {
    debugLine(QStringLiteral("leaving room of %1").arg(idText(matchId_)));
    // The listener is released before disconnecting.
    room->releaseListener();
    room->disconnect();
  }
}

void VoiceChatController::dispose() {
  if (disposed_) return;
  // Disposed first, so that leaving notifies nobody and no continuation
  // reaches the mute callback; the server still hears, now, that an open
  // microphone closed.
  const bool wasOpen = !selfMuted_;
  disposed_ = true;
  leave();
  // notify and reportMute are no-ops once disposed_ is set, so the closing mute is sent directly.
  if (wasOpen && onMuteChanged_) onMuteChanged_(true);
  // All receivers of changed() are cut off, so later emissions reach nobody.
  disconnect(this, &VoiceChatController::changed, nullptr, nullptr);
}

}  // namespace zolv
