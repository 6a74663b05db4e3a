// Gallery entries of the brand art: the tapping and breathing spade, the
// loader and the logo row.

#include <QPainter>

#include <cmath>

#include "widgets/paint/theme.h"
#include "widgets/paint/brand_spade.h"
#include "widgets/paint/frame_clock.h"
#include "gallery/gallery_support.h"
#include "widgets/chrome/zolv_brand_logo.h"

namespace zolv {

namespace {

void paintSpadeWidgetEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  // Taps are 0..50, and the extra time is 0..600000 ms.
  const int taps = request.integer(QStringLiteral("taps"), 0, 0, 50);
  const double ms = request.number(QStringLiteral("ms"), 0, 0, 600000);
  FrameClock clock(FrameClock::Mode::manual);
  const double side = std::min(size.width(), size.height());
  // The spade is square and sized by the shorter edge of the area. The manual clock makes all
  // motion depend on the advance calls below.
  BrandSpade spade(side, 1, request.has(QStringLiteral("breathe")), true, true, true, nullptr, &clock);
  // taps=N: N taps, each after the previous morph; then ms=T more.
  for (int i = 0; i < taps; ++i) {
    // The first tap comes at time 0, and each later one comes a full kMorphMs after the previous
    // one, so every morph finishes before the next starts. With taps=3 and ms=100, taps land at 0,
    // kMorphMs and 2·kMorphMs, and the picture is taken 100 ms after the last.
    if (i > 0) clock.advance(BrandSpade::kMorphMs);
    spade.tap();
  }
  clock.advance(ms);
  // The spade draws beyond its own rectangle by these margins. Rendering at minus the left and top
  // overflow moves the widget's origin up and left by that amount, relative to the area.
  const QMargins m = spade.overflow();
  spade.render(&painter, QPoint(-m.left(), -m.top()), QRegion(), QWidget::DrawChildren);
}

void paintLoaderEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  const double cycle = request.number(QStringLiteral("cycle"), 0, 0, 1);
  // The area's square is the loader's whole box, so the shape size is that side divided by
  // kBoxFactor.
  const double shape = std::min(size.width(), size.height()) / BrandSpadeLoader::kBoxFactor;
  BrandSpadeLoader::paint(painter, shape, cycle);
}

void paintLogoEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  const double wordmark = request.number(QStringLiteral("wordmark"), 1, 0, 2);
  const double spade = request.number(QStringLiteral("spade"), 1, 0, 2);
  // The logo's box, outlined faintly so its 68-high frame shows.
  painter.save();
  painter.setPen(QPen(withAlpha(0xFFFFFFFF, 0.12), 1, Qt::DashLine));
  // The outline is width·68/200 tall, so the default 200x68 gives 68, and a width of 300 would
  // give 102. It ignores the area height.
  painter.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.width() * 68.0 / 200.0 - 1));
  painter.restore();
  // The wordmark and spade values are each 0..2, with a default of 1.
  ZolvBrandLogo::paint(painter, size.width(), wordmark, spade);
}

}  // namespace

void addBrandGalleryEntries(std::vector<GalleryEntry>& entries) {
  const QColor dark = QColor::fromRgba(palette::appBackground);
  entries.push_back({QStringLiteral("spade_widget"),
                     QStringLiteral("the tapping brand spade (taps=N morphs, then ms=T more time)"),
                     {QStringLiteral("breathe"), QStringLiteral("taps=N"), QStringLiteral("ms=T")},
                     QSizeF(120, 120), QMarginsF(30, 30, 30, 30), dark, paintSpadeWidgetEntry});
  entries.push_back({QStringLiteral("spade_loader"), QStringLiteral("the loader at a cycle value (size: its square)"),
                     {QStringLiteral("cycle=C")},
                     QSizeF(62.4, 62.4), QMarginsF(8, 8, 8, 8), dark, paintLoaderEntry});
  entries.push_back({QStringLiteral("brand_logo"),
                     QStringLiteral("the logo row in its box (size: width x 0.34 width)"),
                     {QStringLiteral("wordmark=O"), QStringLiteral("spade=O")},
                     QSizeF(200, 68), QMarginsF(16, 16, 16, 16), dark, paintLogoEntry});
}

}  // namespace zolv
