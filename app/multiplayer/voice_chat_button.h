#pragma once

// The round microphone control of the lobby and the game screens' reaction
// tray, driven by the voice-chat controller: hidden (no size) unless another
// human is at the table; a tap toggles the user's microphone, or, with voice
// chat off, first asks whether to turn it on. Without a voice client in the
// build a tap says so on screen.

#include <QPointer>
#include <QWidget>

#include <functional>

#include "widgets/table/voice_chat_button_look.h"

namespace zolv {

class AnimationController;
class FrameClock;
class ModalOverlay;
class VoiceChatController;

inline constexpr const char* kVoiceOffDialogName = "voiceOffDialog";
inline constexpr const char* kVoiceUnavailableDialogName = "voiceUnavailableDialog";

// The dialog a tap with voice chat off opens in the window of `anchor`:
// "Voice chat is off", its text, "Cancel" and "Turn on voice chat"
// ("voiceOffConfirm", which accepts). A press outside or Escape cancels.
ModalOverlay* showVoiceOffDialog(QWidget* anchor);
// The dialog a tap opens when this build has no voice client: "Voice chat
// isn't available in this version" and "OK" ("voiceUnavailableOk").
ModalOverlay* showVoiceUnavailableDialog(QWidget* anchor);

class VoiceChatButton : public QWidget {
  Q_OBJECT

 public:
  // `setPreference` stores the voice-chat preference (on) when the user turns
  // voice chat on from the button's dialog.
  VoiceChatButton(VoiceChatController* controller, std::function<void(bool enabled)> setPreference,
                  QWidget* parent = nullptr, FrameClock* clock = nullptr);
  ~VoiceChatButton() override;

  QSize sizeHint() const override;
  VoiceButtonLook look() const;
  // The dialog of a tap with voice chat off, while it is open.
  ModalOverlay* offDialog() const;
  // The "isn't available" dialog of a tap without a voice client, while open.
  ModalOverlay* unavailableDialog() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void sync();
  void tap();
  void askToTurnOn();
  void sayUnavailable();

  QPointer<VoiceChatController> controller_;
  std::function<void(bool)> setPreference_;
  AnimationController* pulse_;
  AnimationController* spinner_;
  QPointer<ModalOverlay> dialog_;
  QPointer<ModalOverlay> unavailable_;
};

}  // namespace zolv
