/*
 * Adapts the voice controller to the table's SeatVoiceSource interface. Each query answers false,
 * and each switch does nothing, once the controller is destroyed, because the QPointer then reads
 * null.
 */
#include "multiplayer/voice_chat_seat_source.h"

namespace zolv {

VoiceChatSeatSource::VoiceChatSeatSource(VoiceChatController* controller, QObject* parent)
    : SeatVoiceSource(parent), controller_(controller) {
  // The controller's changed() is forwarded as the source's own changed(), so seats repaint on
  // every voice change.
  if (controller != nullptr) connect(controller, &VoiceChatController::changed, this, &SeatVoiceSource::changed);
}

bool VoiceChatSeatSource::isSpeaking(const QString& userId) const {
  return controller_ != nullptr && controller_->isSpeaking(userId);
}

bool VoiceChatSeatSource::isLocallyMuted(const QString& userId) const {
  return controller_ != nullptr && controller_->isLocallyMuted(userId);
}

bool VoiceChatSeatSource::enabled() const { return controller_ != nullptr && controller_->enabled(); }

void VoiceChatSeatSource::setEnabled(bool enabled) {
  if (controller_ != nullptr) controller_->setEnabled(enabled);
}

void VoiceChatSeatSource::toggleParticipantMute(const QString& userId) {
  if (controller_ != nullptr) controller_->toggleParticipantMute(userId);
}

}  // namespace zolv
