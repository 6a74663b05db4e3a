#pragma once

// The reactions a seat shows (an emote or a sticker on show) and the hook
// through which the online table supplies the bubbles that animate them.
//
// The kit only places the bubbles: a 129-pixel box for an emote and a
// 154-pixel box for a sticker, centred on the seat's portrait and nudged
// away from it. What a bubble draws belongs to the reactions of online play,
// which installs its factory at start-up; until then no bubble is made and
// nothing is drawn.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace zolv {

inline constexpr double kEmoteBubbleBox = 129;
inline constexpr double kStickerBubbleBox = 154;

// An emote on show at a seat: its catalogue code and an id that changes with
// every new emote.
struct ActiveEmote {
  QString code;
  std::int64_t id = 0;
  friend bool operator==(const ActiveEmote&, const ActiveEmote&) = default;
};

// A sticker on show at a seat, likewise.
struct ActiveSticker {
  QString code;
  std::int64_t id = 0;
  friend bool operator==(const ActiveSticker&, const ActiveSticker&) = default;
};

struct ReactionBubbleFactory {
  // Each makes the bubble widget for a reaction, as a child of `parent`, or
  // returns null for none. The seat sizes and places it.
  std::function<QWidget*(const ActiveEmote&, QWidget* parent)> emote;
  std::function<QWidget*(const ActiveSticker&, QWidget* parent)> sticker;
};

// The factory of the run (by default it makes nothing).
const ReactionBubbleFactory& reactionBubbleFactory();
// Installs a factory; seats built afterwards use it.
void setReactionBubbleFactory(ReactionBubbleFactory factory);

}  // namespace zolv
