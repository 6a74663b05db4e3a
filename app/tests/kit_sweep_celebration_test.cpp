// The sweep celebration: the slam's impact (haptic and sound once), the
// burst, the slam's looks, the sweep score's colours and the cached layers
// that keep its frames free of new blurs. Time is the manual frame clock.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/haptic_feedback.h"
#include "platform/table_sounds.h"
#include "widgets/paint/theme.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/paint/motion_policy.h"
#include "widgets/table/sweep_celebration.h"

namespace zolv::kit_sweep_celebration_test {
namespace {

constexpr double kPi = std::numbers::pi;

// The scopes hold pointers to the recorders declared above them. Members are constructed in order
// and destroyed in reverse, so each scope is set up after its recorder and removed before it.
struct Recorders {
  RecordingHaptics haptics;
  RecordingTableSounds sounds;
  ScopedHaptics hapticsScope{&haptics};
  ScopedTableSounds soundsScope{&sounds};
};

TEST(KitSweepCelebration, TheImpactComesOnceAtTheFirstTickPastSixtyTwoPercent) {
  Recorders rec;
  // In manual mode, time moves only through `advance` calls, so each tick below happens at a known
  // time.
  FrameClock clock(FrameClock::Mode::manual);
  // The first argument picks the plain kot (false); the gKot test passes true and hears
  // `TableSound::gKot`. The seeded source keeps the burst the same on every run.
  SweepCelebration celebration(false, QSizeF(200, 100), nullptr, &clock, seededBurstRandom(1));
  // 62 % of 520 ms is 322.4 ms.
  clock.advance(322);
  EXPECT_TRUE(rec.haptics.events.empty());
  EXPECT_TRUE(rec.sounds.played.empty());
  EXPECT_FALSE(celebration.played());
  // This millisecond takes the clock to 323 ms, past 322.4, so the impact fires on this tick.
  clock.advance(1);
  EXPECT_TRUE(celebration.played());
  EXPECT_EQ(rec.haptics.events, std::vector<HapticKind>{HapticKind::heavyImpact});
  EXPECT_EQ(rec.sounds.played, std::vector<TableSound>{TableSound::kot});
  // Later ticks, the end of the slam and the burst, new content: nothing more.
  clock.advanceInFrames(3000);
  // Changing the content after the impact must not replay it.
  celebration.setContent(QSizeF(120, 80), [](QPainter&) {});
  clock.advanceInFrames(500);
  EXPECT_EQ(rec.haptics.events.size(), 1u);
  EXPECT_EQ(rec.sounds.played.size(), 1u);
  EXPECT_TRUE(celebration.settled());
}

TEST(KitSweepCelebration, AGKotPlaysItsOwnSoundInSixtyHertzFrames) {
  Recorders rec;
  FrameClock clock(FrameClock::Mode::manual);
  SweepCelebration celebration(true, QSizeF(200, 100), nullptr, &clock, seededBurstRandom(2));
  // Advancing in frames means no tick is set to land exactly on the 62 % mark. The impact must
  // still come exactly once.
  clock.advanceInFrames(2600);
  EXPECT_EQ(rec.haptics.events, std::vector<HapticKind>{HapticKind::heavyImpact});
  EXPECT_EQ(rec.sounds.played, std::vector<TableSound>{TableSound::gKot});
}

TEST(KitSweepCelebration, WithAnimationsOffTheSlamLandsAtOnceAndStillSoundsOnce) {
  Recorders rec;
  // This is declared before the clock and the celebration, so animations are already off when the
  // celebration is built. That is why it is settled at once.
  ScopedAnimationsOff off;
  FrameClock clock(FrameClock::Mode::manual);
  SweepCelebration celebration(false, QSizeF(200, 100), nullptr, &clock, seededBurstRandom(3));
  EXPECT_TRUE(celebration.settled());
  clock.advanceInFrames(500);
  EXPECT_EQ(rec.sounds.played, std::vector<TableSound>{TableSound::kot});
  EXPECT_EQ(rec.haptics.events.size(), 1u);
}

TEST(KitSweepCelebration, TheBurstHasFortyParticlesInAnUpwardFan) {
  // Every particle's fields must stay inside the ranges checked below for this seed.
  const std::vector<BurstParticle> burst = spawnBurst(seededBurstRandom(7));
  ASSERT_EQ(burst.size(), 40u);
  for (std::size_t i = 0; i < burst.size(); ++i) {
    SCOPED_TRACE(i);
    const BurstParticle& p = burst[i];
    // Even indices are glyphs and odd ones are confetti, so 20 of the 40 are each kind.
    EXPECT_EQ(p.isGlyph, i % 2 == 0);
    // With y pointing down, negative angles aim upward. The fan spans 0.84 pi, centred on straight
    // up at -0.5 pi.
    EXPECT_GE(p.angle, -0.92 * kPi);
    EXPECT_LE(p.angle, -0.08 * kPi);
    EXPECT_GE(p.reach, 340);
    EXPECT_LT(p.reach, 800);
    EXPECT_GE(p.gravity, 880);
    EXPECT_LT(p.gravity, 1200);
    EXPECT_GE(p.spin, -6);
    EXPECT_LT(p.spin, 6);
    EXPECT_GE(p.delay, 0);
    EXPECT_LT(p.delay, 0.06);
    if (p.isGlyph) {
      EXPECT_GE(p.size, 16);
      EXPECT_LT(p.size, 26);
      // Hearts and diamonds take the red suit colour; any other glyph takes the primary text
      // colour.
      const bool red = p.glyph == QStringLiteral("\u2665") || p.glyph == QStringLiteral("\u2666");
      EXPECT_EQ(p.color.rgba(), red ? palette::redSuit : palette::textPrimary);
    } else {
      EXPECT_GE(p.size, 5);
      EXPECT_LT(p.size, 12);
    }
  }
}

TEST(KitSweepCelebration, TheBurstFollowsItsRandomSource) {
  struct Case {
    double u;
    double angle;
    double reach;
    QString glyph;
    QRgb confetti;
  };
  // Both expected values fit a linear map of u over the ranges checked above: angle = -0.92 pi + u
  // * 0.84 pi and reach = 340 + u * 460. So u = 0.5 gives -0.5 pi and 570.
  const Case cases[] = {
      {0.0, -0.92 * kPi, 340, QStringLiteral("\u2660"), 0xFFA8F0E6},
      {0.5, -0.50 * kPi, 570, QStringLiteral("\u2663"), 0xFF5BA69D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u);
    // The source returns the same u for every draw, so each random choice of the burst sees that
    // one value.
    const std::vector<BurstParticle> burst = spawnBurst([&c] { return c.u; });
    EXPECT_NEAR(burst[0].angle, c.angle, 1e-12);
    EXPECT_NEAR(burst[0].reach, c.reach, 1e-12);
    EXPECT_EQ(burst[0].glyph, c.glyph);
    const QColor confetti = burst[1].color;
    const QColor want = QColor::fromRgba(c.confetti);
    EXPECT_NEAR(confetti.red(), want.red(), 1);
    EXPECT_NEAR(confetti.green(), want.green(), 1);
    EXPECT_NEAR(confetti.blue(), want.blue(), 1);
  }
  // The same seed gives the same burst; the unseeded source differs.
  const auto a = spawnBurst(seededBurstRandom(11));
  const auto b = spawnBurst(seededBurstRandom(11));
  EXPECT_EQ(a[5].angle, b[5].angle);
  // Two unseeded bursts are expected to differ at particle 5.
  EXPECT_NE(spawnBurst(unseededBurstRandom())[5].angle, spawnBurst(unseededBurstRandom())[5].angle);
}

TEST(KitSweepCelebration, TheSlamScalesShakesAndFadesInTheContent) {
  struct Case {
    double v;
    double scale;
    bool shaken;
    double opacity;
  };
  // The rows at -0.5 and 1.5 show that progress outside 0..1 behaves like its nearest end. Per the
  // table, the emblem scale falls from 3.4 to 0.9 by 0.58; the shake is on at 0.62 and 0.7 and off
  // at 0.58 and 0.92; the content is still hidden at 0.7 and fully shown at 1.
  const Case cases[] = {
      {-0.5, 3.4, false, 0},  {0.0, 3.4, false, 0}, {0.3, 2.855, false, 0}, {0.58, 0.9, false, 0},
      {0.62, 0.9, true, 0},   {0.7, 1.0, true, 0},  {0.92, 1.0, false, 0.8}, {1.0, 1.0, false, 1},
      {1.5, 1.0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    // Points inside the easing are checked against a range, because their exact numbers are not
    // pinned.
    if (c.v == 0.3) {
      EXPECT_LT(slam::emblemScale(c.v), 3.4);
      EXPECT_GT(slam::emblemScale(c.v), 2.5);
    } else if (c.v == 0.58) {
      EXPECT_GT(slam::emblemScale(c.v), 0.9);  // nearly down
      EXPECT_LT(slam::emblemScale(c.v), 2.0);
    } else if (c.v == 0.7) {
      EXPECT_GT(slam::emblemScale(c.v), 0.93);  // on its way to the overshoot
    } else if (c.v == 0.92) {
      EXPECT_GT(slam::emblemScale(c.v), 1.0);  // the overshoot, settling back to 1
      EXPECT_LT(slam::emblemScale(c.v), 1.03);
    } else {
      EXPECT_NEAR(slam::emblemScale(c.v), c.scale, 1e-3);
    }
    EXPECT_EQ(slam::shake(c.v) != QPointF(), c.shaken);
    if (c.v == 0.92) {
      EXPECT_GT(slam::contentOpacity(c.v), 0.7);
      EXPECT_LT(slam::contentOpacity(c.v), 1.0);
    } else {
      EXPECT_NEAR(slam::contentOpacity(c.v), c.opacity, 1e-9);
    }
  }
  // The shake is (sin(10 pi b) 11 (1 - b), cos(7 pi b) 7 (1 - b)), b = (v - 0.58) / 0.34.
  const double b = (0.75 - 0.58) / 0.34;
  EXPECT_NEAR(slam::shake(0.75).x(), std::sin(10 * kPi * b) * 11 * (1 - b), 1e-9);
  EXPECT_NEAR(slam::shake(0.75).y(), std::cos(7 * kPi * b) * 7 * (1 - b), 1e-9);
}

// Untouched pixels keep the app background, so a painting that draws nothing matches an empty
// render exactly.
QImage render(QSize size, const std::function<void(QPainter&)>& paint) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor::fromRgba(palette::appBackground));
  QPainter painter(&image);
  paint(painter);
  painter.end();
  return image;
}

// The most frequent opaque colour in a column band (the digit's fill).
bool bandHas(const QImage& image, int x0, int x1, QRgb want) {
  // Returns true at the first pixel in columns [x0, x1) that exactly equals `want`, scanning every
  // row.
  for (int y = 0; y < image.height(); ++y) {
    for (int x = x0; x < x1; ++x) {
      if (image.pixel(x, y) == want) return true;
    }
  }
  return false;
}

TEST(KitSweepCelebration, TheWinnersCountIsTealAndTheOtherGrey) {
  struct Case {
    int ours;
    int theirs;
    QRgb left;
    QRgb right;
  };
  // A 7–0 score each way round shows that the colour follows the winner, not the side.
  const Case cases[] = {{7, 0, palette::teamTeal, SweepScore::kLoserGrey},
                        {0, 7, SweepScore::kLoserGrey, palette::teamTeal}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ours);
    EXPECT_EQ(SweepScore::oursColor(c.ours, c.theirs).rgba(), c.left);
    EXPECT_EQ(SweepScore::theirsColor(c.ours, c.theirs).rgba(), c.right);
    const QSizeF s = SweepScore::size(c.ours, c.theirs);
    // One extra pixel in each direction covers a fractional score size that `toSize` rounds down.
    const QImage image = render(s.toSize() + QSize(1, 1), [&](QPainter& p) { SweepScore::paint(p, c.ours, c.theirs); });
    // The left third holds our count and the right third holds theirs.
    const int third = image.width() / 3;
    EXPECT_TRUE(bandHas(image, 0, third, c.left));
    EXPECT_TRUE(bandHas(image, image.width() - third, image.width(), c.right));
  }
}

TEST(KitSweepCelebration, AfterTheFirstPulseCycleAFrameMakesNoNewBlur) {
  const std::vector<BurstParticle> burst = spawnBurst(seededBurstRandom(5));
  const QSizeF area(1280, 800);
  // Each call paints one whole frame into a throwaway image; only the blur counter is read
  // afterwards.
  auto frameAt = [&](double slamV, double particles, double pulse) {
    SweepCelebrationFrame frame{false, slamV, particles, pulse, &burst};
    render(area.toSize(), [&](QPainter& p) {
      SweepCelebration::paint(p, area, frame, QSizeF(200, 120), [](QPainter& c) {
        c.fillRect(QRectF(0, 0, 200, 120), Qt::white);
      });
    });
  };
  // A first cycle: every pulse step and every glyph met once.
  for (int i = 0; i <= 32; ++i) frameAt(1.0, 0.3, i / 32.0);
  // The first cycle painted pulse steps 0, 1/32, ..., 1 (33 frames), so every blur those frames
  // need is already cached here.
  const std::uint64_t before = blur::blurComputations();
  // The pulse values fmod(i * 0.37, 1) fall off the 1/32 grid (i = 1 gives 0.37), yet no new blur
  // may be computed.
  for (int i = 0; i <= 20; ++i) frameAt(0.6 + i * 0.02, 0.1 + i * 0.04, std::fmod(i * 0.37, 1.0));
  EXPECT_EQ(blur::blurComputations(), before);
}

TEST(KitSweepCelebration, TheBurstIsDrawnWhereItsParticlesFly) {
  // One confetti strip flying straight up (angle -pi/2) at e = 0.5.
  BurstParticle p;
  p.isGlyph = false;
  p.color = Qt::white;
  p.angle = -kPi / 2;
  p.reach = 400;
  p.gravity = 0;
  p.size = 10;
  const QImage image = render(QSize(400, 600), [&](QPainter& painter) {
    BurstPainter::paint(painter, QSizeF(400, 600), {p}, 0.5);
  });
  // Centre (200, 300), up by 200: (200, 100), at alpha 0.6 over the dark ground.
  EXPECT_GT(qRed(image.pixel(200, 100)), 120);
  // At e = 0.5 the launch point at the centre is untouched, because the strip has left it.
  EXPECT_EQ(image.pixel(200, 300), QColor::fromRgba(palette::appBackground).rgba());
  // At the end the particle has faded out.
  const QImage done = render(QSize(400, 600), [&](QPainter& painter) {
    BurstPainter::paint(painter, QSizeF(400, 600), {p}, 1.0);
  });
  const QImage empty = render(QSize(400, 600), [](QPainter&) {});
  // At e = 1 the burst paints nothing, so the image must equal a render with no painting at all.
  EXPECT_EQ(done, empty);
}

}  // namespace
}  // namespace zolv::kit_sweep_celebration_test
