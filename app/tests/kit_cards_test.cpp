// Table metrics, card sizes, the trick's slots and paint order, and the
// geometry of card faces and backs.

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "widgets/table/card_back_logo.h"
#include "widgets/table/game_layout.h"
#include "widgets/table/playing_card.h"
#include "widgets/table/trick_card.h"

namespace zolv::kit_cards_test {
namespace {

// One window size and the six metrics GameLayout::forWindow is expected to derive from it.
struct LayoutCase {
  double w, h;
  double scale, avatarScale, badgeSize, badgeGap, dotSize, dotGap;
};

TEST(KitLayout, MetricsFromTheWindowSize) {
  // The cases expect the scale to be the smaller of width/390 and height/700, held between 0.72
  // and 1. So 360 x 640 gives min(0.923, 0.914), 1280 x 800 caps at 1, and 200 x 300 would give
  // 0.43 but is raised to 0.72.
  const double s360 = std::min(360.0 / 390.0, 640.0 / 700.0);  // 0.914...
  // Only the two largest windows expect an avatar scale of 1.25, and only the 320- and 200-wide
  // ones the 42/10 badge. The portrait windows expect dots of 15.5 and 5.8125, each 31/32 of the
  // landscape 16 and 6.
  const LayoutCase cases[] = {
      {1280, 800, 1.0, 1.25, 36, 14, 16, 6},
      {360, 640, s360, 1.0, 36, 14, 15.5, 5.8125},
      {640, 360, s360, 1.0, 36, 14, 16, 6},
      {320, 568, 568.0 / 700.0, 1.0, 42, 10, 15.5, 5.8125},
      {200, 300, 0.72, 1.0, 42, 10, 15.5, 5.8125},
      {390, 700, 1.0, 1.0, 36, 14, 15.5, 5.8125},
      {2000, 1200, 1.0, 1.25, 36, 14, 16, 6},
  };
  for (const LayoutCase& c : cases) {
    // Names each failing case by its size, since the loop would otherwise report every case alike.
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const GameLayout l = GameLayout::forWindow(QSizeF(c.w, c.h));
    EXPECT_DOUBLE_EQ(l.scale, c.scale);
    EXPECT_DOUBLE_EQ(l.avatarScale, c.avatarScale);
    EXPECT_DOUBLE_EQ(l.badgeSize, c.badgeSize);
    EXPECT_DOUBLE_EQ(l.badgeGap, c.badgeGap);
    EXPECT_DOUBLE_EQ(l.dotSize, c.dotSize);
    EXPECT_DOUBLE_EQ(l.dotGap, c.dotGap);
  }
}

TEST(KitLayout, WidthFactorBetweenItsBounds) {
  // free = 540 - 92 - 36 - 28 = 384 -> 1; free 330 -> 330 / 340.
  EXPECT_DOUBLE_EQ(GameLayout::forWindow(QSizeF(540, 800)).dotSize, 16);
  // At 486 wide the free width is 486 - 92 - 36 - 28 = 330, under the 340 at which the factor
  // reaches 1, so both dot metrics shrink by 330/340.
  const GameLayout l = GameLayout::forWindow(QSizeF(486, 800));
  EXPECT_DOUBLE_EQ(l.dotSize, 16 * 330.0 / 340.0);
  EXPECT_DOUBLE_EQ(l.dotGap, 6 * 330.0 / 340.0);
}

TEST(KitLayout, CardSizes) {
  const GameLayout big = GameLayout::forWindow(QSizeF(1280, 800));
  // At scale 1 the table card is 60 x 84, and the hand card is 1.1 times that on both axes.
  EXPECT_EQ(big.tableCard(), (CardSize{60, 84}));
  EXPECT_EQ(big.handCard(), (CardSize{66, 92.4}));
  const GameLayout small = GameLayout::forWindow(QSizeF(200, 300));
  // At the 0.72 floor: 60 * 0.72 = 43.2 and 84 * 0.72 = 60.48.
  EXPECT_DOUBLE_EQ(small.tableCard().width, 43.2);
  EXPECT_DOUBLE_EQ(small.tableCard().height, 60.48);
  const CardSize card{60, 84};
  EXPECT_EQ(card.scaled(1), card);
  EXPECT_EQ(card.scaled(0.5), (CardSize{30, 42}));
}

TEST(KitLayout, OfReadsTheWindow) {
  QWidget window;
  window.resize(360, 640);
  QWidget child(&window);
  child.resize(10, 10);
  // The child is only 10 x 10, yet the dots take the 15.5 of a 360 x 640 window, so of() measures
  // the top-level window rather than the widget passed in. A null widget throws.
  const GameLayout l = GameLayout::of(&child);
  EXPECT_DOUBLE_EQ(l.dotSize, 15.5);
  EXPECT_THROW(GameLayout::of(nullptr), std::invalid_argument);
}

TEST(KitCards, FaceAndBackMetricsAtScaleOne) {
  const CardSize card{60, 84};
  EXPECT_DOUBLE_EQ(PlayingCardFace::cornerRadius(card), 6.65);
  EXPECT_DOUBLE_EQ(PlayingCardBack::cornerRadius(card), 4.75);
  const QPointF pip = PlayingCardFace::oversizedPipOffsetFromCardCenter(card);
  EXPECT_NEAR(pip.x(), 10.68, 1e-9);
  EXPECT_NEAR(pip.y(), 20.58, 1e-9);
  // The 51-pixel pip's box: right edge 6.18 past the card, bottom 4.08 below.
  const double p = 51;
  // The card centre is (30, 42); adding the offset and half the pip gives 30 + 10.68 + 25.5 =
  // 66.18 and 42 + 20.58 + 25.5 = 88.08, both past the 60 x 84 card.
  EXPECT_NEAR(30 + pip.x() + p / 2 - 60, 6.18, 1e-9);
  EXPECT_NEAR(42 + pip.y() + p / 2 - 84, 4.08, 1e-9);
}

TEST(KitCards, DealPacketBox) {
  GameLayout layout;
  layout.scale = 1;
  // The box is the scaled card plus 6 * scale on each axis: 60 + 6 by 84 + 6 at scale 1, and 48 +
  // 4.8 by 67.2 + 4.8 at 0.8.
  EXPECT_EQ(DealPacketVisual::boxSizeFor(layout), QSizeF(66, 90));
  layout.scale = 0.8;
  EXPECT_EQ(DealPacketVisual::boxSizeFor(layout), QSizeF(48 + 4.8, 67.2 + 4.8));
}

TEST(KitCards, PainterRepaintsOnlyForANewCorner) {
  const PlayingCardBackPainter a(4.75);
  // Here only the corner radius differs between painters: an equal radius asks for no repaint, a
  // different one does.
  EXPECT_FALSE(PlayingCardBackPainter(4.75).shouldRepaint(a));
  EXPECT_TRUE(PlayingCardBackPainter(6).shouldRepaint(a));
}

// Largest difference of any channel between two images of one size.
int maxDifference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      // Alpha counts like the colour channels, so a difference in edge coverage alone shows too.
      // The loops walk a's size, and b is read at the same places.
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return worst;
}

TEST(KitCards, ABackFromItsPictureLooksLikeTheBackPainted) {
  // Device pixel ratio, the painter's move and scale and turn, how far the
  // picture may differ from painting (compositing rounding; at a sub-pixel
  // place a sharp edge may move by 1/32 pixel), and whether a picture is used
  // at all (not under a turn).
  struct Case {
    double dpr;
    QPointF move;
    double scale;
    double turn;
    int tolerance;
    bool picture;
  };
  const Case cases[] = {
      {1, QPointF(10, 10), 1, 0, 2, true},       {2, QPointF(7, 5), 1, 0, 2, true},
      {1, QPointF(10.5, 7.25), 1, 0, 2, true},   {1, QPointF(9.3, 6.61), 0.72, 0, 12, true},
      {1.25, QPointF(3.3, 4.1), 1, 0, 12, true}, {1, QPointF(40, 10), 1, 20, 0, false},
  };
  const QSizeF size(60, 84);
  // The corner the back uses for a 60 x 84 card, the 4.75 checked earlier.
  const double corner = PlayingCardBack::cornerRadius(CardSize{60, 84});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpr) + " " + std::to_string(c.move.x()) + " " + std::to_string(c.turn));
    auto draw = [&](bool cached) {
      // The image is 100 x 120 logical pixels at every ratio, so the card's placement is the same
      // in logical units whatever the ratio.
      QImage image(static_cast<int>(100 * c.dpr), static_cast<int>(120 * c.dpr), QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(c.dpr);
      image.fill(QColor::fromRgba(0xFF0B0D10));
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing, true);
      // The painter moves, then scales, then turns, so the turn happens about the moved and scaled
      // origin.
      p.translate(c.move);
      p.scale(c.scale, c.scale);
      p.rotate(c.turn);
      if (cached) {
        paintCardBackCached(p, size, corner);
      } else {
        paintCardBack(p, size, corner);
      }
      return image;
    };
    // Clearing the picture cache first makes the render counter count only this case's draws.
    clearCardBackPictures();
    const auto before = cardBackPictureRenders();
    const QImage painted = draw(false);
    const QImage first = draw(true);
    const QImage again = draw(true);
    EXPECT_LE(maxDifference(painted, first), c.tolerance);
    // A second cached draw must match the first to the bit, since it reuses the stored picture.
    EXPECT_EQ(maxDifference(first, again), 0);
    // When a picture is used, the two cached draws make exactly one; under a turn they make none
    // and paint directly, which is why that case allows zero difference.
    EXPECT_EQ(cardBackPictureRenders(), before + (c.picture ? 1 : 0));
  }
}

TEST(KitCards, BacksAtOneSubPixelPlaceShareAPicture) {
  clearCardBackPictures();
  const auto before = cardBackPictureRenders();
  QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // All three places share the fractional parts 0.25 and 0.5, so they fall on one sub-pixel place
  // and reuse the first picture.
  const QPointF places[] = {QPointF(0.25, 0.5), QPointF(70.25, 3.5), QPointF(140.25, 90.5)};
  for (const QPointF& place : places) {
    p.save();
    p.translate(place);
    PlayingCardBack::paint(p, CardSize{60, 84});
    p.restore();
  }
  EXPECT_EQ(cardBackPictureRenders(), before + 1);
  // Another size is another picture.
  PlayingCardBack::paint(p, CardSize{44, 62});
  EXPECT_EQ(cardBackPictureRenders(), before + 2);
}

TEST(KitCards, FaceWidgetBoxAndOverflow) {
  QWidget parent;
  // boxSize is the card itself; the widget is larger by the overflow margins on each side.
  PlayingCardFace face(Card{Suit::s, 12}, CardSize{60, 84});
  EXPECT_EQ(face.boxSize(), QSizeF(60, 84));
  EXPECT_GT(face.overflow().left(), 20);  // room for the wider golden glow
  EXPECT_EQ(face.size(), QSize(60, 84).grownBy(face.overflow()));
  face.setCardSize(CardSize{66, 92.4});
  EXPECT_EQ(face.boxSize(), QSizeF(66, 92.4));
  face.setParent(&parent);
  // placeBox puts the card's top-left at the point, so the widget itself sits up and to the left
  // by the overflow.
  face.placeBox(QPointF(100, 50));
  EXPECT_EQ(face.pos(), QPoint(100 - face.overflow().left(), 50 - face.overflow().top()));
}

struct SlotCase {
  // A felt size, a seat's alignment, and the expected offset of that seat's trick slot.
  QSizeF felt;
  QPointF alignment;
  QPointF offset;
};

TEST(KitTrick, SlotOffsets) {
  const CardSize card{60, 84};
  // At 800 x 600 a 60 x 84 card's slot lies 188 off vertically and 140 horizontally, and the 400 x
  // 300 felt halves both. At 440 the factor is halfway, 0.75, so 188 * 0.75 = 141. A diagonal
  // alignment is normalised, dividing each axis by sqrt 2.
  const SlotCase cases[] = {
      {{800, 600}, {0, 1}, {0, 188}},    // own seat
      {{800, 600}, {-1, 0}, {-140, 0}},  // next seat
      {{800, 600}, {0, -1}, {0, -188}},
      {{800, 600}, {1, 0}, {140, 0}},
      {{400, 300}, {0, 1}, {0, 94}},
      {{400, 300}, {-1, 0}, {-70, 0}},
      {{800, 600}, {0, 0}, {0, 0}},
      {{440, 440}, {0, 1}, {0, 94 * 1.5}},           // halfway between 360 and 520
      {{100, 100}, {0, 1}, {0, 41.6}},               // capped near the edge
      {{10, 10}, {1, 0}, {0, 0}},                    // no room at all: 0
      {{800, 600}, {1, 1}, {140 / std::sqrt(2.0), 188 / std::sqrt(2.0)}},
  };
  for (const SlotCase& c : cases) {
    const QPointF got = trickSlotOffset(card, c.alignment, c.felt);
    EXPECT_NEAR(got.x(), c.offset.x(), 1e-9) << c.felt.width() << "x" << c.felt.height();
    EXPECT_NEAR(got.y(), c.offset.y(), 1e-9) << c.felt.width() << "x" << c.felt.height();
  }
}

TEST(KitTrick, PaintOrder) {
  const std::vector<int> seats = {0, 1, 2, 3};
  // Seats that have not played come first, in seat order, then the played ones in the order
  // played, so the latest play paints on top. For {3, 0}: 1 and 2, then 3 and 0.
  EXPECT_EQ(trickCardPaintOrder({3, 0}, seats), (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(trickCardPaintOrder({}, seats), seats);
  EXPECT_EQ(trickCardPaintOrder({2, 3, 0, 1}, seats), (std::vector<int>{2, 3, 0, 1}));
  EXPECT_EQ(trickCardPaintOrder({5}, {0, 1, 2, 3, 4, 5}), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // With one of six seats played, only that seat moves to the end.
  EXPECT_EQ(trickCardPaintOrder({1}, {0, 1, 2, 3, 4, 5}), (std::vector<int>{0, 2, 3, 4, 5, 1}));
}

}  // namespace
}  // namespace zolv::kit_cards_test
