// The score displays: the stack and urgency rules, the eased changes on the
// manual clock, the beam that runs only while a fill glows, the ledger's
// rules, and pictures of each piece probed at telling pixels.

#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

#include <cmath>
#include <cstdlib>

#include "widgets/paint/theme.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/frame_clock.h"
#include "gallery/kit_gallery_entries.h"
#include "widgets/table/score_panel.h"
#include "widgets/table/score_track_fill.h"
#include "widgets/table/team_stack.h"
#include "yorn/widgets/ledger_panel.h"

namespace zolv::kit_score_test {
namespace {

QImage render(const char* piece, QStringList state = {}) {
  GalleryRequest request;
  request.state = std::move(state);
  return renderGalleryEntry(QString::fromLatin1(piece), request);
}

bool near(QRgb a, QRgb b, int tolerance = 3) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Pixels of `image` in the rectangle that are within `tolerance` of `color`.
int countNear(const QImage& image, QRect area, QRgb color, int tolerance = 3) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += near(image.pixel(x, y), color, tolerance) ? 1 : 0;
  return n;
}

QRgb over(QColor top, QRgb ground) {
  const double a = top.alphaF();
  const auto mix = [a](int t, int g) { return static_cast<int>(std::lround(t * a + g * (1 - a))); };
  return qRgb(mix(top.red(), qRed(ground)), mix(top.green(), qGreen(ground)), mix(top.blue(), qBlue(ground)));
}

// --- rules ----------------------------------------------------------------------

TEST(KitScore, TeamStackSlots) {
  struct Case {
    std::optional<int> capacity;
    int length;
    int slots;
  };
  const Case cases[] = {{std::nullopt, 0, 1}, {0, 5, 5}, {12, 3, 8}, {std::nullopt, 11, 8}, {-2, -4, 1}, {2, 7, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(teamStackSlots(c.capacity, c.length), c.slots) << c.length;
  }
}

TEST(KitScore, EmergenceWindowsStartOneAfterAnother) {
  // 8 slots: each window is 1 - 0.07 * 7 = 0.51 and the outermost starts at 0.49.
  EXPECT_EQ(stackEmergeT(7, 8, 0.49), 0.0);
  EXPECT_GT(stackEmergeT(7, 8, 0.5), 0.0);
  EXPECT_NEAR(stackEmergeT(7, 8, 1.0), 1.0, 1e-9);
  EXPECT_NEAR(stackEmergeT(0, 8, 0.51), 1.0, 1e-9);
  EXPECT_LT(stackEmergeT(0, 8, 0.50), 1.0);
  // One slot: the dot takes the whole progress.
  EXPECT_EQ(stackEmergeT(0, 1, 0), 0.0);
  EXPECT_NEAR(stackEmergeT(0, 1, 0.5), curves::easeOutCubic().valueForProgress(0.5), 1e-9);
  EXPECT_LT(stackEmergeT(0, 1, 0.99), 1.0);
  EXPECT_NEAR(stackEmergeT(0, 1, 1), 1.0, 1e-9);
  // No slots: nothing to wait for; progress outside 0..1 is clamped.
  EXPECT_EQ(stackEmergeT(3, 0, 0), 1.0);
  EXPECT_EQ(stackEmergeT(0, 4, -2), 0.0);
}

TEST(KitScore, DotCentreOnScreen) {
  QWidget window;
  window.resize(400, 100);
  TeamStack stack(&window);
  TeamStackInputs inputs;
  inputs.color = teamColor(0);
  inputs.count = 3;
  inputs.capacity = 7;
  inputs.alignEnd = true;
  stack.setInputs(inputs);
  stack.placeBox(QPointF(20, 30));
  const LocatorKey key(QStringLiteral("left stack"));
  // Before the stack is on screen there is no target.
  stack.setLocatorKey(key);
  EXPECT_FALSE(teamStackDotCenterGlobal(true, 0, 7, key));
  window.show();
  const QPointF boxOrigin = stack.mapToGlobal(stack.boxRect().topLeft());
  // Index 10 of 7 slots is the outermost dot, 6.
  const auto outer = teamStackDotCenterGlobal(true, 10, 7, key);
  ASSERT_TRUE(outer);
  EXPECT_NEAR(outer->x(), boxOrigin.x() + TeamStack::dotCenter(inputs, 6).x(), 1e-9);
  EXPECT_NEAR(outer->y(), boxOrigin.y() + 8, 1e-9);
  // The inner dot of the left-hand stack is the rightmost one.
  const auto inner = teamStackDotCenterGlobal(true, 0, 7, key);
  ASSERT_TRUE(inner);
  EXPECT_NEAR(inner->x(), boxOrigin.x() + 8 * 16 + 7 * 6 - 8, 1e-9);
  EXPECT_FALSE(teamStackDotCenterGlobal(true, 0, 0, key));
  stack.hide();
  EXPECT_FALSE(teamStackDotCenterGlobal(true, 0, 7, key));
}

TEST(KitScore, PulseIntensityAndTint) {
  for (double p : {0.0, 0.1, 0.2}) EXPECT_EQ(scorePulseIntensity(p), 0.0) << p;
  for (double p : {0.8, 0.9, 1.0, 3.0}) EXPECT_NEAR(scorePulseIntensity(p), 1.0, 1e-9) << p;
  const double mid = scorePulseIntensity(0.5);
  EXPECT_GT(mid, 0.0);
  EXPECT_LT(mid, 1.0);
  EXPECT_EQ(scoreUrgencyColor(teamColor(0), true, 0.2), teamColor(0));
  EXPECT_TRUE(near(scoreUrgencyColor(teamColor(0), true, 0.9).rgb(), 0xFF3FAF6E, 1));
  EXPECT_TRUE(near(scoreUrgencyColor(teamColor(1), false, 0.9).rgb(), 0xFFE2574C, 1));
}

TEST(KitScore, TrackGeometryOfTheRace) {
  const double w = 300;
  const double h = (w - 22) / 2;
  const ScoreTrackGeometry open = scoreTrackGeometry(w, 6, 3);
  EXPECT_EQ(open.ourHalf, QRectF(0, 8, h, 8));
  EXPECT_EQ(open.theirHalf, QRectF(22 + h, 8, h, 8));
  EXPECT_NEAR(open.ourFill, 6 / 7.0, 1e-12);
  EXPECT_TRUE(open.badge);
  // We won: our bar reaches the start of what they hold.
  const ScoreTrackGeometry won = scoreTrackGeometry(w, 7, 3);
  EXPECT_NEAR(won.ourHalf.right(), w - h * 3 / 7.0, 1e-9);
  EXPECT_EQ(won.ourFill, 1.0);
  EXPECT_FALSE(won.badge);
  // They won: their bar starts where our fill ends; counts beyond 7 clamp.
  const ScoreTrackGeometry lost = scoreTrackGeometry(w, 2, 9);
  EXPECT_NEAR(lost.theirHalf.left(), h * 2 / 7.0, 1e-9);
  EXPECT_NEAR(lost.theirHalf.right(), w, 1e-9);
  EXPECT_EQ(lost.theirFill, 1.0);
}

TEST(KitScore, HandEffectCopyAndLedgerSides) {
  const QString minus(QChar(0x2212));
  EXPECT_EQ(handEffectCopy(true, true, 3), QStringLiteral("+3 for us"));
  EXPECT_EQ(handEffectCopy(true, false, 3), minus + QStringLiteral("3 on them"));
  EXPECT_EQ(handEffectCopy(false, false, 2), minus + QStringLiteral("2 on us"));
  EXPECT_EQ(handEffectCopy(false, true, 2), QStringLiteral("+2 for them"));

  // awarded, lead, leading, viewer team, points
  EXPECT_TRUE(viewerProgressTrackIsUs(0, 0, 1, 0, 1));
  EXPECT_FALSE(viewerProgressTrackIsUs(0, 0, 1, 0, 0));
  EXPECT_FALSE(viewerProgressTrackIsUs(1, 0, 0, 0, 4));
  EXPECT_TRUE(viewerProgressTrackIsUs(1, 5, 0, 0, 4));
  EXPECT_FALSE(viewerProgressTrackIsUs(0, 5, 1, 0, 4));

  EXPECT_NEAR(ledgerSignedFill(0, 12), 0.24, 1e-12);
  EXPECT_EQ(ledgerSignedFill(50, 0), -1.0);
  EXPECT_EQ(ledgerSignedFill(80, 0), -1.0);
  EXPECT_EQ(ledgerSignedFill(0, 0), 0.0);

  // Lead 0, the viewer (seat 2) in the dealer's (seat 0) team: theirs shown.
  const LedgerSides still = ledgerSides(LedgerStanding{0, 1, 0}, 2);
  EXPECT_EQ(still.ours, 0);
  EXPECT_EQ(still.theirs, 0);
  EXPECT_FALSE(still.showOurs);
  const LedgerSides ahead = ledgerSides(LedgerStanding{0, 1, 12}, 3);
  EXPECT_EQ(ahead.ours, 12);
  EXPECT_TRUE(ahead.showOurs);
}

// --- eased changes on the manual clock -----------------------------------------

class KitScoreClock : public ::testing::Test {
 protected:
  FrameClock clock{FrameClock::Mode::manual};
};

TEST_F(KitScoreClock, HalfFillEasesOver480AndTheWinnerOver720) {
  ScorePanel panel(nullptr, &clock);
  panel.setRoundWins({0, 0}, 0);
  EXPECT_EQ(panel.halfLook(true).fill, 0.0);
  panel.setRoundWins({3, 0}, 0);
  clock.advance(240);
  const double half = panel.halfLook(true).fill;
  EXPECT_GT(half, 0.0);
  EXPECT_LT(half, 3 / 7.0);
  clock.advance(240);
  EXPECT_NEAR(panel.halfLook(true).fill, 3 / 7.0, 1e-12);

  // Seen from seat 1 the counts swap sides.
  panel.setRoundWins({3, 6}, 1);
  clock.advance(480);
  EXPECT_NEAR(panel.halfLook(true).fill, 6 / 7.0, 1e-12);
  panel.setRoundWins({3, 7}, 1);
  clock.advance(480);
  EXPECT_LT(panel.halfLook(true).fill, 1.0);
  clock.advance(240);
  EXPECT_NEAR(panel.halfLook(true).fill, 1.0, 1e-12);
}

TEST_F(KitScoreClock, BeamRunsOnlyWhileTheFillGlows) {
  ScoreTrackFillMotion motion(nullptr, &clock);
  const QColor teal = teamColor(0);
  motion.setInputs(teal, 0.1, false, true);
  clock.advance(100);
  EXPECT_FALSE(motion.beamRunning());
  motion.setInputs(teal, 0.5, false, true);  // urgency above 0
  EXPECT_TRUE(motion.beamRunning());
  clock.advance(300);
  EXPECT_NEAR(motion.beamValue(), 0.25, 1e-9);
  clock.advance(1200);  // loops, restarting at 0
  EXPECT_NEAR(motion.beamValue(), 0.25, 1e-9);
  motion.setInputs(teal, 0.2, false, true);
  EXPECT_FALSE(motion.beamRunning());
  EXPECT_EQ(motion.beamValue(), 0.0);
  motion.setInputs(teal, 0.0, true, true);  // highlighted: runs even at 0
  EXPECT_TRUE(motion.beamRunning());
  motion.setInputs(teal, 0.0, false, true);
  EXPECT_FALSE(motion.beamRunning());
}

TEST_F(KitScoreClock, LedgerLeadCrossingShrinksLeftThenGrowsRightInPink) {
  LedgerPanel ledger(nullptr, &clock);
  ledger.setStanding(LedgerStanding{0, 0, 12}, 0);
  clock.advance(480);
  EXPECT_NEAR(ledger.shownFill(), 0.24, 1e-12);
  ledger.setStanding(LedgerStanding{0, 1, 20}, 0);
  bool sawOurs = false;
  bool sawTheirs = false;
  double last = ledger.shownFill();
  for (int ms = 0; ms < 480; ms += 16) {
    clock.advance(16);
    const double x = ledger.shownFill();
    EXPECT_LE(x, last + 1e-12);  // one way: from our end, through 0, to theirs
    if (x > 0) {
      EXPECT_FALSE(sawTheirs);
      sawOurs = true;
    }
    if (x < 0) sawTheirs = true;
    last = x;
  }
  clock.advance(16);
  EXPECT_TRUE(sawOurs);
  EXPECT_TRUE(sawTheirs);
  EXPECT_NEAR(ledger.shownFill(), -0.4, 1e-12);
  clock.advance(480);
  const QColor tint = ledger.fillMotion().look().tint;
  EXPECT_GT(tint.red(), tint.green());  // pink towards red, not teal
}

// A steady motion repaints its glows from the blur cache after its first
// cycle: the beam sweeping a glowing bar, dots emerging from the badge.
TEST(KitScoreBlur, SteadyMotionsMakeNoNewBlurAfterTheFirstCycle) {
  QImage canvas(QSize(600, 120), QImage::Format_ARGB32_Premultiplied);
  canvas.setDevicePixelRatio(2);
  const auto cycle = [&] {
    for (int frame = 0; frame <= 72; ++frame) {
      const double t = frame / 72.0;
      canvas.fill(Qt::black);
      QPainter painter(&canvas);
      ScoreTrackFill::paint(painter, QRectF(20.25, 20, 180, 8), settledFillLook(teamColor(0), 0.9, true, true),
                            BarEnds{}, false, t);
      TeamStackInputs stack;
      stack.color = teamColor(1);
      stack.count = 5;
      stack.capacity = 8;
      stack.alignEnd = true;
      stack.emergence = t;
      stack.emergenceTravel = 32;
      painter.translate(40, 60);
      TeamStack::paint(painter, stack);
    }
  };
  cycle();
  const std::uint64_t before = blur::blurComputations();
  cycle();
  EXPECT_EQ(blur::blurComputations(), before);
}

// --- pictures -------------------------------------------------------------------

// The score panel entry: 360 wide, 30 of margin; the track starts 38 in and is
// 284 wide, so each half is 131 wide and the bars' middle row is y = 42.
constexpr int kRow = 42;
constexpr int kTrack = 68;
constexpr int kHalf = 131;
constexpr QRgb kGround = palette::appBackground;

TEST(KitScorePictures, NilNil) {
  const QImage image = render("score_panel", {QStringLiteral("ours=0"), QStringLiteral("theirs=0")});
  ASSERT_EQ(image.size(), QSize(420, 84));
  EXPECT_TRUE(near(image.pixel(kTrack + 60, kRow), over(withAlpha(teamColor(0), 0.22), kGround)));
  EXPECT_TRUE(near(image.pixel(kTrack + kHalf + 22 + 60, kRow), over(withAlpha(teamColor(1), 0.22), kGround)));
  // The badge: dark inside with white in it ("7" and rim).
  const QRect badge(kTrack + kHalf, 30, 22, 24);
  EXPECT_GT(countNear(image, badge, palette::surface), 20);
  EXPECT_GT(countNear(image, badge, 0xFFFFFFFF, 10), 10);
  // The counts in teal and pink.
  EXPECT_GT(countNear(image, QRect(30, 30, 30, 24), palette::teamTeal, 10), 10);
  EXPECT_GT(countNear(image, QRect(360, 30, 30, 24), palette::teamPink, 10), 10);
}

TEST(KitScorePictures, SixThreeTintsAndGlowsBoth) {
  const QImage image = render("score_panel", {QStringLiteral("ours=6"), QStringLiteral("theirs=3")});
  // Ours: fully urgent, so green; theirs a little towards red.
  EXPECT_TRUE(near(image.pixel(kTrack + 4, kRow), 0xFF3FAF6E, 6));
  const QRgb theirs = image.pixel(kTrack + 2 * kHalf + 22 - 4, kRow);
  EXPECT_FALSE(near(theirs, palette::teamPink, 6));
  EXPECT_GT(qRed(theirs), qBlue(theirs));
  // Both glow above their bars (theirs faintly, at its lower urgency).
  EXPECT_FALSE(near(image.pixel(kTrack + 4, kRow - 7), kGround, 2));
  EXPECT_FALSE(near(image.pixel(kTrack + 2 * kHalf + 22 - 4, kRow - 5), kGround, 0));
}

TEST(KitScorePictures, SevenThreeGreysTheLoser) {
  const QImage image = render("score_panel", {QStringLiteral("ours=7"), QStringLiteral("theirs=3")});
  EXPECT_TRUE(near(image.pixel(kTrack + 2 * kHalf + 22 - 10, kRow), kLoserGrey, 1));
  EXPECT_GT(countNear(image, QRect(360, 30, 30, 24), kLoserGrey, 4), 10);
  EXPECT_EQ(countNear(image, QRect(360, 30, 30, 24), palette::teamPink, 30), 0);
  // No badge: our bar runs through the middle.
  EXPECT_EQ(countNear(image, QRect(kTrack + kHalf, 30, 22, 24), palette::surface, 2), 0);
  EXPECT_TRUE(near(image.pixel(kTrack + kHalf + 11, kRow), 0xFF3FAF6E, 40));
}

TEST(KitScorePictures, SevenNilIsOneBarRoundAtBothEnds) {
  const QImage image = render("score_panel", {QStringLiteral("ours=7"), QStringLiteral("theirs=0")});
  const int right = kTrack + 2 * kHalf + 22;  // one past the track
  EXPECT_TRUE(near(image.pixel(right - 3, kRow), 0xFF3FAF6E, 40));
  // Round ends: the corner pixels of the bar's box are not the bar's colour.
  EXPECT_FALSE(near(image.pixel(right - 1, kRow - 4), 0xFF3FAF6E, 40));
  EXPECT_FALSE(near(image.pixel(kTrack, kRow - 4), 0xFF3FAF6E, 40));
}

TEST(KitScorePictures, HighlightedBarGlowsAtZero) {
  const QImage still = render("track_fill", {QStringLiteral("progress=0")});
  const QImage lit = render("track_fill", {QStringLiteral("progress=0"), QStringLiteral("highlighted")});
  EXPECT_TRUE(near(still.pixel(130, 26), kGround, 0));
  EXPECT_FALSE(near(lit.pixel(130, 26), kGround, 4));
}

TEST(KitScorePictures, StacksClampAndPackAtTheInnerEnd) {
  // 8 x 16 + 7 x 6 = 170 wide; 40 of margin; dot p (from the left) is
  // centred at 40 + 8 + 22 p.
  const QImage full = render("team_stack", {QStringLiteral("count=9"), QStringLiteral("cap=7")});
  for (int p = 0; p < 7; ++p) EXPECT_TRUE(near(full.pixel(48 + 22 * p, 28), palette::teamTeal, 2)) << p;
  EXPECT_TRUE(near(full.pixel(48 + 22 * 7, 28), kGround, 20));
  const QImage two = render("team_stack", {QStringLiteral("count=1"), QStringLiteral("cap=2"), QStringLiteral("alignEnd")});
  EXPECT_TRUE(near(two.pixel(48 + 22 * 7, 28), palette::teamTeal, 2));  // inner dot, filled
  EXPECT_FALSE(near(two.pixel(48 + 22 * 6, 28), kGround, 2));           // empty second dot
  EXPECT_FALSE(near(two.pixel(48 + 22 * 6, 28), palette::teamTeal, 30));
  EXPECT_TRUE(near(two.pixel(48, 28), kGround, 0));                     // nothing at the far end
}

TEST(KitScorePictures, LedgerStates) {
  // Lead 0, the viewer in the dealer's team: "50" left, 0 right, both grey,
  // an empty pink-tinted track.
  const QImage still = render("ledger", {QStringLiteral("lead=0"), QStringLiteral("seat=2"), QStringLiteral("dealer=0")});
  EXPECT_GT(countNear(still, QRect(30, 30, 30, 24), kLoserGrey, 4), 10);
  EXPECT_GT(countNear(still, QRect(360, 30, 30, 24), kLoserGrey, 4), 10);
  EXPECT_TRUE(near(still.pixel(210, kRow), over(withAlpha(teamColor(1), 0.22), kGround)));
  // Our lead of 12: teal bar over 24 % from the left.
  const QImage ours = render("ledger", {QStringLiteral("lead=12"), QStringLiteral("leading=0")});
  EXPECT_GT(countNear(ours, QRect(30, 30, 30, 24), palette::teamTeal, 10), 10);
  EXPECT_GT(countNear(ours, QRect(360, 30, 30, 24), kLoserGrey, 4), 10);
  const int fillEnd = kTrack + static_cast<int>(0.24 * 284);
  EXPECT_FALSE(near(ours.pixel(fillEnd - 4, kRow), over(withAlpha(teamColor(0), 0.22), kGround), 10));
  EXPECT_TRUE(near(ours.pixel(fillEnd + 4, kRow), over(withAlpha(teamColor(0), 0.22), kGround), 3));
  // Their lead of 50: the whole bar tinted to red.
  const QImage theirs = render("ledger", {QStringLiteral("lead=50"), QStringLiteral("leading=1")});
  EXPECT_TRUE(near(theirs.pixel(kTrack + 10, kRow), 0xFFE2574C, 6));
  EXPECT_GT(countNear(theirs, QRect(360, 30, 30, 24), palette::teamPink, 10), 10);
}

// The widgets, settled, draw what their static paints draw.
TEST(KitScorePictures, WidgetsMatchTheirPaints) {
  struct Case {
    const char* piece;
    QStringList state;
  };
  const Case cases[] = {
      {"score_panel", {QStringLiteral("ours=6"), QStringLiteral("theirs=3")}},
      {"score_panel", {QStringLiteral("ours=2"), QStringLiteral("theirs=7")}},
      {"ledger", {QStringLiteral("lead=30"), QStringLiteral("leading=1")}},
      {"ledger", {QStringLiteral("lead=12"), QStringLiteral("leading=0"), QStringLiteral("seat=1")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.piece) + " " + c.state.join(QLatin1Char(',')).toStdString());
    const QImage painted = render(c.piece, c.state);
    const QImage widget = render(c.piece, c.state + QStringList{QStringLiteral("widget")});
    ASSERT_EQ(painted.size(), widget.size());
    // Away from the beam (whose phase differs): the counts and the bars' ends.
    for (int x : {40, 45, kTrack + 3, kTrack + 2 * kHalf + 22 - 3, 372, 380}) {
      for (int y : {kRow - 3, kRow, kRow + 3}) {
        EXPECT_TRUE(near(painted.pixel(x, y), widget.pixel(x, y), 6)) << x << "," << y;
      }
    }
  }
}

TEST(KitScorePictures, BadStateValuesAreRefused) {
  EXPECT_THROW(render("score_panel", {QStringLiteral("scoring=both")}), GalleryError);
  EXPECT_THROW(render("ledger", {QStringLiteral("leading=2")}), GalleryError);
  EXPECT_THROW(render("track_fill", {QStringLiteral("progress=x")}), GalleryError);
}

}  // namespace
}  // namespace zolv::kit_score_test
