/*
 * Turns a VoiceButtonLook into what the round voice-chat button shows: the icon colour, the
 * tooltip text, and the painted disc with an optional spinner arc and microphone.
 * paintVoiceChatButton calls voiceButtonIconColor, so the painted icon and any caller asking for
 * the colour agree. All drawing is scaled from the kVoiceButtonSize design size to the box given.
 */
#include "widgets/table/voice_chat_button_look.h"

#include <QPainter>

#include "widgets/table/seat_icons.h"

namespace zolv {

QRgb voiceButtonIconColor(const VoiceButtonLook& look) {
  // Only an enabled and connected button gets a status colour; connecting, unconnected or
  // turned-off buttons all get kVoiceGrey.
  if (look.enabled && look.connected) return look.selfMuted ? kVoiceRed : kVoiceTeal;
  return kVoiceGrey;
}

QString voiceButtonTooltip(const VoiceButtonLook& look, bool voiceAvailable) {
  // The checks run in priority order, so a denied microphone is reported only for an enabled
  // button that is not connecting.
  if (!voiceAvailable) return QStringLiteral("Voice chat isn't available in this version");
  if (!look.enabled) return QString::fromUtf8("Voice chat is off \u2014 tap to turn on");
  if (look.connecting) return QString::fromUtf8("Connecting\u2026");
  if (look.micDenied) return QString::fromUtf8("Microphone access denied \u2014 tap to retry");
  if (look.selfMuted) return QStringLiteral("Unmute");
  return QStringLiteral("Mute yourself");
}

void paintVoiceChatButton(QPainter& p, const QRectF& box, const VoiceButtonLook& look) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // Design units to pixels: a 104-wide box gives s = 2, so the 24-unit icon is drawn 48 pixels
  // wide.
  const double s = box.width() / kVoiceButtonSize;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, static_cast<int>(0.35 * 255)));
  p.drawEllipse(box);
  const QPointF c = box.center();
  if (look.enabled && look.connecting) {
    const double r = 23 * s - 1 * s;
    p.setPen(QPen(QColor::fromRgba(kVoiceGrey), 2 * s, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // QPainter angles are sixteenths of a degree from three o'clock: spin 0 starts the arc at the
    // top and spin 0.25 at three o'clock, and the negative 100-degree span sweeps clockwise.
    const int start = static_cast<int>((90 - look.spin * 360) * 16);
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), start, -100 * 16);
  }
  const bool open = look.enabled && !look.selfMuted;
  const QRectF icon(c.x() - 12 * s, c.y() - 12 * s, 24 * s, 24 * s);
  // Multiplied, not replaced, so an opacity already on the painter still applies.
  p.setOpacity(p.opacity() * look.iconOpacity);
  paintMicrophoneIcon(p, icon, QColor::fromRgba(voiceButtonIconColor(look)),
                      open ? MicrophoneStyle::filled : MicrophoneStyle::crossed);
  p.restore();
}

}  // namespace zolv
