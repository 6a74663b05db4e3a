#pragma once

// How the round voice-chat button looks: a 52-pixel disc on black at 35 %
// opacity with a 24-pixel microphone (open, or crossed out), teal while the
// user talks, red while connected and muted, grey otherwise; a grey ring
// spinner while connecting; a pulsing icon while the user speaks. The button
// itself (online play) drives it from the voice-chat controller.

#include <QRectF>
#include <QRgb>
#include <QString>

class QPainter;

namespace zolv {

inline constexpr double kVoiceButtonSize = 52;
inline constexpr QRgb kVoiceTeal = 0xFF4FD1C5;
inline constexpr QRgb kVoiceRed = 0xFFE2574C;
inline constexpr QRgb kVoiceGrey = 0xFF8A8F99;

struct VoiceButtonLook {
  bool enabled = true;
  bool connecting = false;
  bool connected = false;
  bool selfMuted = true;
  bool micDenied = false;
  // Icon opacity (the speaking pulse), 0..1.
  double iconOpacity = 1;
  // Spinner turn, 0..1.
  double spin = 0;
};

QRgb voiceButtonIconColor(const VoiceButtonLook& look);
QString voiceButtonTooltip(const VoiceButtonLook& look, bool voiceAvailable);
void paintVoiceChatButton(QPainter& p, const QRectF& box, const VoiceButtonLook& look);

}  // namespace zolv
