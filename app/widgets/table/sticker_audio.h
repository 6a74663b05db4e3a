#pragma once

// Sticker sounds: one clip per sticker for the whole run, loaded at its first
// play. Plays that start while the load runs share it; a second play of a
// sticker whose sound still runs restarts it from the beginning; a failed load
// stays failed (silently) for the run. Muting is read at every play.
//
// The kit plays no audio itself: the shell installs a backend over its
// sound-effect player. Without one, nothing plays.

#include <QString>

#include <functional>

namespace zolv {

struct StickerSoundBackend {
  // Restarts the loaded clip from the beginning.
  using Play = std::function<void()>;
  // Loads the asset ("audio/stickers/kot.wav") and calls `done` once, on the
  // event loop, with the clip's play function, or with an empty one on failure.
  std::function<void(const QString& asset, std::function<void(Play)> done)> load;
  std::function<bool()> isMuted;
};

// Installs the backend; the clips and pending loads of the run are dropped
// (tests install a fresh recording backend per case).
void setStickerSoundBackend(StickerSoundBackend backend);

// Plays the sticker's sound unless muted; returns at once. Unknown codes play
// nothing.
void playStickerSound(const QString& code);

}  // namespace zolv
