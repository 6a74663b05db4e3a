#pragma once

// The bubbles that show a seat's reaction: an emote's emoji (129-pixel box)
// and a sticker's picture (154-pixel box). Each pops up from 40 % size with a
// slight overshoot over the first 7 % of a 4.2 s run, rises a few pixels into
// place, and fades out over the last 6 %. A new id replays the motion; the
// same reaction again, or none, does not. Unknown codes show nothing. Bubbles
// ignore the pointer, so taps reach the table.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "widgets/table/reaction_bubbles.h"

namespace zolv {

class AnimationController;
class FrameClock;

inline constexpr double kReactionBubbleRunMs = 4200;

struct ReactionBubbleMotion {
  double scale = 1;
  double opacity = 1;
  double lift = 0;  // pixels below the bubble's place
};

// The motion at run value t (0..1); `liftPx` is 4 for emotes, 6 for stickers.
ReactionBubbleMotion reactionBubbleMotion(double t, double liftPx);

// Installs the two bubbles below as the seats' reaction bubbles.
void installReactionBubbles();

// What both bubbles share: the run controller, the replay on a new id, and
// letting the pointer through.
class ReactionBubble : public QWidget {
  Q_OBJECT

 public:
  ~ReactionBubble() override;
  // The run value, 0..1.
  double t() const;

 protected:
  ReactionBubble(QWidget* parent, FrameClock* clock);
  // A new reaction id (none for no reaction): replays when it is not none and
  // differs from the previous one.
  void showId(std::optional<std::int64_t> id);

 private:
  void play();

  std::optional<std::int64_t> id_;
  AnimationController* controller_;
};

class EmoteBubble : public ReactionBubble {
  Q_OBJECT

 public:
  explicit EmoteBubble(std::optional<ActiveEmote> emote, QWidget* parent = nullptr, FrameClock* clock = nullptr);

  void setEmote(std::optional<ActiveEmote> emote);
  QSize sizeHint() const override;

  // The bubble in `box` (129 square) at run value t.
  static void paint(QPainter& p, const QRectF& box, const QString& code, double t);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::optional<ActiveEmote> emote_;
};

class StickerBubble : public ReactionBubble {
  Q_OBJECT

 public:
  explicit StickerBubble(std::optional<ActiveSticker> sticker, QWidget* parent = nullptr, FrameClock* clock = nullptr);

  void setSticker(std::optional<ActiveSticker> sticker);
  QSize sizeHint() const override;

  // The bubble in `box` (154 square) at run value t; the picture is decoded
  // for `devicePixelRatio`.
  static void paint(QPainter& p, const QRectF& box, const QString& code, double t, double devicePixelRatio);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::optional<ActiveSticker> sticker_;
};

}  // namespace zolv
