#pragma once

// Voice chat at one online table: joins the match's voice room lazily (when
// another human opens his microphone, the user opens his own, or voice chat is
// switched on), leaves a room in which every microphone is off after 5 s,
// switches the user's microphone, mutes other players for the user alone and
// tracks who is speaking. Every change of the user's own microphone goes to
// the game server through the mute callback.
//
// At most one controller holds a room at any time. After dispose() nothing
// notifies or calls the mute callback any more, and a join still in flight
// releases its room when it lands.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "multiplayer/voice_token_client.h"
#include "platform/beat_scheduler.h"
#include "platform/crash_reports.h"
#include "platform/voice_room.h"

namespace zolv {

enum class VoiceConnectionState { idle, connecting, connected, error };

using VoiceReportLevel = CrashReportLevel;

class VoiceChatController : public QObject {
  Q_OBJECT

 public:
  inline static constexpr std::chrono::seconds kCredentialsReuse{570};
  inline static constexpr std::chrono::seconds kIdleLeave{5};
  inline static constexpr int kJoinAttempts = 3;

  struct Services {
    VoiceRooms* rooms = nullptr;              // not owned
    VoiceTokenSource* tokens = nullptr;       // not owned
    BeatScheduler* scheduler = nullptr;       // not owned
    // Crash reporting: level, message, tags; the app's crash reports
    // (`captureCrashMessage`) when not set.
    std::function<void(VoiceReportLevel, const QString&, const std::map<QString, QString>&)> report;
  };

  VoiceChatController(bool enabled, std::function<void(bool muted)> onMuteChanged, Services services,
                      QObject* parent = nullptr);
  ~VoiceChatController() override;

  void updatePresence(bool anyOtherUnmuted, bool othersPresent, const std::optional<QString>& matchId);
  void connectRoom(const QString& matchId);
  void leave();
  void toggleSelfMute();
  void setEnabled(bool enabled);
  void toggleParticipantMute(const QString& identity);
  bool isLocallyMuted(const QString& identity) const { return locallyMuted_.count(identity) != 0; }
  bool isSpeaking(const QString& identity) const { return activeSpeakers_.count(identity) != 0; }
  bool isSelfSpeaking() const;
  void dispose();

  bool enabled() const { return enabled_; }
  bool othersPresent() const { return othersPresent_; }
  const std::optional<QString>& matchId() const { return matchId_; }
  VoiceConnectionState state() const { return state_; }
  bool selfMuted() const { return selfMuted_; }
  bool micDenied() const { return micDenied_; }
  bool isDisposed() const { return disposed_; }
  // False when this version has no voice client.
  bool voiceAvailable() const;

 Q_SIGNALS:
  void changed();

 private:
  void notify();
  void reportMute();
  void join(int generation, int attempt);
  void attemptWith(int generation, int attempt, const VoiceCredentials& credentials);
  void attemptFailed(int generation, int attempt, const QString& error);
  void joined(int generation);
  void enableMicrophone();
  void wireListener();
  void applyLocalMute(const QString& identity);
  void cancelIdleTimer();
  void startIdleTimer();

  bool enabled_;
  std::function<void(bool)> onMuteChanged_;
  Services services_;
  bool othersPresent_ = false;
  std::optional<QString> matchId_;
  VoiceConnectionState state_ = VoiceConnectionState::idle;
  bool selfMuted_ = true;
  bool micDenied_ = false;
  bool disposed_ = false;
  int generation_ = 0;
  bool unmuteOnConnect_ = false;
  BeatScheduler::TimerId idleTimer_ = 0;
  std::unique_ptr<VoiceRoom> room_;
  std::unique_ptr<VoiceRoom> joining_;
  std::optional<VoiceCredentials> credentials_;
  std::optional<BeatTime> credentialsFetchedAt_;
  std::set<QString> locallyMuted_;
  std::set<QString> activeSpeakers_;
};

}  // namespace zolv
