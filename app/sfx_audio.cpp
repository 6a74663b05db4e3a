#include "sfx_audio.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QSoundEffect>
#include <QUrl>

#include <exception>
#include <stdexcept>

#include "widgets/paint/preferences.h"

// The sounds are compiled into the static shell library; its resources are
// registered by hand.
static void initSoundResources() { Q_INIT_RESOURCE(sounds); }

namespace zolv {

QString tableSoundAsset(TableSound sound) {
  switch (sound) {
    case TableSound::taking: return QStringLiteral("audio/sfx/taking.wav");
    case TableSound::playing: return QStringLiteral("audio/sfx/playing.wav");
    case TableSound::tap: return QStringLiteral("audio/sfx/tap.wav");
    case TableSound::kot: return QStringLiteral("audio/sfx/kot.wav");
    case TableSound::gKot: return QStringLiteral("audio/sfx/g-kot.wav");
  }
  return {};
}

AudioClip* SfxAudio::clipFor(TableSound sound) {
  if (const auto found = clips_.find(sound); found != clips_.end()) return found->second.get();
  if (failed_.count(sound) != 0) return nullptr;
  try {
    auto clip = loader_.load(tableSoundAsset(sound));
    AudioClip* raw = clip.get();
    clips_[sound] = std::move(clip);
    return raw;
  } catch (...) {
    failed_.insert(sound);
    return nullptr;
  }
}

void SfxAudio::play(TableSound sound) {
  if (isSoundMuted()) return;
  AudioClip* clip = clipFor(sound);
  if (clip == nullptr) return;
  try {
    clip->play();
  } catch (...) {
    // A sound that cannot play is no reason to disturb the table.
  }
}

StickerSoundBackend stickerSoundBackend(AudioClipLoader& loader) {
  StickerSoundBackend backend;
  backend.load = [&loader](const QString& asset, std::function<void(StickerSoundBackend::Play)> done) {
    StickerSoundBackend::Play play;
    try {
      std::shared_ptr<AudioClip> clip = loader.load(asset);
      play = [clip] {
        try {
          clip->play();
        } catch (...) {
          // A sticker that cannot sound still shows.
        }
      };
    } catch (...) {
      // An empty play: the sticker stays silent for the run.
    }
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [done = std::move(done), play = std::move(play)] { done(play); });
  };
  backend.isMuted = [] { return isSoundMuted(); };
  return backend;
}

namespace {

class SoundEffectClip final : public AudioClip {
 public:
  explicit SoundEffectClip(const QUrl& source) { effect_.setSource(source); }
  void play() override {
    if (effect_.status() == QSoundEffect::Error) return;
    effect_.play();
  }

 private:
  QSoundEffect effect_;
};

}  // namespace

SoundEffectClips::SoundEffectClips() { initSoundResources(); }

std::unique_ptr<AudioClip> SoundEffectClips::load(const QString& asset) {
  const QString path = QStringLiteral(":/assets/") + asset;
  if (!QFile::exists(path)) throw std::runtime_error("no sound asset " + asset.toStdString());
  return std::make_unique<SoundEffectClip>(QUrl(QStringLiteral("qrc") + path));
}

}  // namespace zolv
