// The six-player effect layer: what each beat draws at chosen moments,
// checked by painting into an image and looking where ink landed.

#include "yorn/yorn_fx_layer.h"

#include "engine_test_support.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zolv::player_yorn_fx_layer_test {
namespace {

constexpr QSize kCanvas(800, 600);

// Seat s's ring on a circle, its role mark 40 above, its slot toward the middle.
QPointF ring(int seat) { return QPointF(100 + 110 * seat, 100 + (seat % 2) * 380); }

YornFxInputs base(YornPlayKind kind, int durationMs) {
  auto play = std::make_shared<YornPlay>();
  play->kind = kind;
  YornFxInputs in;
  in.play = play;
  in.durationMs = durationMs;
  in.mySeat = 0;
  in.dealerSeat = 2;
  in.tricksWon = {1, 2};
  in.at.flightOrigin = [](int s) { return std::optional<QPointF>(ring(s)); };
  in.at.ringCenter = [](int s) { return std::optional<QPointF>(ring(s)); };
  in.at.roleCenter = [](int s) { return std::optional<QPointF>(ring(s) - QPointF(0, 40)); };
  in.at.slotCenter = [](int s) { return std::optional<QPointF>(QPointF(300 + 30 * s, 300)); };
  in.at.badgeCenter = [] { return std::optional<QPointF>(QPointF(700, 300)); };
  in.at.handCenter = [] { return std::optional<QPointF>(QPointF(400, 560)); };
  in.at.stackDotCenter = [](int, int dot, int, bool) { return std::optional<QPointF>(QPointF(600 + 10 * dot, 40)); };
  return in;
}

YornPlay& playOf(YornFxInputs& in) { return const_cast<YornPlay&>(*in.play); }

QImage render(const YornFxInputs& in, double t) {
  QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paintYornFx(painter, in, t);
  return image;
}

bool inkNear(const QImage& image, QPointF at, int radius = 6) {
  for (int y = int(at.y()) - radius; y <= int(at.y()) + radius; ++y) {
    for (int x = int(at.x()) - radius; x <= int(at.x()) + radius; ++x) {
      if (image.rect().contains(x, y) && qAlpha(image.pixel(x, y)) > 40) return true;
    }
  }
  return false;
}

bool blank(const QImage& image) {
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) {
      if (qAlpha(image.pixel(x, y)) > 0) return false;
    }
  }
  return true;
}

TEST(YornFxLayer, AnotherSeatsBidFliesTheAmountThenTheOrbThenNothing) {
  YornFxInputs in = base(YornPlayKind::bidMade, 1200);
  playOf(in).seat = 3;
  playOf(in).amount = 7;
  // Before 420 ms the amount travels from the ring to the role mark.
  EXPECT_TRUE(inkNear(render(in, 200.0 / 1200), (ring(3) + ring(3) - QPointF(0, 40)) / 2, 14));
  // Until 780 ms the orb travels to the badge.
  const QImage orb = render(in, 600.0 / 1200);
  EXPECT_TRUE(inkNear(orb, (ring(3) - QPointF(0, 40) + QPointF(700, 300)) / 2, 30));
  EXPECT_TRUE(blank(render(in, 800.0 / 1200)));
  // The own bid: the orb from the first moment, gone after 360 ms.
  playOf(in).seat = 0;
  in.durationMs = 780;
  EXPECT_FALSE(blank(render(in, 100.0 / 780)));
  EXPECT_TRUE(blank(render(in, 370.0 / 780)));
}

TEST(YornFxLayer, PassChipFadesInTheLastQuarterTrumpAskStaysForTheBidder) {
  YornFxInputs in = base(YornPlayKind::bidPassed, 630);
  playOf(in).seat = 1;
  const QPointF anchor = ring(1) - QPointF(0, 36);
  EXPECT_TRUE(inkNear(render(in, 0.5), anchor));
  EXPECT_TRUE(blank(render(in, 1.0)));

  playOf(in).kind = YornPlayKind::kavroAsked;
  yorn::PlayerView target;
  target.bidderSeat = 0;  // the viewer
  in.targetView = target;
  EXPECT_TRUE(inkNear(render(in, 1.0), anchor));
  in.targetView->bidderSeat = 3;
  EXPECT_TRUE(blank(render(in, 1.0)));
}

// With big seats the chip stands over the portrait, its bottom edge clear of
// the ring's top, instead of half over it.
TEST(YornFxLayer, PassChipStandsClearOfABigPortrait) {
  YornFxInputs in = base(YornPlayKind::bidPassed, 630);
  playOf(in).seat = 1;
  in.layout.avatarScale = 1.25;
  const double radius = 52.8 * 1.25 / 2;
  const QImage image = render(in, 0.5);
  EXPECT_FALSE(inkNear(image, ring(1) - QPointF(0, radius + 1), 1));
  EXPECT_TRUE(inkNear(image, ring(1) - QPointF(0, radius + 17)));
}

TEST(YornFxLayer, DealBurstTakesTheLastStretchOfALongCutBeat) {
  YornFxInputs in = base(YornPlayKind::deckCut, 3550);
  // Nothing before 2370 ms of a 3550 ms cut.
  EXPECT_TRUE(blank(render(in, 2360.0 / 3550)));
  // Then packets leave the dealer's ring.
  EXPECT_FALSE(blank(render(in, 2450.0 / 3550)));
  // A 1180 ms deal fills its whole beat.
  in.durationMs = 1180;
  EXPECT_FALSE(blank(render(in, 0.05)));
  // Missing the dealer's ring: nothing.
  in.at.ringCenter = [](int) { return std::optional<QPointF>(); };
  EXPECT_TRUE(blank(render(in, 0.5)));
}

TEST(YornFxLayer, OwnTrumpPickAndSilentBeatsDrawNothing) {
  YornFxInputs in = base(YornPlayKind::kavroDeclared, 250);
  playOf(in).suit = Suit::h;
  playOf(in).bidderSeat = 0;
  EXPECT_TRUE(blank(render(in, 0.5)));
  playOf(in).bidderSeat = 3;
  EXPECT_FALSE(blank(render(in, 0.5)));
  for (YornPlayKind kind : {YornPlayKind::handWon, YornPlayKind::noBid, YornPlayKind::biddingWon}) {
    playOf(in).kind = kind;
    EXPECT_TRUE(blank(render(in, 0.5)));
  }
}

class YornFxCards : public testing_support::RealEngineTest {};

TEST_F(YornFxCards, CardLandsAfter400MsAndSweepWaits800Ms) {
  YornFxInputs in = base(YornPlayKind::cardPlayed, 650);
  playOf(in).seat = 3;
  playOf(in).card = Card{Suit::s, 14};
  EXPECT_TRUE(inkNear(render(in, 400.0 / 650), QPointF(390, 300)));
  EXPECT_TRUE(inkNear(render(in, 1.0), QPointF(390, 300)));

  YornFxInputs sweep = base(YornPlayKind::trickWon, 1700);
  playOf(sweep).winnerSeat = 3;
  sweep.trickPaintOrder = {0, 1, 2, 3, 4, 5};
  sweep.trickCards = {{1, Card{Suit::s, 2}}, {3, Card{Suit::s, 14}}};
  // For 800 ms the cards rest in their slots.
  EXPECT_TRUE(inkNear(render(sweep, 700.0 / 1700), QPointF(330, 300)));
  // Once flown, only the packet remains, near the winner's ring at its start.
  const QImage late = render(sweep, 1300.0 / 1700);
  EXPECT_FALSE(inkNear(late, QPointF(330, 300)));
  EXPECT_FALSE(blank(late));
  if (const char* dir = std::getenv("ZOLV_SHOT_DIR")) render(sweep, 900.0 / 1700).save(QString(dir) + "/fx_sweep.png");
}

}  // namespace
}  // namespace zolv::player_yorn_fx_layer_test
