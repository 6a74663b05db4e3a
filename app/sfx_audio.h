#pragma once

// The table's sound effects, installed at start-up as the app's
// TableSoundPlayer. Each effect's clip is loaded on its first play and kept
// for the run; every play is silent while sound effects are muted. A clip
// that fails to load leaves its effect silent for the rest of the run, with
// no message.

#include <QAudioFormat>
#include <QByteArray>

#include <map>
#include <memory>
#include <set>

#include "platform/audio_clip.h"
#include "platform/table_sounds.h"
#include "widgets/table/sticker_audio.h"

namespace zolv {

// "audio/sfx/taking.wav", ..., "audio/sfx/g-kot.wav".
QString tableSoundAsset(TableSound sound);

class SfxAudio final : public TableSoundPlayer {
 public:
  explicit SfxAudio(AudioClipLoader& loader) : loader_(loader) {}
  void play(TableSound sound) override;

 private:
  AudioClip* clipFor(TableSound sound);

  AudioClipLoader& loader_;
  std::map<TableSound, std::unique_ptr<AudioClip>> clips_;
  std::set<TableSound> failed_;
};

// The kit's sticker sounds over the same clips: each load is answered on the
// event loop, and every play is silent while sound effects are muted
// (`isSoundMuted`). `loader` must outlive the installed backend.
StickerSoundBackend stickerSoundBackend(AudioClipLoader& loader);

// A WAV file's samples and their format. Integer PCM of 8, 16 or 32 bits or
// 32-bit float, in one or two channels; anything else, and any chunk that
// runs past the end, throws std::runtime_error naming what is wrong.
struct PcmSound {
  QAudioFormat format;
  QByteArray samples;
};
PcmSound decodeWav(const QByteArray& file);

// The real clips: the sounds compiled into the app as Qt resources
// (":/assets/<asset>"), decoded when loaded and played on the default audio
// output. Not through QSoundEffect: its shared loader can hand a load to its
// loading thread just as that thread ends, and the sound then stays silent
// for the run.
class SoundEffectClips final : public AudioClipLoader {
 public:
  SoundEffectClips();
  std::unique_ptr<AudioClip> load(const QString& asset) override;
};

}  // namespace zolv
