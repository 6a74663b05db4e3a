// Gallery entries of the reactions: the picker over a table corner (closed or
// open, with or without the voice button), the emote and sticker bubbles at
// any point of their run, each sticker, and the voice-chat button.

#include <QPainter>

#include <vector>

#include "session/emotes.h"
#include "session/stickers.h"
#include "widgets/paint/theme.h"
#include "gallery/kit_gallery_entries.h"
#include "widgets/table/reaction_bubble_views.h"
#include "widgets/table/reaction_picker.h"
#include "widgets/table/sticker_image.h"
#include "widgets/table/voice_chat_button_look.h"

namespace zolv {

namespace {

// Registers the reaction pieces of the gallery. Each entry pairs a name, about text, state tokens,
// a default size, margins, a felt background and a paint function; each paint function reads the
// request's tokens and hands a box to a widget's static paint call. voiceLook turns tokens into
// the voice button's look for both the voice_button and reaction_picker entries. With no tokens
// the button is enabled, not connected and self-muted; "muted" connects it still muted, "open"
// connects it unmuted, and "connecting", "off" and "denied" each set one flag. pulse and spin fill
// the icon opacity and spin, each bounded to 0..1 in the call.
VoiceButtonLook voiceLook(const GalleryRequest& request) {
  VoiceButtonLook look;
  look.enabled = !request.has(QStringLiteral("off"));
  look.connecting = request.has(QStringLiteral("connecting"));
  look.connected = request.has(QStringLiteral("open")) || request.has(QStringLiteral("muted"));
  look.selfMuted = !request.has(QStringLiteral("open"));
  look.micDenied = request.has(QStringLiteral("denied"));
  look.iconOpacity = request.number(QStringLiteral("pulse"), 1, 0, 1);
  look.spin = request.number(QStringLiteral("spin"), 0.1, 0, 1);
  return look;
}

void paintVoiceButtonEntry(QPainter& p, QSizeF size, const GalleryRequest& request) {
  paintVoiceChatButton(p, QRectF(QPointF(0, 0), size), voiceLook(request));
}

// Stacks its pieces upward from a corner kPickerRightInset and kPickerBottomInset in from the
// lower right. The trigger comes first, then the voice button kPickerGap above it if asked, then
// the tray when open, all flush with `right`. The one "open" token both opens the tray and,
// through voiceLook, makes the voice button connected and unmuted.
void paintPickerEntry(QPainter& p, QSizeF size, const GalleryRequest& request) {
  const bool open = request.has(QStringLiteral("open"));
  const bool voice = request.has(QStringLiteral("voice"));
  double right = size.width() - kPickerRightInset;
  double bottom = size.height() - kPickerBottomInset;
  const QRectF trigger(right - kPickerTriggerSize, bottom - kPickerTriggerSize, kPickerTriggerSize, kPickerTriggerSize);
  p.setRenderHint(QPainter::Antialiasing);
  ReactionPicker::paintTrigger(p, trigger, open, false);
  // Moves the running bottom edge above the trigger and its gap, so the next piece sits over the
  // trigger instead of on it.
  bottom = trigger.top() - kPickerGap;
  if (voice) {
    const QRectF button(right - kVoiceButtonSize, bottom - kVoiceButtonSize, kVoiceButtonSize, kVoiceButtonSize);
    paintVoiceChatButton(p, button, voiceLook(request));
    bottom = button.top() - kPickerGap;
  }
  // The tray's lower-right corner goes at (right, bottom), above whatever was stacked before it.
  if (open) {
    const QSizeF tray = ReactionPicker::traySize();
    ReactionPicker::paintTray(p, QRectF(QPointF(right - tray.width(), bottom - tray.height()), tray), request.scale);
  }
}

void paintEmoteBubbleEntry(QPainter& p, QSizeF size, const GalleryRequest& request) {
  const QString code = request.value(QStringLiteral("code")).value_or(QStringLiteral("laugh"));
  // Centres the fixed bubble box: at the default size the picture equals the box and it sits at
  // 0,0, while a larger --size leaves even room on each side.
  const QRectF box((size.width() - kEmoteBubbleBox) / 2, (size.height() - kEmoteBubbleBox) / 2, kEmoteBubbleBox,
                   kEmoteBubbleBox);
  EmoteBubble::paint(p, box, code, request.number(QStringLiteral("t"), 0.5, 0, 1));
}

void paintStickerBubbleEntry(QPainter& p, QSizeF size, const GalleryRequest& request) {
  const QString code = request.value(QStringLiteral("code")).value_or(QStringLiteral("sticker:kot"));
  const QRectF box((size.width() - kStickerBubbleBox) / 2, (size.height() - kStickerBubbleBox) / 2, kStickerBubbleBox,
                   kStickerBubbleBox);
  StickerBubble::paint(p, box, code, request.number(QStringLiteral("t"), 0.5, 0, 1), request.scale);
}

// Lays the stickers left to right in square cells as tall as the picture, 8 apart; with thumb each
// one is drawn from its thumbAsset instead of its imageAsset.
void paintStickersEntry(QPainter& p, QSizeF size, const GalleryRequest& request) {
  const bool thumb = request.has(QStringLiteral("thumb"));
  const double cell = size.height();
  double x = 0;
  for (const StickerDef& def : stickers()) {
    paintStickerAsset(p, QRectF(x, 0, cell, cell), thumb ? def.thumbAsset : def.imageAsset, request.scale, cell);
    x += cell + 8;
  }
}

}  // namespace

void addReactionsGalleryEntries(std::vector<GalleryEntry>& entries) {
  const QColor felt = QColor::fromRgba(0xFF1E5B3F);
  entries.push_back({QStringLiteral("voice_button"),
                     QStringLiteral("the round voice-chat button (default: enabled, idle, muted)"),
                     {QStringLiteral("open"), QStringLiteral("muted"), QStringLiteral("connecting"),
                      QStringLiteral("off"), QStringLiteral("denied"), QStringLiteral("pulse=P"),
                      QStringLiteral("spin=S")},
                     QSizeF(kVoiceButtonSize, kVoiceButtonSize), QMarginsF(8, 8, 8, 8), felt, paintVoiceButtonEntry});
  entries.push_back({QStringLiteral("reaction_picker"),
                     QStringLiteral("the reaction trigger at a table's lower right, the tray when open"),
                     {QStringLiteral("open"), QStringLiteral("voice"), QStringLiteral("muted|open (voice button)")},
                     QSizeF(320, 640), QMarginsF(0, 0, 0, 0), felt, paintPickerEntry});
  entries.push_back({QStringLiteral("emote_bubble"), QStringLiteral("an emote's bubble at run value t"),
                     {QStringLiteral("code=CODE"), QStringLiteral("t=T")},
                     QSizeF(kEmoteBubbleBox, kEmoteBubbleBox), QMarginsF(16, 16, 16, 16), felt, paintEmoteBubbleEntry});
  entries.push_back({QStringLiteral("sticker_bubble"), QStringLiteral("a sticker's bubble at run value t"),
                     {QStringLiteral("code=CODE"), QStringLiteral("t=T")},
                     QSizeF(kStickerBubbleBox, kStickerBubbleBox), QMarginsF(16, 16, 16, 16), felt,
                     paintStickerBubbleEntry});
  // The default width fits four 154 cells and their three 8 gaps: 4 × 154 + 24 = 640, by 154 high.
  entries.push_back({QStringLiteral("stickers"), QStringLiteral("the four stickers (thumb: their tray pictures)"),
                     {QStringLiteral("thumb")}, QSizeF(4 * 154 + 24, 154), QMarginsF(8, 8, 8, 8), felt,
                     paintStickersEntry});
}

}  // namespace zolv
