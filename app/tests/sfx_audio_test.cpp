// The table's sound effects over fake clips, the real clips' assets, and the
// tap at the start of the player's turn.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

#include "event_loop_support.h"
#include "platform/haptic_feedback.h"
#include "platform/key_value_store.h"
#include "session/stickers.h"
#include "sfx_audio.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/sticker_audio.h"
#include "testing/doubles/platform_fakes.h"

namespace zolv::sfx_audio_test {
namespace {

// Members are built in declaration order: the store's scope is in place before the preference and
// the sounds exist, and clips come before sfx, which is built from them. Destruction runs in
// reverse, so the table sounds are uninstalled before sfx and clips die.
class SfxAudioTest : public ::testing::Test {
 protected:
  void SetUp() override { setAppSoundPreference(&sound); }
  // The preference is a fixture member, so leaving it installed would point later code at a
  // destroyed object.
  void TearDown() override { setAppSoundPreference(nullptr); }

  MemoryKeyValueStore store;
  ScopedKeyValueStore useStore{&store};
  SoundPreference sound;
  FakeAudioClips clips;
  SfxAudio sfx{clips};
  ScopedTableSounds installed{&sfx};
};

// Muting skips the load as well as the play: five muted calls leave both maps empty, and the first
// call after unmuting loads and plays tap once.
TEST_F(SfxAudioTest, MutedPlaysLoadNothingAndUnmutingPlaysTheNext) {
  sound.setMuted(true);
  playTakingSound();
  playPlayingSound();
  playTapSound();
  playKotSound();
  playGKotSound();
  EXPECT_TRUE(clips.loads.empty());
  EXPECT_TRUE(clips.plays.empty());
  sound.setMuted(false);
  playTapSound();
  EXPECT_EQ(clips.loads, (std::map<QString, int>{{"audio/sfx/tap.wav", 1}}));
  EXPECT_EQ(clips.plays, (std::map<QString, int>{{"audio/sfx/tap.wav", 1}}));
}

// Clips are kept per asset: two kot calls give one load of kot.wav and two plays.
TEST_F(SfxAudioTest, EachEffectLoadsOnceAndPlaysEachTime) {
  playKotSound();
  playKotSound();
  playTakingSound();
  playPlayingSound();
  playGKotSound();
  EXPECT_EQ(clips.loads, (std::map<QString, int>{{"audio/sfx/kot.wav", 1},
                                                 {"audio/sfx/taking.wav", 1},
                                                 {"audio/sfx/playing.wav", 1},
                                                 {"audio/sfx/g-kot.wav", 1}}));
  EXPECT_EQ(clips.plays.at("audio/sfx/kot.wav"), 2);
}

// A failed load is not retried: kot.wav is loaded once across two calls and never played, while
// g-kot, a separate asset, still plays.
TEST_F(SfxAudioTest, AFailedLoadLeavesThatEffectSilentForTheRun) {
  clips.failing.insert("audio/sfx/kot.wav");
  playKotSound();
  playKotSound();
  playGKotSound();
  EXPECT_EQ(clips.loads.at("audio/sfx/kot.wav"), 1);
  EXPECT_EQ(clips.plays.count("audio/sfx/kot.wav"), 0u);
  EXPECT_EQ(clips.plays.at("audio/sfx/g-kot.wav"), 1);
}

// The kit's sticker sounds over the shell's clips and its sound preference.
TEST_F(SfxAudioTest, StickerSoundsPlayOverTheShellClipsUnlessMuted) {
  // The g-kot sticker's load fails, so both g_kot requests below must end in one load and no play.
  clips.failing.insert("audio/stickers/g-kot.wav");
  setStickerSoundBackend(stickerSoundBackend(clips));
  playStickerSound("sticker:kot");
  EXPECT_TRUE(clips.plays.empty());  // the load is answered on the event loop
  spinUntil([&] { return clips.plays.count("audio/stickers/kot.wav") != 0; });
  playStickerSound("sticker:kot");
  playStickerSound("sticker:g_kot");
  // Lets the failed g-kot load be answered before the second g_kot request, which must then not
  // load again.
  QCoreApplication::processEvents();
  playStickerSound("sticker:g_kot");
  sound.setMuted(true);
  // Muted after two kot plays, so the expected play count for kot stays at 2.
  playStickerSound("sticker:kot");
  EXPECT_EQ(clips.loads, (std::map<QString, int>{{"audio/stickers/kot.wav", 1}, {"audio/stickers/g-kot.wav", 1}}));
  EXPECT_EQ(clips.plays, (std::map<QString, int>{{"audio/stickers/kot.wav", 2}}));
  // The backend holds the fixture's clips, which die with the test.
  setStickerSoundBackend({});
}

// Every effect and sticker sound is compiled in and decodes to the format the
// generator writes; playing needs no audio device (with none, it is silent).
TEST(SfxAudioAssets, EverySoundIsCompiledInAndDecodes) {
  // Each asset is also played twice through a real clip; with no audio device this must still not
  // throw.
  SoundEffectClips real;  // registers the resources
  std::vector<QString> assets;
  for (TableSound s : {TableSound::taking, TableSound::playing, TableSound::tap, TableSound::kot, TableSound::gKot})
    assets.push_back(tableSoundAsset(s));
  for (const StickerDef& sticker : stickers()) assets.push_back(sticker.soundAsset);
  for (const QString& asset : assets) {
    SCOPED_TRACE(asset.toStdString());
    QFile file(QStringLiteral(":/assets/") + asset);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const PcmSound sound = decodeWav(file.readAll());
    EXPECT_EQ(sound.format.sampleRate(), 44100);
    EXPECT_EQ(sound.format.channelCount(), 1);
    EXPECT_EQ(sound.format.sampleFormat(), QAudioFormat::Int16);
    // 44 bytes is a RIFF header (12), a 16-byte fmt chunk (8 + 16) and the data header (8), so
    // each asset holds nothing else before its samples.
    EXPECT_EQ(sound.samples.size(), file.size() - 44);
    const std::unique_ptr<AudioClip> clip = real.load(asset);
    clip->play();
    clip->play();
  }
  // An asset that is not compiled in makes load throw rather than return a silent clip.
  EXPECT_THROW(real.load("audio/sfx/none.wav"), std::runtime_error);
}

// Low byte first: le(0x11223344, 4) gives 44 33 22 11, and with width 2 only 44 33 is kept.
QByteArray le(std::uint32_t value, int width) {
  QByteArray bytes;
  for (int i = 0; i < width; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
  return bytes;
}

// RIFF chunks start on even offsets, so an odd body gets one pad byte that its size field leaves
// out: chunk("LIST", "odd") is 4 + 4 + 3 + 1 = 12 bytes.
QByteArray chunk(const char* id, const QByteArray& body) {
  QByteArray bytes = QByteArray(id) + le(static_cast<std::uint32_t>(body.size()), 4) + body;
  if (body.size() % 2 != 0) bytes.append('\0');
  return bytes;
}

// Block align is the bytes of one frame and the byte rate is the rate times that: fmt(1, 2, 22050,
// 16) gives align 4 and byte rate 88200.
QByteArray fmt(std::uint32_t codec, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits) {
  const std::uint32_t align = channels * bits / 8;
  return chunk("fmt ", le(codec, 2) + le(channels, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) + le(bits, 2));
}

// The RIFF size counts the "WAVE" tag and every chunk after it, not the first 8 bytes.
QByteArray riff(const QByteArray& chunks) { return "RIFF" + le(4 + chunks.size(), 4) + "WAVE" + chunks; }

TEST(WavDecoding, ReadsPcmAfterOtherChunksAndRejectsWhatItCannotPlay) {
  const QByteArray samples("\x01\x00\x02\x00\x03\x00\x04\x00", 8);
  // The padded LIST chunk ahead of fmt must be stepped over, pad byte included, to reach the
  // format.
  const PcmSound stereo = decodeWav(riff(chunk("LIST", "odd") + fmt(1, 2, 22050, 16) + chunk("data", samples)));
  EXPECT_EQ(stereo.format.channelCount(), 2);
  EXPECT_EQ(stereo.format.sampleRate(), 22050);
  EXPECT_EQ(stereo.samples, samples);
  EXPECT_EQ(decodeWav(riff(fmt(3, 1, 48000, 32) + chunk("data", samples))).format.sampleFormat(), QAudioFormat::Float);
  // A trailing part frame is dropped rather than played as noise.
  EXPECT_EQ(decodeWav(riff(fmt(1, 2, 8000, 16) + chunk("data", samples.left(6)))).samples, samples.left(4));

  // Chopping 2 bytes leaves the data chunk declaring 8 bytes with only 6 present.
  QByteArray overlong = riff(fmt(1, 1, 44100, 16) + chunk("data", samples));
  overlong.chop(2);
  const struct {
    const char* name;
    QByteArray file;
  } bad[] = {
      {"empty", {}},
      {"not RIFF", "RIFX" + riff(fmt(1, 1, 44100, 16) + chunk("data", samples)).mid(4)},
      {"no data", riff(fmt(1, 1, 44100, 16))},
      {"data before its format", riff(chunk("data", samples) + fmt(1, 1, 44100, 16))},
      {"a chunk past the end", overlong},
      {"a short format", riff(chunk("fmt ", le(1, 2)) + chunk("data", samples))},
      {"compressed", riff(fmt(2, 1, 44100, 16) + chunk("data", samples))},
      {"24-bit", riff(fmt(1, 1, 44100, 24) + chunk("data", samples))},
      {"no channels", riff(fmt(1, 0, 44100, 16) + chunk("data", samples))},
      {"no whole frame", riff(fmt(1, 2, 44100, 32) + chunk("data", samples.left(4)))},
  };
  for (const auto& c : bad) EXPECT_THROW(decodeWav(c.file), std::runtime_error) << c.name;
}

// The screens report on every rebuild whether the player must act: one light
// impact as a turn begins (the first report included), none while it lasts or
// while others act.
TEST(TurnPlayHapticTest, ALightImpactOnceAtTheStartOfEachTurn) {
  constexpr HapticKind light = HapticKind::lightImpact;
  struct Case {
    const char* name;
    std::vector<bool> reports;
    std::vector<HapticKind> taps;
  };
  // A tap comes only when a report is true after a false one or after none, so the first true
  // report counts as a new turn.
  for (const Case& c : {
           Case{"the first turn after creation", {true}, {light}},
           Case{"rebuilds during one turn", {true, true, true}, {light}},
           Case{"a second turn", {true, false, true}, {light, light}},
           Case{"others acting", {false, false, false}, {}},
           Case{"a turn after others acted", {false, false, true, true, false}, {light}},
       }) {
    // Each case gets its own recorder and haptic, so no turn state carries over between cases.
    RecordingHaptics recorded;
    ScopedHaptics installed{&recorded};
    TurnPlayHaptic haptic;
    for (const bool mine : c.reports) haptic.update(mine);
    EXPECT_EQ(recorded.events, c.taps) << c.name;
  }
}

}  // namespace
}  // namespace zolv::sfx_audio_test
