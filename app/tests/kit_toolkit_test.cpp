// Painting helpers of the table kit: the cached blur, offscreen layers with
// Porter-Duff modes, perspective transforms, locator keys, fonts, and the
// haptics and table-sound recorders.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>
#include <cstdint>
#include <numbers>
#include <type_traits>

#include "platform/haptic_feedback.h"
#include "platform/table_sounds.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/table/locator_keys.h"
#include "widgets/paint/paint_layers.h"

namespace zolv::kit_toolkit_test {
namespace {

QImage canvas(int w, int h, QColor fill = Qt::transparent, double dpr = 1.0) {
  QImage image(static_cast<int>(w * dpr), static_cast<int>(h * dpr), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(fill);
  return image;
}

TEST(KitBlur, RadiusToSigma) {
  EXPECT_DOUBLE_EQ(blur::radiusToSigma(0), 0.0);
  EXPECT_DOUBLE_EQ(blur::radiusToSigma(-3), 0.0);
  EXPECT_DOUBLE_EQ(blur::radiusToSigma(4), 4 * 0.57735 + 0.5);
  EXPECT_DOUBLE_EQ(blur::radiusToSigma(12), 12 * 0.57735 + 0.5);
}

TEST(KitBlur, RepaintingAStillShapeDoesNoNewBlur) {
  blur::clearCache();
  QPainterPath circle;
  circle.addEllipse(QRectF(20, 20, 40, 40));
  QImage image = canvas(100, 100);
  const auto before = blur::blurComputations();
  for (int i = 0; i < 3; ++i) {
    QPainter p(&image);
    blur::fillBlurredPath(p, circle, QColor(255, 0, 0, 200), 4);
  }
  EXPECT_EQ(blur::blurComputations(), before + 1);
  {
    // Another colour, and the same shape moved by whole pixels: still cached.
    QPainter p(&image);
    blur::fillBlurredPath(p, circle, QColor(0, 0, 255), 4);
    p.translate(7, -3);
    blur::fillBlurredPath(p, circle, QColor(0, 0, 255), 4);
  }
  EXPECT_EQ(blur::blurComputations(), before + 1);
  {
    QPainter p(&image);
    blur::fillBlurredPath(p, circle, QColor(0, 0, 255), 6);  // another sigma
  }
  EXPECT_EQ(blur::blurComputations(), before + 2);
}

// Alpha-weighted centre of an image's pixels.
QPointF alphaCentre(const QImage& image) {
  double sum = 0, x = 0, y = 0;
  for (int row = 0; row < image.height(); ++row) {
    for (int col = 0; col < image.width(); ++col) {
      const double a = qAlpha(image.pixel(col, row));
      sum += a;
      x += a * (col + 0.5);
      y += a * (row + 0.5);
    }
  }
  return sum > 0 ? QPointF(x / sum, y / sum) : QPointF();
}

TEST(KitBlur, AShapeMovedBySubPixelsReusesItsMaskAndStaysInPlace) {
  // Sigma in device pixels, the most masks a shape may need over every
  // sub-pixel position, and how far its drawing may stray from the exact
  // place: a soft shadow snaps to whole pixels and has a single mask, a sharp
  // blur keeps a grid of sigma / 4.
  struct Case {
    double sigma;
    std::uint64_t maxMasks;
    double maxStray;
  };
  const Case cases[] = {{5, 1, 0.5}, {2.5, 4, 0.25}, {0.5, 64, 1.0 / 16}};
  QPainterPath card;
  card.addRoundedRect(QRectF(30, 30, 40, 56), 6, 6);
  const QPointF exact = card.boundingRect().center();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sigma);
    blur::clearCache();
    const auto before = blur::blurComputations();
    for (int k = 0; k < 30; ++k) {
      const QPointF move(k * 0.07, 3 - k * 0.113);
      QImage image = canvas(100, 120);
      {
        QPainter p(&image);
        p.translate(move);
        blur::fillBlurredPath(p, card, Qt::black, c.sigma);
      }
      const QPointF stray = alphaCentre(image) - (exact + move);
      EXPECT_LE(std::abs(stray.x()), c.maxStray + 0.01) << k;
      EXPECT_LE(std::abs(stray.y()), c.maxStray + 0.01) << k;
    }
    EXPECT_GE(blur::blurComputations(), before + 1);
    EXPECT_LE(blur::blurComputations(), before + c.maxMasks);
  }
}

TEST(KitBlur, ACachedShapeTakesEachColourItIsDrawnIn) {
  blur::clearCache();
  QPainterPath square;
  square.addRect(QRectF(20, 20, 40, 40));
  for (const QColor color : {QColor(255, 0, 0, 200), QColor(0, 0, 255), QColor(255, 0, 0, 200)}) {
    QImage image = canvas(80, 80);
    {
      QPainter p(&image);
      blur::fillBlurredPath(p, square, color, 3);
    }
    // The image keeps premultiplied pixels.
    const QRgb middle = image.pixel(40, 40);
    EXPECT_NEAR(qRed(middle), color.red() * color.alpha() / 255, 1);
    EXPECT_NEAR(qBlue(middle), color.blue() * color.alpha() / 255, 1);
    EXPECT_EQ(qAlpha(middle), color.alpha());
  }
}

TEST(KitBlur, NormalBlurSpreadsAndOuterBlurLeavesTheInside) {
  QPainterPath square;
  square.addRect(QRectF(30, 30, 40, 40));
  QImage normal = canvas(100, 100);
  QImage outer = canvas(100, 100);
  {
    QPainter p(&normal);
    blur::fillBlurredPath(p, square, Qt::black, 5);
  }
  {
    QPainter p(&outer);
    blur::fillBlurredPath(p, square, Qt::black, 5, blur::BlurStyle::outer);
  }
  EXPECT_EQ(qAlpha(normal.pixel(50, 50)), 255);
  EXPECT_GT(qAlpha(normal.pixel(25, 50)), 10);   // the blur reaches out
  EXPECT_LT(qAlpha(normal.pixel(25, 50)), 200);
  EXPECT_EQ(qAlpha(normal.pixel(2, 2)), 0);
  EXPECT_EQ(qAlpha(outer.pixel(50, 50)), 0);      // nothing inside
  EXPECT_EQ(qAlpha(outer.pixel(25, 50)), qAlpha(normal.pixel(25, 50)));
}

TEST(KitBlur, SigmaScalesWithTheTransformAndDevicePixels) {
  QPainterPath square;
  square.addRect(QRectF(3, 3, 4, 4));
  QImage small = canvas(100, 100);
  QImage hidpi = canvas(50, 50, Qt::transparent, 2.0);
  {
    QPainter p(&small);
    p.scale(10, 10);
    blur::fillBlurredPath(p, square, Qt::black, 0.5);
  }
  {
    QPainter p(&hidpi);
    p.scale(5, 5);
    blur::fillBlurredPath(p, square, Qt::black, 0.5);
  }
  // Same device geometry either way: a 40-pixel square blurred by 5 pixels.
  for (int x : {20, 25, 30, 50}) {
    EXPECT_NEAR(qAlpha(small.pixel(x, 50)), qAlpha(hidpi.pixel(x, 50)), 1) << x;
  }
  EXPECT_GT(qAlpha(small.pixel(25, 50)), 10);
}

TEST(KitBlur, BoxShadowOffsetAndSpread) {
  QImage image = canvas(100, 100);
  {
    QPainter p(&image);
    blur::paintBoxShadow(p, QRectF(40, 40, 20, 20), 0, blur::BoxShadow{Qt::black, QPointF(10, 0), 0, 5});
  }
  // The shadow box is (45, 35) .. (75, 65).
  EXPECT_EQ(qAlpha(image.pixel(46, 50)), 255);
  EXPECT_EQ(qAlpha(image.pixel(74, 36)), 255);
  EXPECT_EQ(qAlpha(image.pixel(43, 50)), 0);
  EXPECT_EQ(qAlpha(image.pixel(77, 50)), 0);
}

TEST(KitBlur, LayerAndBackdropBlur) {
  QImage stripes = canvas(40, 40, Qt::white);
  {
    QPainter p(&stripes);
    for (int x = 0; x < 40; x += 4) p.fillRect(QRect(x, 0, 2, 40), Qt::black);
  }
  const QImage soft = blur::blurredImage(stripes, 3);
  const int gray = qRed(soft.pixel(20, 20));
  EXPECT_GT(gray, 100);
  EXPECT_LT(gray, 155);

  QImage target = stripes.copy();
  {
    QPainter p(&target);
    QPainterPath area;
    area.addRect(QRectF(10, 10, 20, 20));
    EXPECT_TRUE(blur::blurBackdrop(p, area, 3));
  }
  EXPECT_NEAR(qRed(target.pixel(20, 20)), 128, 30);
  EXPECT_EQ(target.pixel(2, 2), stripes.pixel(2, 2));  // outside the area
}

// The backdrop blur computes only the area's box, with the same pixels there
// as blurring everything within its reach; a second paint over the same
// pixels blurs nothing, a change within the reach blurs again.
TEST(KitBlur, BackdropBlurOfTheBoxAloneMatchesTheWholeBlurAndIsKept) {
  QImage stripes = canvas(80, 60, Qt::white);
  {
    QPainter p(&stripes);
    for (int x = 0; x < 80; x += 5) p.fillRect(QRect(x, 0, 2, 60), QColor(200, 30, 90));
  }
  const double sigma = 3;
  const QImage whole = blur::blurredImage(stripes, sigma);
  blur::BackdropBlurCache cache;
  for (int round = 0; round < 2; ++round) {
    QImage target = stripes.copy();
    const std::uint64_t before = blur::blurComputations();
    {
      QPainter p(&target);
      QPainterPath area;
      area.addRect(QRectF(20, 15, 30, 20));
      EXPECT_TRUE(blur::blurBackdrop(p, area, sigma, &cache));
    }
    EXPECT_EQ(blur::blurComputations() - before, round == 0 ? 1u : 0u);
    // Away from the image's edges the box's reach lies inside it, so each
    // pixel is the whole image's blur there.
    for (const QPoint at : {QPoint(20, 15), QPoint(35, 25), QPoint(49, 34)}) {
      EXPECT_EQ(target.pixel(at), whole.pixel(at)) << at.x() << "," << at.y();
    }
    EXPECT_EQ(target.pixel(60, 25), stripes.pixel(60, 25));  // outside the box
  }
  QImage changed = stripes.copy();
  changed.setPixel(18, 25, qRgb(0, 0, 0));  // within the reach, outside the box
  const std::uint64_t before = blur::blurComputations();
  {
    QPainter p(&changed);
    QPainterPath area;
    area.addRect(QRectF(20, 15, 30, 20));
    blur::blurBackdrop(p, area, sigma, &cache);
  }
  EXPECT_EQ(blur::blurComputations() - before, 1u);
}

// A kept layer lands where direct painting would draw, at a fractional place
// and a device scale, and is painted once while it stays the same.
TEST(KitLayers, AKeptLayerMatchesDirectPaintingAndIsPaintedOnce) {
  auto draw = [](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(250, 240, 200), 1.5));
    p.setBrush(QColor(40, 160, 120, 200));
    p.drawEllipse(QRectF(2.3, 3.1, 20.5, 14.2));
    QPainterPath text;
    text.addText(QPointF(4, 16), QFont(), QStringLiteral("Ab"));
    p.fillPath(text, Qt::white);
  };
  for (const QPointF at : {QPointF(10, 10), QPointF(10.4, 7.75)}) {
    const QImage backdrop = canvas(60, 50, Qt::darkBlue, 2.0);
    QImage direct = backdrop.copy();
    {
      QPainter p(&direct);
      p.translate(at);
      draw(p);
    }
    const std::uint64_t before = keptLayerPaints();
    // Each round is a frame of its own over the same backdrop: the first
    // paints the layer, the second copies it.
    for (int round = 0; round < 2; ++round) {
      QImage kept = backdrop.copy();
      {
        QPainter p(&kept);
        p.translate(at);
        paintKeptLayer(p, QByteArray("test-ellipse"), QRectF(0, 0, 26, 20), draw);
      }
      int worst = 0;
      for (int y = 0; y < direct.height(); ++y) {
        for (int x = 0; x < direct.width(); ++x) {
          const QRgb a = direct.pixel(x, y);
          const QRgb b = kept.pixel(x, y);
          worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                            std::abs(qBlue(a) - qBlue(b))});
        }
      }
      EXPECT_LE(worst, 2) << at.x() << "," << at.y() << " round " << round;
    }
    EXPECT_EQ(keptLayerPaints() - before, 1u);
  }
}

// A tall image drawn at device pixels lands as one plain draw would put it,
// under a scale, a fractional translation and a clip, whatever its height.
TEST(KitLayers, AnImageAtDevicePixelsMatchesOnePlainDraw) {
  for (const int height : {40, 64, 65, 200}) {
    QImage picture(70, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < 70; ++x) picture.setPixel(x, y, qPremultiply(qRgba(x * 3, y % 256, 200, (x * 7 + y * 5) % 256)));
    }
    const QImage backdrop = canvas(120, 260, Qt::darkGreen, 2.0);
    QImage plain = backdrop.copy();
    {
      QPainter p(&plain);
      p.setClipRect(QRect(5, 5, 50, 100));
      p.resetTransform();
      p.setWorldTransform(p.deviceTransform().inverted());
      p.drawImage(QPoint(7, 9), picture);
    }
    QImage banded = backdrop.copy();
    {
      QPainter p(&banded);
      p.setClipRect(QRect(5, 5, 50, 100));
      p.translate(3.25, 1.5);
      drawImageAtDevicePixels(p, QPoint(7, 9), picture);
    }
    EXPECT_EQ(plain, banded) << height;
  }
}

TEST(KitLayers, PorterDuffModesStayInsideTheLayer) {
  QImage image = canvas(60, 60, Qt::blue);
  {
    QPainter p(&image);
    OffscreenLayer layer(p, QRectF(0, 0, 60, 60));
    layer.painter().fillRect(QRectF(10, 10, 40, 40), Qt::red);
    layer.painter().setCompositionMode(QPainter::CompositionMode_DestinationOut);
    layer.painter().fillRect(QRectF(20, 20, 20, 20), Qt::black);
    layer.painter().setCompositionMode(QPainter::CompositionMode_SourceAtop);
    layer.painter().fillRect(QRectF(0, 0, 60, 15), Qt::green);
    layer.merge();
  }
  EXPECT_EQ(image.pixel(30, 30), QColor(Qt::blue).rgba());   // cut out of the layer, not the target
  EXPECT_EQ(image.pixel(15, 30), QColor(Qt::red).rgba());
  EXPECT_EQ(image.pixel(15, 12), QColor(Qt::green).rgba());  // atop: only over the red
  EXPECT_EQ(image.pixel(5, 5), QColor(Qt::blue).rgba());
}

TEST(KitLayers, LayerKeepsTheTransformAndMergesWithOpacity) {
  QImage image = canvas(40, 40, Qt::white, 2.0);
  {
    QPainter p(&image);
    p.translate(10, 10);
    OffscreenLayer layer(p, QRectF(0, 0, 10, 10));
    layer.painter().fillRect(QRectF(0, 0, 10, 10), Qt::black);
    layer.merge(0.5);
  }
  const QRgb inside = image.pixel(30, 30);  // device pixels: (10..20) * 2
  EXPECT_NEAR(qRed(inside), 128, 2);
  EXPECT_EQ(image.pixel(50, 50), QColor(Qt::white).rgba());
}

TEST(KitLayers, PerspectiveRotationDropsZ) {
  const QTransform t = toPaintTransform(perspectiveRotationY(std::numbers::pi / 6));
  // x' = cos(a) x / (1 - 0.0025 sin(a) x)
  const QPointF p = t.map(QPointF(50, 10));
  const double w = 1 - 0.0025 * 0.5 * 50;
  EXPECT_NEAR(p.x(), std::cos(std::numbers::pi / 6) * 50 / w, 1e-4);
  EXPECT_NEAR(p.y(), 10 / w, 1e-4);
  EXPECT_NEAR(t.m13(), -0.0025 * 0.5, 1e-7);
  EXPECT_TRUE(toPaintTransform(perspectiveRotationY(0)).isIdentity());
}

TEST(KitLocator, KeysFindLaidOutWidgetsOnly) {
  QWidget window;
  window.resize(300, 200);
  auto* piece = new QWidget(&window);
  piece->setGeometry(40, 30, 50, 20);
  auto* flat = new QWidget(&window);
  flat->setGeometry(0, 0, 0, 10);
  window.show();

  LocatorRegistry& registry = LocatorRegistry::instance();
  const LocatorKey key(QStringLiteral("badge"));
  const LocatorKey missing;
  const LocatorKey zero;
  EXPECT_FALSE(key == missing);
  registry.attach(key, piece);
  registry.attach(zero, flat);

  const auto rect = registry.rectIn(key, &window);
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(*rect, QRectF(40, 30, 50, 20));
  EXPECT_EQ(registry.globalCenter(key), QPointF(window.mapToGlobal(QPointF(65, 40))));
  EXPECT_FALSE(registry.globalRect(missing).has_value());
  EXPECT_FALSE(registry.globalRect(zero).has_value());

  piece->hide();
  EXPECT_FALSE(registry.globalRect(key).has_value());
  piece->show();

  // A part of a widget.
  const LocatorKey part;
  registry.attach(part, piece, [] { return QRectF(5, 5, 10, 10); });
  EXPECT_EQ(registry.rectIn(part, &window), QRectF(45, 35, 10, 10));

  // Detaching for another widget leaves a newer attachment alone.
  registry.detach(key, flat);
  EXPECT_TRUE(registry.globalRect(key).has_value());

  delete piece;
  EXPECT_FALSE(registry.globalRect(key).has_value());
  EXPECT_EQ(registry.widget(part), nullptr);
  registry.detach(key);
  registry.detach(part);
  registry.detach(zero);
}

// An attachment lasts as long as its widget: whatever way a key was
// attached, the registry holds nothing of a widget that is gone, and a key
// moved on to another widget stays with that one.
TEST(KitLocator, KeysLeaveWithTheirWidget) {
  LocatorRegistry& registry = LocatorRegistry::instance();
  const std::size_t before = registry.size();
  auto* kept = new QWidget;
  const LocatorKey moved;
  {
    QWidget window;
    auto* piece = new QWidget(&window);
    std::vector<LocatorKey> keys(5);
    registry.attach(keys[0], &window);
    registry.attach(keys[1], piece);
    registry.attach(keys[2], piece, [] { return QRectF(1, 1, 4, 4); });
    registry.attach(keys[3], piece);
    registry.attach(keys[3], piece);  // again: still one entry
    registry.attach(keys[4], piece);
    registry.detach(keys[4], piece);  // detached before the end
    registry.attach(moved, piece);
    registry.attach(moved, kept);  // moved on before the end
    EXPECT_EQ(registry.size(), before + 5);
  }
  EXPECT_EQ(registry.size(), before + 1);
  EXPECT_EQ(registry.widget(moved), kept);
  delete kept;
  EXPECT_EQ(registry.size(), before);
}

TEST(KitFonts, FamiliesAndExactSizes) {
  const QStringList families = fonts::families();
  ASSERT_FALSE(families.isEmpty());
  EXPECT_TRUE(families.contains(QStringLiteral("Inter")) || families.contains(QStringLiteral("DejaVu Sans")));
  const QFont heavy = fonts::font(20, 900, true);
  EXPECT_EQ(heavy.weight(), QFont::Black);
  EXPECT_TRUE(heavy.italic());

  fonts::TextStyle style;
  style.size = 20.1875;
  style.weight = 800;
  style.lineHeight = 1.0;
  const fonts::TextBox box = fonts::measure(QStringLiteral("A"), style);
  EXPECT_DOUBLE_EQ(box.height, 20.1875);
  EXPECT_GT(box.baseline, 0.6 * 20.1875);
  EXPECT_LT(box.baseline, 20.1875);
  EXPECT_GT(box.width, 5);
  // Twice the size measures twice as wide: outlines are scaled, not hinted.
  style.size *= 2;
  EXPECT_NEAR(fonts::measure(QStringLiteral("A"), style).width, 2 * box.width, 1e-9);

  // The suit symbols render (by fallback if the first family lacks them).
  QImage image = canvas(40, 40, Qt::white);
  {
    QPainter p(&image);
    fonts::TextStyle suits;
    suits.size = 30;
    fonts::paint(p, QString::fromUtf8("\u2660"), suits, QPointF(5, 2), Qt::black);
  }
  int dark = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) dark += qRed(image.pixel(x, y)) < 100 ? 1 : 0;
  EXPECT_GT(dark, 40);
  EXPECT_FALSE(fonts::unitPath(QString::fromUtf8("\u2663"), 400, false).isEmpty());
}

TEST(KitFonts, UnitPathIsAValueThatOutlivesTheCache) {
  static_assert(std::is_same_v<decltype(fonts::unitPath(QString(), 400, false)), QPainterPath>);
  const QPainterPath kept = fonts::unitPath(QStringLiteral("Q"), 700, false);
  ASSERT_FALSE(kept.isEmpty());
  const QRectF bounds = kept.boundingRect();
  // More texts than the cache holds push "Q" out.
  for (int i = 0; i < 2100; ++i) fonts::unitPath(QString::number(i), 700, false);
  EXPECT_EQ(kept.boundingRect(), bounds);
  // Made again, the outline comes from the font engine anew; its glyph cache
  // may round a point to another 1/64 of a pixel, so only that much may move.
  const QRectF again = fonts::unitPath(QStringLiteral("Q"), 700, false).boundingRect();
  for (const auto& [now, before] : {std::pair{again.left(), bounds.left()}, std::pair{again.top(), bounds.top()},
                                    std::pair{again.right(), bounds.right()}, std::pair{again.bottom(), bounds.bottom()}}) {
    EXPECT_NEAR(now, before, 1.0 / 32);
  }
}

TEST(KitFonts, LetterSpacingFollowsCharactersAndKeepsTheTextShaped) {
  // Text, and how many characters it has (a surrogate pair is one; the
  // Arabic letters join and stay three).
  struct Case {
    QString text;
    int characters;
  };
  const Case cases[] = {
      {QStringLiteral("AV"), 2},
      {QString::fromUtf8("\U0001D400"), 1},
      {QString::fromUtf8("\u0628\u0628\u0628"), 3},
  };
  fonts::TextStyle plain;
  plain.size = 20;
  plain.weight = 800;
  fonts::TextStyle spaced = plain;
  spaced.letterSpacing = 2;
  const double spacing100 = spaced.letterSpacing / (spaced.size / 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_NEAR(fonts::measure(c.text, spaced).width - fonts::measure(c.text, plain).width,
                c.characters * spaced.letterSpacing, 1e-3);
    // The ink spreads by the spacing between characters only: shaped as a
    // whole, not glyph by glyph.
    const QRectF ink = fonts::unitPath(c.text, 800, false).boundingRect();
    const QRectF spacedInk = fonts::unitPath(c.text, 800, false, spacing100).boundingRect();
    EXPECT_NEAR(spacedInk.width() - ink.width(), (c.characters - 1) * spacing100, 0.5);
  }
}

TEST(KitFeedback, RecordersSeeWhatPiecesAskFor) {
  RecordingHaptics recorded;
  {
    ScopedHaptics scope(&recorded);
    haptics().selectionClick();
    haptics().lightImpact();
    haptics().mediumImpact();
    haptics().heavyImpact();
  }
  haptics().heavyImpact();  // the silent default again
  EXPECT_EQ(recorded.events, (std::vector<HapticKind>{HapticKind::selectionClick, HapticKind::lightImpact,
                                                      HapticKind::mediumImpact, HapticKind::heavyImpact}));

  RecordingTableSounds sounds;
  {
    ScopedTableSounds scope(&sounds);
    tableSounds().play(TableSound::tap);
    tableSounds().play(TableSound::kot);
    tableSounds().play(TableSound::gKot);
  }
  tableSounds().play(TableSound::tap);
  EXPECT_EQ(sounds.played, (std::vector<TableSound>{TableSound::tap, TableSound::kot, TableSound::gKot}));
}

// A very soft shape is blurred at a fraction of its size; the result still
// matches the full-size Gaussian to within four levels of 255.
TEST(KitToolkit, AVerySoftBlurMatchesTheFullSizeGaussian) {
  for (double sigma : {12.0, 40.0, 67.2}) {
    SCOPED_TRACE(sigma);
    const QSize size(640, 480);
    QPainterPath box;
    box.addEllipse(QPointF(320, 240), 120, 70);
    QImage fast(size, QImage::Format_ARGB32_Premultiplied);
    fast.fill(Qt::transparent);
    {
      QPainter p(&fast);
      blur::fillBlurredPath(p, box, Qt::white, sigma);
    }
    QImage sharp(size, QImage::Format_ARGB32_Premultiplied);
    sharp.fill(Qt::transparent);
    {
      QPainter p(&sharp);
      p.setRenderHint(QPainter::Antialiasing, true);
      p.fillPath(box, Qt::white);
    }
    const QImage reference = blur::blurredImage(sharp, sigma);
    int worst = 0;
    for (int y = 0; y < size.height(); y += 3) {
      for (int x = 0; x < size.width(); x += 3) {
        worst = std::max(worst, std::abs(qAlpha(fast.pixel(x, y)) - qAlpha(reference.pixel(x, y))));
      }
    }
    EXPECT_LE(worst, 4);
  }
}

}  // namespace
}  // namespace zolv::kit_toolkit_test
