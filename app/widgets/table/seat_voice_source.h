#pragma once

// The voice chat of one online table as the table's pieces see it: who is
// speaking, whom the user muted for himself, and the switches the in-game
// menu and a player's card offer. The online layer adapts its voice
// controller to this; offline tables have none. `changed` makes every reader
// show the new state.

#include <QObject>
#include <QString>

namespace zolv {

class SeatVoiceSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  virtual bool isSpeaking(const QString& userId) const = 0;
  virtual bool isLocallyMuted(const QString& userId) const = 0;
  // Voice chat at this table is on.
  virtual bool enabled() const = 0;
  // Joins or leaves this table's voice room at once.
  virtual void setEnabled(bool enabled) = 0;
  // Stops or resumes hearing one player on this device only.
  virtual void toggleParticipantMute(const QString& userId) = 0;

 Q_SIGNALS:
  void changed();
};

}  // namespace zolv
