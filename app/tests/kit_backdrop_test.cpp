// The backdrops: felt fibres, the engraved field's keys and its cache, the
// black style, the wash and the swatch's border change.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>

#include "widgets/table/felt_prompt_backdrop.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/chrome/menu_backdrop.h"
#include "widgets/paint/motion_policy.h"
#include "widgets/table/table_backdrop.h"

namespace zolv::kit_backdrop_test {
namespace {

// Paints one style onto a transparent premultiplied image sized by rounding the QSizeF; each call
// also leaves that size's entry in the engraved-field cache, which the cache tests rely on.
QImage paintStyle(TableBackgroundStyle style, QSizeF size) {
  QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  TableBackdropPainter::paintStyle(p, size, style);
  return image;
}

// Only membership is checked, not the position in the key list.
bool cached(const QString& key) {
  const auto keys = table_backdrop::engravedFieldCacheKeys();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

TEST(KitBackdrop, FibreCounts) {
  struct Case {
    QSizeF size;
    int fibres;
  };
  // Each size has its own fixed fibre count: 400x300 gives 80, 800x600 gives 171 and 1280x720
  // gives 220.
  for (const Case& c : {Case{{1280, 720}, 220}, Case{{400, 300}, 80}, Case{{800, 600}, 171}}) {
    EXPECT_EQ(table_backdrop::feltFibreCount(c.size), c.fibres) << c.size.width();
  }
}

TEST(KitBackdrop, EngravedKeys) {
  // The key holds the size rounded per side, so 1280.4x719.6 and 1280x720 share one entry.
  EXPECT_EQ(table_backdrop::engravedFieldKey(QStringLiteral("plain"), QSizeF(1280.4, 719.6)),
            QStringLiteral("v4:plain:1280x720"));
  EXPECT_EQ(table_backdrop::engravedStyleWord(TableBackgroundStyle::greenFelt), QStringLiteral("felt:4279385390"));
  EXPECT_EQ(table_backdrop::engravedStyleWord(TableBackgroundStyle::redFelt), QStringLiteral("felt:4282193184"));
  // Painting fills the cache: the engraved style under the plain word and a felt style under its
  // felt word.
  paintStyle(TableBackgroundStyle::engravedSuits, QSizeF(1280.4, 719.6));
  EXPECT_TRUE(cached(QStringLiteral("v4:plain:1280x720")));
  paintStyle(TableBackgroundStyle::greenFelt, QSizeF(1280, 720));
  EXPECT_TRUE(cached(QStringLiteral("v4:felt:4279385390:1280x720")));
}

TEST(KitBackdrop, TheNinthSizeEvictsTheLeastRecentlyUsed) {
  // key(i) is the plain key for a field (40+i) wide and 30 high, so key(20) is the 60x30 field.
  auto key = [](int i) { return table_backdrop::engravedFieldKey(QStringLiteral("plain"), QSizeF(40 + i, 30)); };
  // Eight fresh sizes fill the cache to capacity and leave 40x30 the least recently used.
  for (int i = 0; i < 8; ++i) paintStyle(TableBackgroundStyle::engravedSuits, QSizeF(40 + i, 30));
  EXPECT_EQ(table_backdrop::engravedFieldCacheKeys().size(), table_backdrop::kEngravedFieldCacheSize);
  paintStyle(TableBackgroundStyle::engravedSuits, QSizeF(40, 30));  // reused: now the most recent
  paintStyle(TableBackgroundStyle::engravedSuits, QSizeF(60, 30));  // the ninth size
  // Touching 40x30 made 41x30 the oldest, so the ninth size evicts key(1) and lands at the back,
  // the most recent end.
  EXPECT_TRUE(cached(key(0)));
  EXPECT_FALSE(cached(key(1)));
  EXPECT_TRUE(cached(key(20)));
  EXPECT_EQ(table_backdrop::engravedFieldCacheKeys().back(), key(20));
  EXPECT_EQ(table_backdrop::engravedFieldCacheKeys().size(), 8u);
}

TEST(KitBackdrop, BlackIsTheStillMenuFrame) {
  const QSizeF size(320, 200);
  QImage menu(size.toSize(), QImage::Format_ARGB32_Premultiplied);
  menu.fill(Qt::transparent);
  QPainter p(&menu);
  MenuBackdropPainter::paintFrame(p, size, 0.5);
  // Ending the painter flushes the frame into the image before it is compared pixel for pixel.
  p.end();
  EXPECT_EQ(paintStyle(TableBackgroundStyle::black, size), menu);
}

TEST(KitBackdrop, EngravedGroundAndDarkenedFelt) {
  const QImage engraved = paintStyle(TableBackgroundStyle::engravedSuits, QSizeF(200, 200));
  // Between the cells' glyphs (0.36 of a 100 box in a 68 cell) the ground shows.
  EXPECT_EQ(engraved.pixel(1, 1), 0xFF0E0F12u);
  // darken keeps the hue within 0.01 and scales HSL lightness by 0.72.
  const QColor dark = table_backdrop::darken(QColor::fromRgba(kGreenFelt.mid));
  EXPECT_NEAR(dark.toHsl().lightnessF(), QColor::fromRgba(kGreenFelt.mid).toHsl().lightnessF() * 0.72, 0.005);
  EXPECT_NEAR(dark.toHsl().hslHueF(), QColor::fromRgba(kGreenFelt.mid).toHsl().hslHueF(), 0.01);
}

TEST(KitBackdrop, WashRadii) {
  // The expected radii, 145 and 72.5, are 0.725 of 200 and of 100, the sizes written before the
  // added 192.
  const QSizeF r = FeltPromptBackdrop::washRadii(QSizeF(200 + 192, 100 + 192));
  EXPECT_DOUBLE_EQ(r.width(), 145);
  EXPECT_DOUBLE_EQ(r.height(), 72.5);
}

TEST(KitBackdrop, SwatchBorderChangesOver160msAndTheCheckAtOnce) {
  FrameClock clock(FrameClock::Mode::manual);
  TableBackgroundSwatch swatch(TableBackgroundStyle::greenFelt, false, {}, nullptr, &clock);
  EXPECT_DOUBLE_EQ(swatch.borderWidth(), 1.5);
  EXPECT_EQ(swatch.borderColor().rgba(), 0xFF2A2F38u);
  swatch.setSelected(true);
  EXPECT_TRUE(swatch.selected());  // the check shows at once
  // Time moves only through advance, so 80 ms samples the 160 ms change halfway: width 1.75,
  // between 1.5 and 2.0.
  clock.advance(80);
  EXPECT_DOUBLE_EQ(swatch.borderWidth(), 1.75);
  clock.advance(80);
  EXPECT_DOUBLE_EQ(swatch.borderWidth(), 2.0);
  EXPECT_EQ(swatch.borderColor().rgba(), 0xFFFF3B7Au);
}

TEST(KitBackdrop, MenuBackdropDriftsUnlessAnimationsAreOff) {
  FrameClock clock(FrameClock::Mode::manual);
  {
    // The scope turns animations on again before the drifting backdrop is made.
    ScopedAnimationsOff off;
    MenuBackdrop still(true, nullptr, &clock);
    still.setAttribute(Qt::WA_DontShowOnScreen);
    still.show();
    clock.advance(3000);
    EXPECT_DOUBLE_EQ(still.phase(), 0.5);
  }
  MenuBackdrop drifting(false, nullptr, &clock);
  drifting.setAttribute(Qt::WA_DontShowOnScreen);
  drifting.show();
  // The phase rises from 0 to 1 over kDriftMs, then falls back: 1.25 kDriftMs gives 1 - 0.25 =
  // 0.75.
  clock.advance(MenuBackdrop::kDriftMs / 4);
  EXPECT_NEAR(drifting.phase(), 0.25, 1e-9);
  clock.advance(MenuBackdrop::kDriftMs);
  EXPECT_NEAR(drifting.phase(), 0.75, 1e-9);  // on its way back
}

TEST(KitBackdrop, TableBackdropRepaintsFromItsKeptImage) {
  TableBackdrop backdrop(TableBackgroundStyle::greenFelt);
  QImage target(400, 300, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&target);
  // Two paints at one style and size build one image; a new style makes the next paint build
  // another.
  backdrop.paintCached(p, QSizeF(400, 300));
  backdrop.paintCached(p, QSizeF(400, 300));
  EXPECT_EQ(backdrop.imagesMade(), 1);
  backdrop.setStyle(TableBackgroundStyle::redFelt);
  backdrop.paintCached(p, QSizeF(400, 300));
  EXPECT_EQ(backdrop.imagesMade(), 2);
}

}  // namespace
}  // namespace zolv::kit_backdrop_test
