/*
 * Implements the emote and sticker bubbles on a shared base that runs an AnimationController from
 * 0 to 1 over 4.2 s and repaints on each value change. Setting an emote or sticker passes its id
 * to showId, which restarts the run only for a new id. Each bubble's static paint looks up the
 * code, applies reactionBubbleMotion at the current t and draws the emoji or sticker into a
 * centred box; installReactionBubbles registers both for the seats.
 */
#include "widgets/table/reaction_bubble_views.h"

#include <QPainter>

#include <algorithm>

#include "session/emotes.h"
#include "session/stickers.h"
#include "widgets/paint/animation_controller.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/emoji_text.h"
#include "widgets/table/sticker_image.h"

namespace zolv {

namespace {

constexpr double kEmoteLift = 4;
constexpr double kStickerLift = 6;
// Emoji glyph size inside the 129-pixel box.
constexpr double kEmoteFontPx = 93;

// Scale about the box's centre, then the lift, then the opacity.
void applyMotion(QPainter& p, const QRectF& box, const ReactionBubbleMotion& m) {
  p.translate(0, m.lift);
  p.translate(box.center());
  p.scale(m.scale, m.scale);
  p.translate(-box.center());
  // Opacity is multiplied, not replaced, so a painter already partly transparent stays so.
  p.setOpacity(p.opacity() * m.opacity);
}

}  // namespace

ReactionBubbleMotion reactionBubbleMotion(double t, double liftPx) {
  // Example with liftPx 4: at t = 0.035, pop is 0.5 and the lift 2 pixels; from t = 0.07 the lift
  // is 0 and the scale settles at 0.4 + 0.6 times the curve's end value; at t = 0.97, fade is 1 -
  // 0.03 / 0.06 = 0.5, so opacity 0.5, reaching 0 at t = 1.
  const double pop = std::clamp(t / 0.07, 0.0, 1.0);
  const double fade = t < 0.94 ? 1.0 : std::clamp(1 - (t - 0.94) / 0.06, 0.0, 1.0);
  // easeOutBack overshoots before settling, which pushes the scale briefly above its final value;
  // the opacity is clamped, the scale is not.
  return {0.4 + 0.6 * curves::easeOutBack().valueForProgress(pop), std::clamp(pop * fade, 0.0, 1.0),
          liftPx * (1 - pop)};
}

void installReactionBubbles() {
  // The first factory builds emote bubbles, the second sticker bubbles.
  setReactionBubbleFactory({[](const ActiveEmote& emote, QWidget* parent) -> QWidget* {
                              return new EmoteBubble(emote, parent);
                            },
                            [](const ActiveSticker& sticker, QWidget* parent) -> QWidget* {
                              return new StickerBubble(sticker, parent);
                            }});
}

ReactionBubble::ReactionBubble(QWidget* parent, FrameClock* clock)
    : QWidget(parent), controller_(new AnimationController(kReactionBubbleRunMs, this, clock)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  // qOverload picks the no-argument update slot from QWidget's overloads.
  connect(controller_, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

ReactionBubble::~ReactionBubble() = default;

double ReactionBubble::t() const { return controller_->value(); }

void ReactionBubble::showId(std::optional<std::int64_t> id) {
  // No reaction clears id_, so the same id arriving again after it replays; a repeat of the
  // current id only repaints.
  const bool replay = id && (!id_ || *id_ != *id);
  id_ = id;
  if (replay) play();
  update();
}

void ReactionBubble::play() {
  // Stopping and resetting to 0 before forward restarts from the beginning even mid-run.
  controller_->stop();
  controller_->setDurationMs(kReactionBubbleRunMs);
  controller_->setValue(0);
  controller_->forward();
}

EmoteBubble::EmoteBubble(std::optional<ActiveEmote> emote, QWidget* parent, FrameClock* clock)
    : ReactionBubble(parent, clock) {
  setEmote(std::move(emote));
}

void EmoteBubble::setEmote(std::optional<ActiveEmote> emote) {
  emote_ = std::move(emote);
  showId(emote_ ? std::optional<std::int64_t>(emote_->id) : std::nullopt);
}

QSize EmoteBubble::sizeHint() const {
  // An unknown code asks for no room at all.
  const bool known = emote_ && isEmoteCode(emote_->code);
  return known ? QSize(static_cast<int>(kEmoteBubbleBox), static_cast<int>(kEmoteBubbleBox)) : QSize(0, 0);
}

void EmoteBubble::paint(QPainter& p, const QRectF& box, const QString& code, double t) {
  const auto it = emojiByCode().find(code);
  // An unknown code draws nothing.
  if (it == emojiByCode().end()) return;
  p.save();
  applyMotion(p, box, reactionBubbleMotion(t, kEmoteLift));
  paintEmoji(p, box, it->second, kEmoteFontPx);
  p.restore();
}

void EmoteBubble::paintEvent(QPaintEvent*) {
  if (!emote_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The box is centred in the widget, which may be larger than the box.
  const QRectF box((width() - kEmoteBubbleBox) / 2, (height() - kEmoteBubbleBox) / 2, kEmoteBubbleBox, kEmoteBubbleBox);
  paint(p, box, emote_->code, t());
}

StickerBubble::StickerBubble(std::optional<ActiveSticker> sticker, QWidget* parent, FrameClock* clock)
    : ReactionBubble(parent, clock) {
  setSticker(std::move(sticker));
}

void StickerBubble::setSticker(std::optional<ActiveSticker> sticker) {
  sticker_ = std::move(sticker);
  showId(sticker_ ? std::optional<std::int64_t>(sticker_->id) : std::nullopt);
}

QSize StickerBubble::sizeHint() const {
  const bool known = sticker_ && isStickerCode(sticker_->code);
  return known ? QSize(static_cast<int>(kStickerBubbleBox), static_cast<int>(kStickerBubbleBox)) : QSize(0, 0);
}

void StickerBubble::paint(QPainter& p, const QRectF& box, const QString& code, double t, double devicePixelRatio) {
  const auto it = imageByCode().find(code);
  if (it == imageByCode().end()) return;
  p.save();
  applyMotion(p, box, reactionBubbleMotion(t, kStickerLift));
  paintStickerAsset(p, box, it->second, devicePixelRatio, kStickerBubbleBox);
  p.restore();
}

void StickerBubble::paintEvent(QPaintEvent*) {
  if (!sticker_) return;
  QPainter p(this);
  const QRectF box((width() - kStickerBubbleBox) / 2, (height() - kStickerBubbleBox) / 2, kStickerBubbleBox,
                   kStickerBubbleBox);
  // The screen's pixel ratio is passed so the sticker image is decoded at the screen's density.
  paint(p, box, sticker_->code, t(), devicePixelRatioF());
}

}  // namespace zolv
