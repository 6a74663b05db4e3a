// Colour tokens, the path format, the suit and brand shapes, the wordmark
// outline and the brand painters.

#include <gtest/gtest.h>

#include <QPainter>
#include <QRegularExpression>

#include <map>

#include "widgets/paint/theme.h"
#include "widgets/paint/brand_spade.h"
#include "widgets/paint/suit_glyph.h"
#include "widgets/paint/suit_paths.h"
#include "widgets/chrome/zolv_brand_logo.h"
#include "widgets/paint/zolv_wordmark_path.h"

namespace zolv::kit_paths_test {
namespace {

// A premultiplied ARGB image filled with one colour, used as a blank ground.
QImage canvas(int w, int h, QColor fill) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(fill);
  return image;
}

// teamColor accepts only 0 and 1 and throws invalid_argument otherwise. Seat colours alternate by
// parity. Relative to the viewer, a seat of the viewer's parity gets teamColor(0): seat 3 with
// viewer 1 is teal, seat 0 with viewer 1 is not.
TEST(KitTheme, TeamSeatAndSuitColours) {
  EXPECT_EQ(teamColor(0).rgba(), 0xFF4FD1C5u);
  EXPECT_EQ(teamColor(1).rgba(), 0xFFF472B6u);
  EXPECT_THROW(teamColor(2), std::invalid_argument);
  EXPECT_THROW(teamColor(-1), std::invalid_argument);
  EXPECT_EQ(seatColor(0), teamColor(0));
  EXPECT_EQ(seatColor(3), teamColor(1));
  EXPECT_EQ(seatColor(4), teamColor(0));
  EXPECT_EQ(viewerRelativeSeatColor(3, 1), teamColor(0));  // the viewer's team is teal
  EXPECT_EQ(viewerRelativeSeatColor(0, 1), teamColor(1));
  EXPECT_EQ(viewerRelativeSeatColor(2, 0), teamColor(0));
  EXPECT_EQ(suitColor(Suit::d).rgba(), 0xFFE2574Cu);
  EXPECT_EQ(suitColor(Suit::h).rgba(), 0xFFE2574Cu);
  EXPECT_EQ(suitColor(Suit::c).rgba(), 0xFF1C1E22u);
  EXPECT_EQ(suitColor(Suit::s).rgba(), 0xFF1C1E22u);
  // An alpha of 0.2 of 255 is 51, which is 0x33 in the top byte.
  EXPECT_EQ(withAlpha(palette::accent, 0.2).rgba(), 0x33FF3B7Au);
  EXPECT_EQ(palette::cardIvory, 0xFFF7F3EAu);
  EXPECT_EQ(palette::appBackground, 0xFF0B0D10u);
}

// The message names the source, suit glyph data or wordmark. A bad number or nan throws
// invalid_argument, and a C with five of its six numbers throws out_of_range.
TEST(KitPaths, ParserErrors) {
  try {
    parseSuitGlyphData(QStringLiteral("M 0 0 l 10 10 Z"));
    FAIL() << "a lower-case command must fail";
  } catch (const PathFormatError& error) {
    EXPECT_STREQ(error.what(), "Unsupported SVG path command \"l\" in suit glyph data");
  }
  try {
    parseWordmarkData(QStringLiteral("M 0 0 H 10"));
    FAIL() << "an SVG command outside the format must fail";
  } catch (const PathFormatError& error) {
    EXPECT_STREQ(error.what(), "Unsupported SVG path command \"H\" in ZOLV wordmark");
  }
  EXPECT_THROW(parseSuitGlyphData(QStringLiteral("M 1 x")), std::invalid_argument);
  EXPECT_THROW(parseSuitGlyphData(QStringLiteral("M 1 nan")), std::invalid_argument);
  EXPECT_THROW(parseSuitGlyphData(QStringLiteral("C 1 2 3 4 5")), std::out_of_range);
  EXPECT_TRUE(parseSuitGlyphData(QStringLiteral("  \n ")).isEmpty());
  // Runs of any white space separate tokens; the text is trimmed.
  const QPainterPath p = parseSuitGlyphData(QStringLiteral("\tM 0 0\n L  10\t0 L -1.5 .5 Z  "));
  ASSERT_EQ(p.elementCount(), 4);
  EXPECT_EQ(QPointF(p.elementAt(2)), QPointF(-1.5, 0.5));
}

// Each accessor returns a reference to one cached path. The four suits are distinct objects with
// distinct shapes.
TEST(KitPaths, SuitPathsAreCachedOnce) {
  EXPECT_EQ(&suitPath(Suit::h), &suitPath(Suit::h));
  EXPECT_EQ(&brandSpadePath(), &brandSpadePath());
  EXPECT_EQ(&brandZolvPath(), &brandZolvPath());
  const QPainterPath* all[] = {&suitPath(Suit::s), &suitPath(Suit::h), &suitPath(Suit::d), &suitPath(Suit::c)};
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) {
      EXPECT_NE(all[i], all[j]);
      EXPECT_FALSE(*all[i] == *all[j]);
    }
  EXPECT_EQ(suitPath(Suit::s).fillRule(), Qt::WindingFill);
  EXPECT_EQ(brandSpadePath().fillRule(), Qt::WindingFill);
}

TEST(KitPaths, DiamondIsOneClosedRhombus) {
  const QPainterPath& d = suitPath(Suit::d);
  // The close adds a line back to the start point (50, 0). The bounding box spans x 8 to 92.
  ASSERT_EQ(d.elementCount(), 5);  // move, three lines, the closing edge
  EXPECT_TRUE(d.elementAt(0).isMoveTo());
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(d.elementAt(i).isLineTo());
  EXPECT_EQ(QPointF(d.elementAt(4)), QPointF(50, 0));
  EXPECT_EQ(d.toSubpathPolygons().size(), 1);
  EXPECT_EQ(d.boundingRect(), QRectF(8, 0, 84, 100));
}

TEST(KitPaths, ShapeBoxes) {
  // The heart overhangs 2 units above the box, the spade 1 below.
  EXPECT_NEAR(suitPath(Suit::h).boundingRect().top(), -2, 1e-9);
  EXPECT_NEAR(suitPath(Suit::h).boundingRect().bottom(), 88, 1e-9);
  EXPECT_NEAR(suitPath(Suit::s).boundingRect().bottom(), 101, 1e-9);
  EXPECT_NEAR(suitPath(Suit::s).boundingRect().left(), 6, 1e-9);
  EXPECT_NEAR(suitPath(Suit::s).boundingRect().right(), 94, 1e-9);
  EXPECT_NEAR(suitPath(Suit::c).boundingRect().bottom(), 93.35, 1e-9);
  EXPECT_NEAR(brandSpadePath().boundingRect().bottom(), 101, 1e-9);
  // At (46, 90) the brand spade is filled and the suit spade is not, which is what sets the two
  // stems apart.
  EXPECT_TRUE(brandSpadePath().contains(QPointF(50, 90)));   // the wide stem
  EXPECT_FALSE(suitPath(Suit::s).contains(QPointF(46, 90)));  // the pinched one
  EXPECT_TRUE(brandSpadePath().contains(QPointF(46, 90)));
}

// Counts the non-numeric tokens of the raw data: five M commands open the five subpaths that
// follow. With odd-even fill, a contour inside another becomes a hole, which is how the O's
// counter reads as empty.
TEST(KitPaths, WordmarkBudgetBoxAndRule) {
  const QString data = QString::fromLatin1(zolvWordmarkPathData);
  std::map<QString, int> commands;
  for (const QString& token : data.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
    bool number = false;
    token.toDouble(&number);
    if (!number) ++commands[token];
  }
  EXPECT_EQ(commands, (std::map<QString, int>{{QStringLiteral("M"), 5}, {QStringLiteral("L"), 31},
                                              {QStringLiteral("C"), 28}, {QStringLiteral("Z"), 5}}));
  const QPainterPath& path = brandZolvPath();
  EXPECT_EQ(path.fillRule(), Qt::OddEvenFill);
  EXPECT_EQ(path.toSubpathPolygons().size(), 5);
  // The control points reach exactly 0 to kWordmarkWidth and 0 to kWordmarkHeight, with no margin.
  const QRectF box = path.controlPointRect();
  EXPECT_NEAR(box.left(), 0, 1e-9);
  EXPECT_NEAR(box.top(), 0, 1e-9);
  EXPECT_NEAR(box.right(), kWordmarkWidth, 1e-9);
  EXPECT_NEAR(box.bottom(), kWordmarkHeight, 1e-9);
  // The letters Z, O, L and V stand in four columns, the O's counter is open.
  EXPECT_TRUE(path.contains(QPointF(39, 11)));      // Z's top bar
  EXPECT_TRUE(path.contains(QPointF(39, 50)));      // Z's diagonal
  EXPECT_FALSE(path.contains(QPointF(10, 50)));     // left of the diagonal
  EXPECT_TRUE(path.contains(QPointF(97, 50)));      // O's left side
  EXPECT_FALSE(path.contains(QPointF(132, 50)));    // O's counter
  EXPECT_TRUE(path.contains(QPointF(198, 50)));     // L's stem
  EXPECT_FALSE(path.contains(QPointF(230, 40)));    // beside the stem
  EXPECT_TRUE(path.contains(QPointF(230, 90)));     // L's foot
  EXPECT_TRUE(path.contains(QPointF(304, 90)));     // V's point
  EXPECT_FALSE(path.contains(QPointF(304, 20)));    // V's notch
  EXPECT_FALSE(path.contains(QPointF(82, 50)));     // gaps between letters
  EXPECT_FALSE(path.contains(QPointF(182, 50)));
  EXPECT_FALSE(path.contains(QPointF(256, 50)));
}

TEST(KitGlyph, HeartOfSize40SpansItsBox) {
  // Scaling by 0.4 maps the heart's top of -2 to -0.8 and its bottom of 88 to 35.2.
  const QRectF bounds = QTransform::fromScale(0.4, 0.4).mapRect(suitPath(Suit::h).boundingRect());
  EXPECT_NEAR(bounds.top(), -0.8, 1e-9);
  EXPECT_NEAR(bounds.bottom(), 35.2, 1e-9);
  // Painted, the heart does not clip its overhang.
  QImage image = canvas(60, 60, Qt::white);
  {
    QPainter p(&image);
    p.translate(10, 10);
    SuitGlyph::paint(p, Suit::h, 40, suitColor(Suit::h));
  }
  bool aboveBox = false;
  // Row 9 lies just above the box drawn from (10, 10). The heart's green channel is low, so any
  // green below 250 there shows the overhang was painted and not clipped.
  for (int x = 10; x < 50; ++x) aboveBox |= qGreen(image.pixel(x, 9)) < 250;
  EXPECT_TRUE(aboveBox);
  EXPECT_EQ(image.pixel(30, 30), suitColor(Suit::h).rgba());
  // y 47 is below the scaled bottom of 10 + 35.2, so it stays white.
  EXPECT_EQ(image.pixel(30, 47), QColor(Qt::white).rgba());
}

// The widget is larger than its box by the overflow. Setting an equal size leaves the widget size
// unchanged, while doubling it grows the width.
TEST(KitGlyph, WidgetRepaintsOnlyOnChange) {
  SuitGlyph glyph(Suit::c, 40, suitColor(Suit::c));
  EXPECT_EQ(glyph.boxSize(), QSizeF(40, 40));
  EXPECT_GE(glyph.overflow().top(), 1);
  const QSize before = glyph.size();
  glyph.setGlyphSize(40);
  EXPECT_EQ(glyph.size(), before);
  glyph.setGlyphSize(80);
  EXPECT_EQ(glyph.boxSize(), QSizeF(80, 80));
  EXPECT_GT(glyph.size().width(), before.width());
}

// Zero and negative opacity must both leave every pixel untouched.
TEST(KitBrand, OpacityZeroPaintsNothing) {
  const QImage blank = canvas(120, 120, QColor(20, 30, 40));
  QImage image = blank.copy();
  {
    QPainter p(&image);
    paintBrandSuitPath(p, QPointF(60, 60), brandSpadePath(), 0, 100);
    paintBrandSuitPath(p, QPointF(60, 60), brandSpadePath(), -1, 100);
  }
  EXPECT_EQ(image, blank);
}

TEST(KitBrand, GlowAndRimAreOptional) {
  const QColor ground(11, 13, 16);
  QImage full = canvas(160, 160, ground);
  QImage bare = canvas(160, 160, ground);
  {
    QPainter p(&full);
    p.setRenderHint(QPainter::Antialiasing, true);
    paintBrandSpade(p, QPointF(80, 80), 100);
  }
  {
    QPainter p(&bare);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The two false arguments turn off glow and rim. The defaults draw both.
    paintBrandSpade(p, QPointF(80, 80), 100, 1.0, false, false);
  }
  // Below the base (y 131 in the painted box) only the glow reaches.
  EXPECT_EQ(bare.pixel(80, 136), ground.rgba());
  EXPECT_GT(qRed(full.pixel(80, 136)), ground.red() + 15);
  // The body is the same pink in both, bright in the upper left of the shape.
  const QRgb body = bare.pixel(70, 90);
  EXPECT_EQ(full.pixel(70, 90), body);
  EXPECT_GT(qRed(body), 240);
  EXPECT_LT(qGreen(body), 150);
  EXPECT_GT(qBlue(body), 120);
  // Without glow and rim only body and highlight: nothing outside the shape.
  EXPECT_EQ(bare.pixel(10, 10), ground.rgba());
  EXPECT_EQ(bare.pixel(80, 25), ground.rgba());
}

TEST(KitBrand, FlippedSpadeNarrows) {
  // Counts lit pixels (red above 100) along row 90 of a spade of size 100. Unflipped, this is
  // about 88, the spade's 6-to-94 width.
  auto width = [](double flip) {
    QImage image = canvas(160, 160, Qt::black);
    {
      QPainter p(&image);
      paintBrandSuitPath(p, QPointF(80, 80), brandSpadePath(), 1, 100, BrandFinish{false, false, flip});
    }
    int lit = 0;
    for (int x = 0; x < 160; ++x) lit += qRed(image.pixel(x, 90)) > 100 ? 1 : 0;
    return lit;
  };
  const int flat = width(0);
  EXPECT_NEAR(flat, 88, 3);
  EXPECT_LT(width(1.0), flat * 0.7);
}

TEST(KitEngraved, DepthAtHeights52And200) {
  // The clamp range is 1.2 to 2.8: 150 divided by the height, so 100 gives 1.5 unclamped.
  EXPECT_DOUBLE_EQ(engravedWordmarkDepth(52), 2.8);   // 1.5 / 0.52 = 2.88 clamped down
  EXPECT_DOUBLE_EQ(engravedWordmarkDepth(200), 1.2);  // 0.75 clamped up
  EXPECT_DOUBLE_EQ(engravedWordmarkDepth(100), 1.5);
}

TEST(KitEngraved, ZeroHeightPaintsNothingAndLettersAreDark) {
  const QColor ground = QColor::fromRgba(0xFF1A1B20);
  const QImage blank = canvas(400, 120, ground);
  QImage image = blank.copy();
  {
    QPainter p(&image);
    // Height 0 must leave the image equal to blank.
    paintEngravedZolvWordmark(p, QPointF(10, 10), 0);
  }
  EXPECT_EQ(image, blank);
  {
    QPainter p(&image);
    paintEngravedZolvWordmark(p, QPointF(10, 10), 100);
  }
  // Compares only RGB, each channel within the tolerance, and ignores alpha.
  auto near = [](QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
  };
  // The probes reuse the wordmark-path points shifted by the origin (10, 10), so at height 100
  // they land on the same letter parts.
  EXPECT_TRUE(near(image.pixel(10 + 39, 10 + 11), 0xFF15161B, 3));    // inside the Z's bar
  EXPECT_EQ(image.pixel(10 + 132, 10 + 50), ground.rgba());           // the O's counter
  EXPECT_EQ(image.pixel(5, 5), ground.rgba());
  // The inner shadow darkens the upper-left inner edge of the L's stem, the
  // highlight lightens its lower-right inner edge.
  const QRgb upperLeft = image.pixel(10 + 187, 10 + 40);
  const QRgb lowerRight = image.pixel(10 + 209, 10 + 40);
  EXPECT_LT(qRed(upperLeft), 0x15);
  EXPECT_GT(qRed(lowerRight), 0x18);
}

}  // namespace
}  // namespace zolv::kit_paths_test
