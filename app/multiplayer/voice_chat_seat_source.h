#pragma once

// The table's view of an online table's voice chat: the seats, the in-game
// menu and a player's card read and switch the voice controller through this.

#include <QPointer>

#include "multiplayer/voice_chat_controller.h"
#include "widgets/table/seat_voice_source.h"

namespace zolv {

class VoiceChatSeatSource final : public SeatVoiceSource {
  Q_OBJECT

 public:
  // Follows `controller` (not owned) until it is destroyed; after that the
  // table reads no speakers or mutes and the switches do nothing.
  explicit VoiceChatSeatSource(VoiceChatController* controller, QObject* parent = nullptr);

  bool isSpeaking(const QString& userId) const override;
  bool isLocallyMuted(const QString& userId) const override;
  bool enabled() const override;
  void setEnabled(bool enabled) override;
  void toggleParticipantMute(const QString& userId) override;

 private:
  QPointer<VoiceChatController> controller_;
};

}  // namespace zolv
