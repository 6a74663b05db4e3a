// sound_gen --out DIR     writes the sounds into DIR (assets/audio): the table's
//                         effects in sfx/, the stickers' sounds in stickers/
// sound_gen --check DIR   exits 1 when a file in DIR differs from what it makes
//
// The sound effects are synthesised here rather than recorded, so that the
// repository carries its own source for every sound. Each effect is a sum of
// a few decaying partials and a short noise burst, written as 16-bit mono PCM
// WAV at 44.1 kHz (a format every audio output plays). Noise comes from
// a fixed linear congruential generator, so the output is the same on every
// run and `--check` can compare it byte for byte with the committed files.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 44100;

// A partial: a sine whose frequency glides exponentially from `from` to `to`
// (Hz) over `glideS`, at `gain`, decaying with time constant `decayS`, and
// starting `delayS` after the effect begins.
struct Partial {
  double from;
  double to;
  double glideS;
  double gain;
  double decayS;
  double delayS = 0;
};

struct Effect {
  const char* file;
  double seconds;
  std::vector<Partial> partials;
  double noiseGain;    // the impact's noise burst
  double noiseDecayS;
};

class Noise {
 public:
  double next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
  }

 private:
  std::uint32_t state_ = 0x5eedu;
};

std::vector<double> synthesise(const Effect& effect) {
  const int n = static_cast<int>(effect.seconds * kRate);
  std::vector<double> out(static_cast<std::size_t>(n), 0.0);
  for (const Partial& p : effect.partials) {
    double phase = 0;
    for (int i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kRate - p.delayS;
      if (t < 0) continue;
      const double glide = std::min(1.0, t / p.glideS);
      const double freq = p.from * std::pow(p.to / p.from, glide);
      phase += 2 * std::numbers::pi * freq / kRate;
      // A 2 ms attack keeps the onset from clicking.
      const double attack = std::min(1.0, t / 0.002);
      out[static_cast<std::size_t>(i)] += p.gain * attack * std::exp(-t / p.decayS) * std::sin(phase);
    }
  }
  Noise noise;
  double low = 0;  // a one-pole low-pass makes the burst a thump, not a hiss
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    low += 0.18 * (noise.next() - low);
    out[static_cast<std::size_t>(i)] += effect.noiseGain * std::exp(-t / effect.noiseDecayS) * low;
  }
  // Fade the last 30 ms to silence and normalise to 0.89 of full scale.
  const int fade = kRate * 30 / 1000;
  for (int i = std::max(0, n - fade); i < n; ++i) out[static_cast<std::size_t>(i)] *= static_cast<double>(n - i) / fade;
  double peak = 1e-9;
  for (double s : out) peak = std::max(peak, std::abs(s));
  for (double& s : out) s *= 0.89 / peak;
  return out;
}

void putLe(QByteArray& bytes, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

QByteArray wav(const std::vector<double>& samples) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  QByteArray bytes;
  bytes.append("RIFF");
  putLe(bytes, 36 + dataBytes, 4);
  bytes.append("WAVEfmt ");
  putLe(bytes, 16, 4);          // fmt chunk size
  putLe(bytes, 1, 2);           // PCM
  putLe(bytes, 1, 2);           // mono
  putLe(bytes, kRate, 4);
  putLe(bytes, kRate * 2, 4);   // byte rate
  putLe(bytes, 2, 2);           // block align
  putLe(bytes, 16, 2);          // bits per sample
  bytes.append("data");
  putLe(bytes, dataBytes, 4);
  for (double s : samples) {
    const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767));
    putLe(bytes, static_cast<std::uint16_t>(v), 2);
  }
  return bytes;
}

// The slam of a clean sweep: a low body blow that drops in pitch, with a
// bright metallic ring over it (inharmonic partials, like struck plate).
const Effect kKot{"sfx/kot.wav",
                  0.9,
                  {{150, 48, 0.16, 1.0, 0.16},
                   {95, 60, 0.10, 0.6, 0.09},
                   {612, 604, 0.5, 0.22, 0.32},
                   {1137, 1130, 0.5, 0.16, 0.24},
                   {1711, 1705, 0.5, 0.11, 0.18},
                   {2594, 2590, 0.5, 0.06, 0.12}},
                  0.9,
                  0.035};

// The slam against the hakem: deeper and longer, a second blow 90 ms after
// the first and a wider, lower ring with a rising shimmer on top.
const Effect kGKot{"sfx/g-kot.wav",
                   1.3,
                   {{120, 38, 0.22, 1.0, 0.22},
                    {80, 44, 0.14, 0.7, 0.12},
                    {110, 40, 0.18, 0.7, 0.16, 0.09},
                    {468, 462, 0.6, 0.24, 0.45},
                    {873, 866, 0.6, 0.18, 0.34},
                    {1329, 1320, 0.6, 0.13, 0.26},
                    {1880, 2640, 0.7, 0.07, 0.30, 0.05}},
                   1.0,
                   0.05};

// The skip of a cut: a short dry wooden tick.
const Effect kTap{"sfx/tap.wav", 0.16, {{1800, 1500, 0.02, 0.5, 0.012}, {900, 820, 0.03, 0.4, 0.02}}, 0.7, 0.006};

// A card lifted from the hand: a soft papery swish with a faint rise.
const Effect kTaking{"sfx/taking.wav", 0.22, {{520, 760, 0.12, 0.25, 0.05}}, 1.0, 0.04};

// A card put down on the felt: a muted slap with a low body.
const Effect kPlaying{"sfx/playing.wav", 0.3, {{210, 120, 0.06, 0.8, 0.05}, {1300, 1200, 0.05, 0.2, 0.015}}, 1.0, 0.02};

// The stickers' sounds: short bright motifs, one note after another.
const Effect kStickerKot{"stickers/kot.wav",
                         0.8,
                         {{523, 523, 0.1, 0.8, 0.12}, {659, 659, 0.1, 0.8, 0.12, 0.12}, {784, 784, 0.1, 1.0, 0.25, 0.24}},
                         0.2,
                         0.02};
const Effect kStickerGKot{"stickers/g-kot.wav",
                          1.1,
                          {{392, 392, 0.1, 0.8, 0.12},
                           {523, 523, 0.1, 0.8, 0.12, 0.12},
                           {659, 659, 0.1, 0.8, 0.12, 0.24},
                           {1046, 1046, 0.1, 1.0, 0.3, 0.36}},
                          0.2,
                          0.02};
const Effect kStickerHaathBandh{"stickers/haath-bandh.wav",
                                0.7,
                                {{330, 247, 0.3, 1.0, 0.18}, {165, 123, 0.3, 0.6, 0.2, 0.18}},
                                0.5,
                                0.03};
const Effect kStickerCutCutCut{"stickers/cutcutcut.wav",
                               0.6,
                               {{2200, 1800, 0.02, 0.6, 0.02},
                                {2200, 1800, 0.02, 0.6, 0.02, 0.15},
                                {2200, 1800, 0.02, 0.6, 0.02, 0.30},
                                {700, 650, 0.05, 0.3, 0.05, 0.30}},
                               0.6,
                               0.01};

int usage() {
  std::fprintf(stderr, "usage: sound_gen --out DIR | --check DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return usage();
  const QString mode = QString::fromLocal8Bit(argv[1]);
  const QDir dir(QString::fromLocal8Bit(argv[2]));
  if (mode != QLatin1String("--out") && mode != QLatin1String("--check")) return usage();
  int differing = 0;
  for (const Effect* effect :
       {&kKot, &kGKot, &kTap, &kTaking, &kPlaying, &kStickerKot, &kStickerGKot, &kStickerHaathBandh, &kStickerCutCutCut}) {
    const QByteArray bytes = wav(synthesise(*effect));
    QFile file(dir.filePath(QString::fromLatin1(effect->file)));
    if (mode == QLatin1String("--out")) {
      if (!QDir().mkpath(QFileInfo(file.fileName()).absolutePath()) || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "sound_gen: cannot write %s\n", qPrintable(file.fileName()));
        return 1;
      }
      std::printf("%s: %lld bytes\n", qPrintable(file.fileName()), static_cast<long long>(bytes.size()));
    } else if (!file.open(QIODevice::ReadOnly) || file.readAll() != bytes) {
      std::fprintf(stderr, "sound_gen: %s differs from the generator's output\n", qPrintable(file.fileName()));
      ++differing;
    }
  }
  return differing == 0 ? 0 : 1;
}
