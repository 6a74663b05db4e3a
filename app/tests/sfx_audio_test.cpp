// The table's sound effects over fake clips, the real clips' assets, and the
// tap at the start of the player's turn.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <vector>

#include "event_loop_support.h"
#include "platform/haptic_feedback.h"
#include "platform/key_value_store.h"
#include "sfx_audio.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/sticker_audio.h"
#include "testing/doubles/platform_fakes.h"

namespace zolv::sfx_audio_test {
namespace {

class SfxAudioTest : public ::testing::Test {
 protected:
  void SetUp() override { setAppSoundPreference(&sound); }
  void TearDown() override { setAppSoundPreference(nullptr); }

  MemoryKeyValueStore store;
  ScopedKeyValueStore useStore{&store};
  SoundPreference sound;
  FakeAudioClips clips;
  SfxAudio sfx{clips};
  ScopedTableSounds installed{&sfx};
};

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
  clips.failing.insert("audio/stickers/g-kot.wav");
  setStickerSoundBackend(stickerSoundBackend(clips));
  playStickerSound("sticker:kot");
  EXPECT_TRUE(clips.plays.empty());  // the load is answered on the event loop
  spinUntil([&] { return clips.plays.count("audio/stickers/kot.wav") != 0; });
  playStickerSound("sticker:kot");
  playStickerSound("sticker:g_kot");
  QCoreApplication::processEvents();
  playStickerSound("sticker:g_kot");
  sound.setMuted(true);
  playStickerSound("sticker:kot");
  EXPECT_EQ(clips.loads, (std::map<QString, int>{{"audio/stickers/kot.wav", 1}, {"audio/stickers/g-kot.wav", 1}}));
  EXPECT_EQ(clips.plays, (std::map<QString, int>{{"audio/stickers/kot.wav", 2}}));
  setStickerSoundBackend({});
}

TEST(SfxAudioAssets, EveryEffectIsCompiledInAndLoadsReady) {
  SoundEffectClips real;  // registers the resources
  for (TableSound s : {TableSound::taking, TableSound::playing, TableSound::tap, TableSound::kot, TableSound::gKot}) {
    const QString asset = tableSoundAsset(s);
    SCOPED_TRACE(asset.toStdString());
    EXPECT_NO_THROW(real.load(asset));
    // Decoding needs no audio device: the status is the decoder's verdict.
    QSoundEffect effect;
    effect.setSource(QUrl(QStringLiteral("qrc:/assets/") + asset));
    spinUntil([&] { return effect.status() == QSoundEffect::Ready || effect.status() == QSoundEffect::Error; });
    EXPECT_EQ(effect.status(), QSoundEffect::Ready);
  }
  EXPECT_THROW(real.load("audio/sfx/none.wav"), std::runtime_error);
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
  for (const Case& c : {
           Case{"the first turn after creation", {true}, {light}},
           Case{"rebuilds during one turn", {true, true, true}, {light}},
           Case{"a second turn", {true, false, true}, {light, light}},
           Case{"others acting", {false, false, false}, {}},
           Case{"a turn after others acted", {false, false, true, true, false}, {light}},
       }) {
    RecordingHaptics recorded;
    ScopedHaptics installed{&recorded};
    TurnPlayHaptic haptic;
    for (const bool mine : c.reports) haptic.update(mine);
    EXPECT_EQ(recorded.events, c.taps) << c.name;
  }
}

}  // namespace
}  // namespace zolv::sfx_audio_test
