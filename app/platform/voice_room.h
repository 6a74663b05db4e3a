#pragma once

// A voice room of the voice service, behind the few operations the voice-chat
// controller needs: connect with an address and a token, switch the local
// microphone, subscribe to or drop a remote participant's audio, and hear of
// participants joining and leaving, active speakers and subscribed tracks.
// Participants are known by an identity text (a seat's user id).
//
// The service's media client cannot be built into this version, so the app's
// rooms come from UnavailableVoiceRooms: it makes none and says so, and the
// controller reports voice as unavailable without asking for a token.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zolv {

class VoiceRoom {
 public:
  // A finished operation: ok, or the error text.
  using Done = std::function<void(bool ok, const QString& error)>;

  struct Listener {
    std::function<void(const QString& identity)> participantJoined;
    std::function<void(const QString& identity)> participantLeft;
    std::function<void(const QStringList& identities)> activeSpeakersChanged;
    std::function<void(const QString& identity)> trackSubscribed;
  };

  virtual ~VoiceRoom() = default;

  // Events go to `listener` until releaseListener(); they arrive on the event
  // loop, never inside a call of the controller.
  virtual void setListener(Listener listener) = 0;
  virtual void releaseListener() = 0;
  // Identities of the remote participants now in the room.
  virtual QStringList participants() const = 0;
  virtual QString localIdentity() const = 0;
  // `done` is called once, later, on the event loop; never after the room
  // is destroyed.
  virtual void connect(const QString& url, const QString& token, Done done) = 0;
  virtual void setMicrophoneEnabled(bool enabled, Done done) = 0;
  // Subscribes to, or drops, every audio track of a remote participant.
  virtual void setSubscribed(const QString& identity, bool subscribed) = 0;
  virtual void disconnect() = 0;
};

class VoiceRooms {
 public:
  virtual ~VoiceRooms() = default;
  // False when this version has no voice client.
  virtual bool available() const = 0;
  virtual std::unique_ptr<VoiceRoom> create() = 0;
};

class UnavailableVoiceRooms final : public VoiceRooms {
 public:
  bool available() const override { return false; }
  std::unique_ptr<VoiceRoom> create() override { return nullptr; }
};

}  // namespace zolv
