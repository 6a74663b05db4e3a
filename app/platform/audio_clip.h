#pragma once

// Short sounds behind a small interface, so that the logic of who loads and
// plays what is tested without audio hardware: a loader makes one clip per
// asset, a clip plays (restarting when it is still running). The shell's real
// loader decodes WAVs and plays them on the audio output; tests use a
// FakeAudioClips, which counts loads and plays and can fail.

#include <QString>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace zolv {

class AudioClip {
 public:
  virtual ~AudioClip() = default;
  // Starts the sound and returns at once; a clip still loading plays when ready.
  virtual void play() = 0;
};

class AudioClipLoader {
 public:
  virtual ~AudioClipLoader() = default;
  // A clip for the asset ("audio/sfx/tap.wav", relative to the asset folder);
  // throws when the asset cannot be had.
  virtual std::unique_ptr<AudioClip> load(const QString& asset) = 0;
};

}  // namespace zolv
