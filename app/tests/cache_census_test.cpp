// The census of picture caches: the caches a table paints with enrol with
// their limits, never hold more, and a release empties every one.

#include "widgets/paint/cache_census.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <set>

#include "widgets/paint/blur_effects.h"
#include "widgets/table/card_back_logo.h"
#include "widgets/table/score_track_fill.h"

namespace zolv::cache_census_test {
namespace {

TEST(CacheCensus, PaintedCachesStayWithinTheirLimitsAndAReleaseEmptiesThem) {
  QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  {
    // The painter lives in its own block so it has finished painting before the census is read.
    QPainter p(&image);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(40, 40, 120, 80), 12, 12);
    // These three calls each paint through one cache: blurred path masks, the card back and the
    // score bar outline.
    blur::fillBlurredPath(p, shape, QColor(0, 200, 180, 160), 6);
    paintCardBackCached(p, QSizeF(60, 84), 6);
    p.fillPath(barPath(QRectF(10, 200, 120, 8), BarEnds{true, false}), Qt::white);
  }
  std::set<QString> filled;
  // Every enrolled cache must have a positive limit and hold no more than it; those used by the
  // painting above are collected by name.
  for (const cache_census::Fill& fill : cache_census::fills()) {
    SCOPED_TRACE(fill.name.toStdString());
    EXPECT_GT(fill.limit, 0);
    EXPECT_LE(fill.used, fill.limit);
    if (fill.used > 0) filled.insert(fill.name);
  }
  EXPECT_TRUE(filled.contains(QStringLiteral("blur masks")));
  EXPECT_TRUE(filled.contains(QStringLiteral("card backs")));
  EXPECT_TRUE(filled.contains(QStringLiteral("score bar outlines")));
  EXPECT_TRUE(cache_census::summary().contains(QStringLiteral("blur masks")));

  // After release every cache the census lists, not only the three filled here, reports zero
  // entries.
  cache_census::release();
  for (const cache_census::Fill& fill : cache_census::fills()) EXPECT_EQ(fill.used, 0) << fill.name.toStdString();
}

}  // namespace
}  // namespace zolv::cache_census_test
