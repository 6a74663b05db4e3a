#pragma once

// Scripted voice rooms and tokens for the voice-chat controller's tests:
// connects and microphone switches finish when the test says so (or at once),
// participants and events are set by the test, every call is recorded.

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "multiplayer/voice_token_client.h"
#include "platform/voice_room.h"

namespace zolv {

struct FakeVoiceRoomLog {
  int created = 0;
  int connects = 0;
  int disconnects = 0;
  int destroyed = 0;
  std::vector<QString> urls;
  std::vector<bool> micCalls;
  std::map<QString, bool> subscribed;
};

class FakeVoiceRoom final : public VoiceRoom {
 public:
  FakeVoiceRoom(FakeVoiceRoomLog& log, QStringList participants, std::deque<bool>& connectResults,
                std::deque<bool>& micResults, bool landAtOnce)
      : log_(log),
        participants_(std::move(participants)),
        connectResults_(connectResults),
        micResults_(micResults),
        landAtOnce_(landAtOnce) {}
  ~FakeVoiceRoom() override { ++log_.destroyed; }

  void setListener(Listener listener) override { listener_ = std::move(listener); }
  void releaseListener() override { listener_ = {}; }
  QStringList participants() const override { return participants_; }
  QString localIdentity() const override { return QStringLiteral("me"); }
  void connect(const QString& url, const QString&, Done done) override {
    ++log_.connects;
    log_.urls.push_back(url);
    pendingConnect_ = std::move(done);
    if (landAtOnce_) land();
  }
  void setMicrophoneEnabled(bool enabled, Done done) override {
    log_.micCalls.push_back(enabled);
    bool ok = true;
    if (enabled && !micResults_.empty()) {
      ok = micResults_.front();
      micResults_.pop_front();
    }
    done(ok, ok ? QString() : QStringLiteral("permission refused"));
  }
  void setSubscribed(const QString& identity, bool subscribed) override { log_.subscribed[identity] = subscribed; }
  void disconnect() override { ++log_.disconnects; }

  // Finishes the connect with the next scripted result (success by default).
  void land() {
    if (!pendingConnect_) return;
    bool ok = true;
    if (!connectResults_.empty()) {
      ok = connectResults_.front();
      connectResults_.pop_front();
    }
    Done done = std::move(pendingConnect_);
    pendingConnect_ = {};
    done(ok, ok ? QString() : QStringLiteral("connect refused"));
  }
  bool connectPending() const { return static_cast<bool>(pendingConnect_); }

  // Room events, as the service would send them.
  void join(const QString& identity) {
    participants_.push_back(identity);
    if (listener_.participantJoined) listener_.participantJoined(identity);
  }
  void speakers(const QStringList& identities) {
    if (listener_.activeSpeakersChanged) listener_.activeSpeakersChanged(identities);
  }
  bool listening() const { return static_cast<bool>(listener_.participantJoined); }

 private:
  FakeVoiceRoomLog& log_;
  QStringList participants_;
  std::deque<bool>& connectResults_;
  std::deque<bool>& micResults_;
  bool landAtOnce_;
  Listener listener_;
  Done pendingConnect_;
};

class FakeVoiceRooms final : public VoiceRooms {
 public:
  bool available() const override { return true; }
  std::unique_ptr<VoiceRoom> create() override {
    ++log.created;
    auto room = std::make_unique<FakeVoiceRoom>(log, participants, connectResults, micResults, landAtOnce);
    last = room.get();
    return room;
  }

  FakeVoiceRoomLog log;
  QStringList participants;
  std::deque<bool> connectResults;
  std::deque<bool> micResults;
  bool landAtOnce = true;
  // The room made last (valid while the controller holds it).
  FakeVoiceRoom* last = nullptr;
};

// Answers every fetch at once with fresh credentials, or with the scripted
// failures first.
class FakeVoiceTokens final : public VoiceTokenSource {
 public:
  void fetch(const QString& matchId, Done done) override {
    ++fetches;
    matchIds.push_back(matchId);
    if (!failures.empty()) {
      const QString error = failures.front();
      failures.pop_front();
      done(std::nullopt, error);
      return;
    }
    done(VoiceCredentials{QStringLiteral("tok-%1").arg(fetches), QStringLiteral("wss://127.0.0.1/room?x=%1").arg(fetches)},
         QString());
  }

  int fetches = 0;
  std::vector<QString> matchIds;
  std::deque<QString> failures;
};

}  // namespace zolv
