// The committed sounds (the table's effects and the stickers') are playable
// WAV files: 16-bit PCM, short, and not silent.

#include "tests/test_paths.h"
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace kit_sound_assets_test {
namespace {

// Reads a little-endian unsigned integer of `width` bytes starting at `at`, taking the last byte
// first so each earlier byte ends lowest; bytes 0x44 0xAC give 0xAC44, which is 44100. `at +
// width` must stay within `bytes`.
std::uint32_t le(const QByteArray& bytes, int at, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes.at(at + i));
  return v;
}

TEST(KitSoundAssets, TheSweepSoundsArePlayablePcm) {
  for (const char* name : {"sfx/kot.wav", "sfx/g-kot.wav", "sfx/tap.wav", "sfx/taking.wav", "sfx/playing.wav",
                           "stickers/kot.wav", "stickers/g-kot.wav", "stickers/haath-bandh.wav",
                           "stickers/cutcutcut.wav"}) {
    SCOPED_TRACE(name);
    QFile file(QString::fromUtf8(zolv::test_paths::sourceDir()) + QStringLiteral("/assets/audio/") + QString::fromLatin1(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The offsets below assume the plain 44-byte header: the RIFF header, a 16-byte fmt chunk, and
    // then the data chunk's tag and size at 36 and 40.
    ASSERT_GT(bytes.size(), 44);
    EXPECT_EQ(bytes.left(4), "RIFF");
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(le(bytes, 20, 2), 1u);   // PCM
    EXPECT_EQ(le(bytes, 22, 2), 1u);   // mono
    const std::uint32_t rate = le(bytes, 24, 4);
    EXPECT_EQ(le(bytes, 34, 2), 16u);  // bits
    EXPECT_EQ(bytes.mid(36, 4), "data");
    const std::uint32_t data = le(bytes, 40, 4);
    // The data chunk must run to the end of the file, with no chunks after it.
    ASSERT_EQ(static_cast<qsizetype>(data) + 44, bytes.size());
    // Mono 16-bit audio uses 2 bytes per sample, so the duration is data / 2 / rate; 88200 bytes
    // at 44100 Hz gives 1.0 s.
    EXPECT_LT(static_cast<double>(data) / 2 / rate, 1.5);
    int peak = 0;
    // `i + 1 < size` leaves out a trailing odd byte.
    for (qsizetype i = 44; i + 1 < bytes.size(); i += 2) {
      const auto s = static_cast<std::int16_t>(le(bytes, static_cast<int>(i), 2));
      peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    // The loudest sample must pass about half of the int16 full scale of 32767.
    EXPECT_GT(peak, 16000);
  }
}

}  // namespace
}  // namespace kit_sound_assets_test
