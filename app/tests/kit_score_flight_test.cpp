// The round score line (still, emerging and feeding) and the trick orb's
// flight: pure functions of the progress handed in, checked by their frames
// and by pictures probed at telling pixels.

#include <gtest/gtest.h>

#include <QPalette>
#include <QWidget>

#include <algorithm>

#include <cmath>
#include <cstdlib>

#include "widgets/paint/theme.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/frame_clock.h"
#include "gallery/kit_gallery_entries.h"
#include "widgets/table/round_score_line.h"
#include "widgets/table/trick_score_packet_overlay.h"

namespace zolv::kit_score_flight_test {
namespace {

QImage render(const char* piece, QStringList state) {
  GalleryRequest request;
  request.state = std::move(state);
  return renderGalleryEntry(QString::fromLatin1(piece), request);
}

constexpr QRgb kGround = palette::appBackground;

bool isGround(QRgb c, int tolerance = 2) {
  return std::abs(qRed(c) - qRed(kGround)) <= tolerance && std::abs(qGreen(c) - qGreen(kGround)) <= tolerance &&
         std::abs(qBlue(c) - qBlue(kGround)) <= tolerance;
}

int inkIn(const QImage& image, QRect area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += isGround(image.pixel(x, y), 6) ? 0 : 1;
  return n;
}

TEST(KitScoreFlight, FeedFrames) {
  struct Case {
    double t;
    bool orb;
  };
  // Condensing from 8 %, travelling 18 % to 61 %, gone after.
  for (const Case c : {Case{0.0, false}, Case{0.08, false}, Case{0.1, true}, Case{0.4, true}, Case{0.6, true},
                       Case{0.62, false}, Case{1.0, false}}) {
    EXPECT_EQ(roundFeedFrame(c.t).orbShown, c.orb) << c.t;
  }
  const RoundFeedFrame early = roundFeedFrame(0.15);
  EXPECT_EQ(early.travel, 0.0);
  EXPECT_NEAR(early.orbOpacity, early.condense, 1e-12);
  const RoundFeedFrame late = roundFeedFrame(1.0);
  EXPECT_EQ(late.fade, 1.0);
  EXPECT_EQ(late.condense, 1.0);
}

TEST(KitScoreFlight, FeedOrbTravelsAlongTheUnscaledVector) {
  RoundScoreLineMetrics m;
  RoundScoreLineInputs in;
  in.feedVector = QPointF(0, -90);
  in.feedProgress = 0.18;
  const double narrow = m.naturalWidth() / 2;  // scaled to one half
  const auto start = RoundScoreLine::feedOrbCenter(narrow, m, in);
  ASSERT_TRUE(start);
  EXPECT_NEAR(start->x(), m.stackWidth() / 2 * 0.5, 1e-9);
  in.feedProgress = 0.61 - 1e-9;
  const auto end = RoundScoreLine::feedOrbCenter(narrow, m, in);
  ASSERT_TRUE(end);
  EXPECT_NEAR(end->y() - start->y(), -90, 1e-3);
  // The right-hand stack feeds from its own centre.
  in.feedFromLeft = false;
  in.feedProgress = 0.18;
  const auto right = RoundScoreLine::feedOrbCenter(m.naturalWidth(), m, in);
  ASSERT_TRUE(right);
  EXPECT_NEAR(right->x(), m.naturalWidth() - m.stackWidth() / 2, 1e-9);
}

TEST(KitScoreFlight, StackKeysFollowTheScaledRow) {
  QWidget window;
  window.resize(1280, 800);
  RoundScoreLine line(&window);
  RoundScoreLineInputs in;
  in.leftColor = teamColor(0);
  in.rightColor = teamColor(1);
  in.leftCapacity = 7;
  in.rightCapacity = 7;
  line.setInputs(in);
  const RoundScoreLineMetrics m = line.metrics();
  line.setGeometry(100, 500, static_cast<int>(m.naturalWidth() / 2), 40);
  const LocatorKey left(QStringLiteral("left")), right(QStringLiteral("right")), badge(QStringLiteral("badge"));
  line.setKeys(left, right, badge);
  EXPECT_FALSE(teamStackDotCenterGlobal(false, 0, 7, right));
  window.show();
  const double k = line.fitScale();
  EXPECT_LT(k, 1);
  const auto inner = teamStackDotCenterGlobal(false, 0, 7, right);
  ASSERT_TRUE(inner);
  const QPointF expected = line.mapToGlobal(line.rightStackRect().topLeft()) + QPointF(m.dot / 2, m.dot / 2) * k;
  EXPECT_NEAR(inner->x(), expected.x(), 1e-6);
  EXPECT_NEAR(inner->y(), expected.y(), 1e-6);
  const auto badgeBox = LocatorRegistry::instance().globalRect(badge);
  ASSERT_TRUE(badgeBox);
  EXPECT_NEAR(badgeBox->width(), m.badge * k, 1e-9);
}

// The feed's orb leaves the line's box: it is drawn over the window, where
// the vector takes it, and only while it flies.
TEST(KitScoreFlight, FeedOrbFliesOutsideTheLine) {
  QWidget window;
  window.resize(900, 500);
  window.setAutoFillBackground(true);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kGround));
  window.setPalette(palette);
  RoundScoreLine line(&window);
  const RoundScoreLineMetrics m = line.metrics();
  line.setGeometry(200, 400, static_cast<int>(std::ceil(m.naturalWidth())), static_cast<int>(m.rowHeight()));
  window.show();
  RoundScoreLineInputs in;
  in.leftColor = teamColor(0);
  in.rightColor = teamColor(1);
  in.leftCount = 3;
  in.feedVector = QPointF(0, -300);
  in.feedProgress = 0.45;
  line.setInputs(in);
  const auto center = RoundScoreLine::feedOrbCenter(line.width(), m, in);
  ASSERT_TRUE(center);
  ASSERT_LT(center->y(), 0);  // above the line's own box
  const QPoint atWindow = line.mapTo(&window, center->toPoint());
  EXPECT_FALSE(isGround(window.grab().toImage().pixel(atWindow), 30));
  in.feedProgress = 1;
  line.setInputs(in);
  EXPECT_TRUE(isGround(window.grab().toImage().pixel(atWindow), 2));
}

// A dot's change of look eases over 280 ms: colour ease-out, scale
// ease-out-back (overshooting 1 on the way).
TEST(KitScoreFlight, DotLookEasesOver280) {
  FrameClock clock(FrameClock::Mode::manual);
  TeamStack stack(nullptr, &clock);
  TeamStackInputs inputs;
  inputs.color = teamColor(0);
  inputs.capacity = 7;
  stack.setInputs(inputs);
  EXPECT_EQ(stack.dotLooks()[0].fill, 0.0);
  EXPECT_NEAR(stack.dotLooks()[0].scale, 0.85, 1e-12);
  inputs.count = 1;
  stack.setInputs(inputs);
  double peak = 0;
  for (int ms = 0; ms < 276; ms += 4) {
    clock.advance(4);
    peak = std::max(peak, stack.dotLooks()[0].scale);
  }
  EXPECT_LT(stack.dotLooks()[0].fill, 1.0);
  EXPECT_GT(peak, 1.0);
  clock.advance(4);
  EXPECT_EQ(stack.dotLooks()[0].fill, 1.0);
  EXPECT_NEAR(stack.dotLooks()[0].scale, 1.0, 1e-12);
  EXPECT_EQ(stack.dotLooks()[1].fill, 0.0);
}

TEST(KitScoreFlight, TrickOrbFrames) {
  const QPointF start(10, 20);
  const QPointF delta(100, -50);
  const TrickOrbFrame first = trickOrbFrame(start, delta, 0);
  EXPECT_EQ(first.center, start);
  EXPECT_EQ(first.opacity, 0.0);
  EXPECT_NEAR(first.scale, 0.7, 1e-12);
  const TrickOrbFrame swollen = trickOrbFrame(start, delta, 0.55);
  EXPECT_NEAR(swollen.scale, 1.15, 1e-3);
  const TrickOrbFrame last = trickOrbFrame(start, delta, 1);
  EXPECT_EQ(last.center, start + delta);
  EXPECT_EQ(last.opacity, 0.0);
  EXPECT_EQ(trickOrbFrame(start, delta, 7).center, start + delta);  // clamped
}

// The line entry: 404 x 136 with margins 30 / 20; the row (36 high) stands at
// the bottom, so its middle row of pixels is y = 20 + 100 + 18 = 138. The left
// stack's centre is x = 30 + 85, the badge's 30 + 202.
constexpr int kRowY = 138;
constexpr int kLeftX = 115;

TEST(KitScoreFlight, FeedPictures) {
  const QImage still = render("round_score_line", {QStringLiteral("left=3"), QStringLiteral("suit=H")});
  EXPECT_GT(inkIn(still, QRect(30, 125, 170, 26)), 300);  // the left stack's dots
  // 0.15: the stack condenses into the orb over its centre.
  const QImage condensing = render("round_score_line", {QStringLiteral("left=3"), QStringLiteral("feed=0.15")});
  EXPECT_FALSE(isGround(condensing.pixel(kLeftX, kRowY), 20));
  // 0.4: the orb is on its way up (the vector is 90 up).
  const double m = curves::easeInOutCubic().valueForProgress((0.4 - 0.18) / 0.43);
  const QImage travelling = render("round_score_line", {QStringLiteral("left=3"), QStringLiteral("feed=0.4")});
  EXPECT_FALSE(isGround(travelling.pixel(kLeftX, kRowY - static_cast<int>(std::lround(90 * m))), 20));
  // 1: the orb is gone and the line faded out.
  const QImage done = render("round_score_line", {QStringLiteral("left=3"), QStringLiteral("feed=1")});
  EXPECT_EQ(inkIn(done, QRect(0, 0, done.width(), done.height())), 0);
}

TEST(KitScoreFlight, EmergencePictures) {
  // At 0 every dot sits on the badge, faint; at 1 every dot is in place.
  const QImage start = render("round_score_line", {QStringLiteral("left=2"), QStringLiteral("emerge=0")});
  EXPECT_EQ(inkIn(start, QRect(30, 125, 140, 26)), 0);
  const QImage end = render("round_score_line", {QStringLiteral("left=2"), QStringLiteral("emerge=1")});
  EXPECT_GT(inkIn(end, QRect(30 + 170 - 7 * 22, 125, 140, 26)), 300);
}

TEST(KitScoreFlight, TrickOrbPictureHasItsTrail) {
  // 300 x 200 with 20 of margin; from (30, 170) by (240, -140).
  const QImage image = render("trick_orb", {QStringLiteral("progress=0.5")});
  const double p = 0.5;  // ease-in-out cubic is symmetric about its middle
  for (double lag : {0.18, 0.32, 0.46}) {
    const double d = 22 * (0.55 + 0.3 * lag);
    const QPointF at = QPointF(20, 20) + QPointF(30, 170) + QPointF(240, -140) * (p - lag) - QPointF(11, 11) +
                       QPointF(d / 2, d / 2);
    EXPECT_FALSE(isGround(image.pixel(at.toPoint()), 1)) << lag;
  }
  EXPECT_THROW(render("trick_orb", {QStringLiteral("progress=a")}), GalleryError);
  EXPECT_THROW(render("round_score_line", {QStringLiteral("caps=7")}), GalleryError);
}

}  // namespace
}  // namespace zolv::kit_score_flight_test
