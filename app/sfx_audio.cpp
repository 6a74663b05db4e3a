#include "sfx_audio.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QAudioDevice>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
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

std::uint32_t readLe(const QByteArray& bytes, qsizetype at, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(at + i))) << (8 * i);
  return value;
}

[[noreturn]] void badWav(const char* what) { throw std::runtime_error(std::string("WAV: ") + what); }

// The samples of one sound as the sink reads them: from the start on each
// play, once through. Its size and what is left are known, so the sink starts
// output as soon as the whole of a short sound is queued.
class PcmSource final : public QIODevice {
 public:
  explicit PcmSource(QByteArray samples) : samples_(std::move(samples)) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  void rewind() {
    seek(0);
    offset_ = 0;
  }
  qint64 size() const override { return samples_.size(); }
  qint64 bytesAvailable() const override { return samples_.size() - offset_; }
  bool atEnd() const override { return offset_ >= samples_.size(); }

 protected:
  qint64 readData(char* data, qint64 len) override {
    const qint64 n = std::min(len, samples_.size() - offset_);
    if (n <= 0) return 0;
    std::memcpy(data, samples_.constData() + offset_, static_cast<std::size_t>(n));
    offset_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray samples_;
  qint64 offset_ = 0;
};

// One decoded sound over the default audio output, its sink made on the first
// play that finds an output. A play while the sound runs starts it again; the
// sink is stopped once the whole sound has been handed over and has played.
class PcmClip final : public AudioClip {
 public:
  explicit PcmClip(PcmSound sound) : format_(sound.format), source_(std::move(sound.samples)) {}

  void play() override {
    if (!sink_) {
      const QAudioDevice device = QMediaDevices::defaultAudioOutput();
      if (device.isNull()) return;  // no output: the table stays silent
      sink_ = std::make_unique<QAudioSink>(device, format_);
      QObject::connect(sink_.get(), &QAudioSink::stateChanged, sink_.get(), [this](QAudio::State state) {
        if (state == QAudio::IdleState && source_.atEnd()) sink_->stop();
      });
    }
    sink_->stop();
    source_.rewind();
    sink_->start(&source_);
  }

 private:
  QAudioFormat format_;
  PcmSource source_;  // declared before the sink, which reads it until destroyed
  std::unique_ptr<QAudioSink> sink_;
};

}  // namespace

PcmSound decodeWav(const QByteArray& file) {
  if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE") badWav("not a RIFF WAVE file");
  PcmSound sound;
  bool haveFormat = false;
  qsizetype at = 12;
  while (at + 8 <= file.size()) {
    const QByteArray id = file.mid(at, 4);
    const qsizetype size = readLe(file, at + 4, 4);
    const qsizetype body = at + 8;
    if (size > file.size() - body) badWav("a chunk runs past the end of the file");
    if (id == "fmt ") {
      if (size < 16) badWav("the format chunk is too short");
      const std::uint32_t codec = readLe(file, body, 2);
      const int channels = static_cast<int>(readLe(file, body + 2, 2));
      const int rate = static_cast<int>(readLe(file, body + 4, 4));
      const std::uint32_t bits = readLe(file, body + 14, 2);
      if (channels < 1 || channels > 2) badWav("only mono and stereo are played");
      if (rate < 1000 || rate > 192000) badWav("the sample rate is out of range");
      QAudioFormat::SampleFormat sample = QAudioFormat::Unknown;
      if (codec == 1 && bits == 8) sample = QAudioFormat::UInt8;
      if (codec == 1 && bits == 16) sample = QAudioFormat::Int16;
      if (codec == 1 && bits == 32) sample = QAudioFormat::Int32;
      if (codec == 3 && bits == 32) sample = QAudioFormat::Float;
      if (sample == QAudioFormat::Unknown) badWav("only 8, 16 or 32-bit PCM and 32-bit float are played");
      sound.format.setSampleFormat(sample);
      sound.format.setChannelCount(channels);
      sound.format.setSampleRate(rate);
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) badWav("the samples come before their format");
      const qsizetype frame = sound.format.bytesPerFrame();
      sound.samples = file.mid(body, size - size % frame);
      if (sound.samples.isEmpty()) badWav("there are no samples");
      return sound;
    }
    at = body + size + (size % 2);  // chunks are padded to an even length
  }
  badWav("there is no data chunk");
}

SoundEffectClips::SoundEffectClips() { initSoundResources(); }

std::unique_ptr<AudioClip> SoundEffectClips::load(const QString& asset) {
  QFile file(QStringLiteral(":/assets/") + asset);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("no sound asset " + asset.toStdString());
  try {
    return std::make_unique<PcmClip>(decodeWav(file.readAll()));
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(asset.toStdString() + ": " + e.what());
  }
}

}  // namespace zolv
