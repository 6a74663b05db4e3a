// Reactions on show per seat, their expiry, the catalogues, sticker sounds and
// the bounded sticker decode. Time is a hand-stepped scheduler.

#include <gtest/gtest.h>


#include <chrono>
#include <functional>
#include <map>
#include <vector>

#include "platform/beat_scheduler.h"
#include "session/emotes.h"
#include "session/stickers.h"
#include "widgets/table/reactions.h"
#include "widgets/table/sticker_audio.h"
#include "widgets/table/sticker_image.h"

namespace zolv::kit_reactions_test {
namespace {

using std::chrono::milliseconds;

// A recording sound backend: loads complete when the test says so.
struct SoundRig {
  // Checks the emote and sticker catalogues, ReactionController's per-seat bookkeeping and expiry,
  // the shared sticker sound loader, and the sticker image cache. Time comes from a
  // ManualBeatScheduler that moves only when a test advances it, so expiry can be checked to the
  // millisecond. While it lives, SoundRig installs a recording sound backend: every load request
  // is counted and parked with its completion. finishLoads later hands back either a play function
  // or an empty one, so each test decides when and whether a clip becomes playable. The destructor
  // installs an empty backend again.
  SoundRig() {
    // The second function is asked for the muted state and reads the field at call time, so
    // changing `muted` between plays takes effect at once.
    setStickerSoundBackend({[this](const QString& asset, std::function<void(StickerSoundBackend::Play)> done) {
                              ++loads[asset];
                              // The completion is stored rather than called, so each load stays
                              // pending until finishLoads.
                              pendingLoads.push_back({asset, std::move(done)});
                            },
                            [this] { return muted; }});
  }
  ~SoundRig() { setStickerSoundBackend({}); }

  void finishLoads(bool ok) {
    // The pending list is moved out first, so a completion that starts another load appends to a
    // fresh list instead of the one being walked. clear() makes the moved-from vector certainly
    // empty.
    auto pending = std::move(pendingLoads);
    pendingLoads.clear();
    for (auto& [asset, done] : pending) {
      // The asset name is copied by value because the play lambda lives on after this iteration.
      const QString a = asset;
      // An empty Play is what a failed load hands back.
      done(ok ? StickerSoundBackend::Play([this, a] { ++plays[a]; }) : StickerSoundBackend::Play());
    }
  }

  bool muted = false;
  std::map<QString, int> loads;
  std::map<QString, int> plays;
  std::vector<std::pair<QString, std::function<void(StickerSoundBackend::Play)>>> pendingLoads;
};

const QString kKotSound = QStringLiteral("audio/stickers/kot.wav");

TEST(ReactionCatalogues, CodesAreExactAndInTrayOrder) {
  ASSERT_EQ(emotes().size(), 6u);
  ASSERT_EQ(stickers().size(), 4u);
  EXPECT_EQ(emotes()[4].code, "hurry_up");
  EXPECT_EQ(emotes()[4].label, "Hurry up");
  EXPECT_EQ(emojiByCode().at("nice"), QString::fromUtf8("\U0001F44D"));
  EXPECT_EQ(stickers()[2].label, "Haath bandh!");
  EXPECT_EQ(imageByCode().at("sticker:g_kot"), "assets/images/stickers/g-kot.png");
  struct Case {
    const char* code;
    bool emote;
    bool sticker;
  };
  // Codes match exactly. A different case, a bare sticker name, the prefix alone and the empty
  // string belong to neither catalogue.
  for (const Case& c : std::vector<Case>{{"nice", true, false},
                                         {"gg", true, false},
                                         {"Nice", false, false},
                                         {"", false, false},
                                         {"sticker:kot", false, true},
                                         {"sticker:cutcutcut", false, true},
                                         {"sticker:", false, false},
                                         {"kot", false, false}}) {
    EXPECT_EQ(isEmoteCode(QString::fromUtf8(c.code)), c.emote) << c.code;
    EXPECT_EQ(isStickerCode(QString::fromUtf8(c.code)), c.sticker) << c.code;
    // For every one of these codes, stickerDefFor finds a definition exactly when isStickerCode is
    // true.
    EXPECT_EQ(stickerDefFor(QString::fromUtf8(c.code)) != nullptr, c.sticker) << c.code;
  }
}

TEST(ReactionController, ASecondEmoteReplacesTheFirstAndKeepsItsFullLifetime) {
  ManualBeatScheduler clock;
  ReactionController reactions(clock);
  int changes = 0;
  QObject::connect(&reactions, &ReactionController::changed, [&changes] { ++changes; });
  reactions.showEmote(2, QStringLiteral("nice"));
  // 3000 ms into the first emote's life, the same code arrives again for the same seat.
  clock.advance(milliseconds(3000));
  reactions.showEmote(2, QStringLiteral("nice"));
  EXPECT_EQ(changes, 2);
  const auto shown = reactions.emotes();
  ASSERT_EQ(shown.count(2), 1u);
  // The repeat gets id 2 because ids count up across shows.
  EXPECT_EQ(shown.at(2).id, 2);  // same code, new id: the bubble replays
  // At 4500 ms the first emote's timer fires. Its id has been replaced, so it removes nothing and
  // emits no change.
  clock.advance(milliseconds(1500));  // the first one's timer: removes nothing
  EXPECT_TRUE(reactions.hasActiveReaction(2));
  EXPECT_EQ(changes, 2);
  clock.advance(milliseconds(2999));
  EXPECT_TRUE(reactions.hasActiveReaction(2));
  // The replacement expires exactly 4500 ms after its own show: 1500 + 2999 + 1.
  clock.advance(milliseconds(1));
  EXPECT_FALSE(reactions.hasActiveReaction(2));
  EXPECT_EQ(changes, 3);
  // emotes() returned a copy, so the earlier snapshot still lists seat 2.
  EXPECT_EQ(shown.count(2), 1u) << "a caller's copy does not change under it";
}

TEST(ReactionController, EmoteAndStickerOnOneSeatExpireEachOnItsOwnTimer) {
  SoundRig rig;
  ManualBeatScheduler clock;
  ReactionController reactions(clock);
  reactions.showEmote(1, QStringLiteral("wow"));
  clock.advance(milliseconds(1000));
  reactions.showSticker(1, QStringLiteral("sticker:kot"));
  // Both kinds share one id counter: the emote took 1, so the sticker takes 2.
  EXPECT_EQ(reactions.stickers().at(1).id, 2) << "one id counter for both kinds";
  // At 4500 ms the emote ends. The sticker was shown at 1000 ms, so it still has 1000 ms left and
  // ends at 5500.
  clock.advance(milliseconds(3500));
  EXPECT_TRUE(reactions.emotes().empty());
  EXPECT_TRUE(reactions.hasActiveReaction(1));
  clock.advance(milliseconds(1000));
  EXPECT_FALSE(reactions.hasActiveReaction(1));
}

TEST(ReactionController, WrongCatalogueAndEmptyCodesDoNothing) {
  SoundRig rig;
  ManualBeatScheduler clock;
  ReactionController reactions(clock);
  int changes = 0;
  QObject::connect(&reactions, &ReactionController::changed, [&changes] { ++changes; });
  // Each kind rejects codes from the other catalogue and empty codes. Nothing changes or notifies,
  // no sound is loaded and no timer is scheduled.
  reactions.showEmote(0, QStringLiteral("sticker:kot"));
  reactions.showSticker(0, QStringLiteral("nice"));
  reactions.showEmote(0, QString());
  reactions.showSticker(0, QString());
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(reactions.hasActiveReaction(0));
  EXPECT_TRUE(rig.loads.empty());
  EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(ReactionController, NothingChangesOrNotifiesAfterDispose) {
  SoundRig rig;
  ManualBeatScheduler clock;
  ReactionController reactions(clock);
  reactions.showEmote(0, QStringLiteral("gg"));
  reactions.showSticker(3, QStringLiteral("sticker:g_kot"));
  int changes = 0;
  QObject::connect(&reactions, &ReactionController::changed, [&changes] { ++changes; });
  // dispose cancels both pending expiry timers. Later advances and shows neither change the state
  // nor notify, so the two reactions shown before stay listed.
  reactions.dispose();
  EXPECT_EQ(clock.pendingCount(), 0u);
  clock.advance(milliseconds(5000));
  reactions.showEmote(1, QStringLiteral("gg"));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(reactions.emotes().size(), 1u);
  EXPECT_EQ(reactions.stickers().size(), 1u);
}

TEST(StickerSound, OneClipPerStickerSharedLoadRestartedOnEveryPlay) {
  SoundRig rig;
  ManualBeatScheduler clock;
  ReactionController reactions(clock);
  reactions.showSticker(0, QStringLiteral("sticker:kot"));
  // A second seat shows the same sticker while its clip is still loading, and that play waits on
  // the same load.
  reactions.showSticker(1, QStringLiteral("sticker:kot"));
  EXPECT_EQ(rig.loads[kKotSound], 1) << "the second play shares the pending load";
  rig.finishLoads(true);
  // Finishing the single load plays once for each request that waited on it.
  EXPECT_EQ(rig.plays[kKotSound], 2);
  // Once loaded, a play reuses the clip without a new load.
  reactions.showSticker(0, QStringLiteral("sticker:kot"));
  EXPECT_EQ(rig.loads[kKotSound], 1);
  EXPECT_EQ(rig.plays[kKotSound], 3);
  // Seat 0 replaced its own sticker, so only two seats are listed.
  EXPECT_EQ(reactions.stickers().size(), 2u);
}

TEST(StickerSound, MutedIsReadAtEveryPlayAndAFailedLoadStaysSilent) {
  SoundRig rig;
  rig.muted = true;
  // The muted flag is checked before loading, so a muted play starts no load at all.
  playStickerSound(QStringLiteral("sticker:kot"));
  EXPECT_TRUE(rig.loads.empty());
  rig.muted = false;
  playStickerSound(QStringLiteral("sticker:kot"));
  // After the load fails, the next kot play neither reloads nor plays. The unknown code loads
  // nothing, so the count stays at 1.
  rig.finishLoads(false);
  playStickerSound(QStringLiteral("sticker:kot"));
  playStickerSound(QStringLiteral("sticker:nope"));
  EXPECT_EQ(rig.loads[kKotSound], 1);
  EXPECT_TRUE(rig.plays.empty());
  EXPECT_TRUE(rig.pendingLoads.empty());
}

TEST(StickerImage, CacheSizeIsBoundedAndTheDecodeFollowsIt) {
  // The cache edge is the scale times the logical size: 1.5 × 154 = 231. Scale 5 would give 770
  // and is capped at 640. Size 0 still yields 1.
  EXPECT_EQ(stickerCachePx(1.5, 154), 231);
  EXPECT_EQ(stickerCachePx(5, 154), 640);
  EXPECT_EQ(stickerCachePx(1, 0), 1);
  for (const StickerDef& def : stickers()) {
    for (const QString& asset : {def.imageAsset, def.thumbAsset}) {
      // Every sticker image and thumbnail decodes with its longer side at exactly the requested
      // 231 px.
      const QImage image = cachedStickerAsset(asset, 231);
      ASSERT_FALSE(image.isNull()) << asset.toStdString();
      EXPECT_EQ(std::max(image.width(), image.height()), 231) << asset.toStdString();
    }
  }
  // An asset that does not exist yields a null image.
  EXPECT_TRUE(cachedStickerAsset(QStringLiteral("assets/images/stickers/none.png"), 64).isNull());
}

}  // namespace
}  // namespace zolv::kit_reactions_test
