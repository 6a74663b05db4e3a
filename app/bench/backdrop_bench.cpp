// Frames of the full-screen backdrops at 1280 x 800 on the software raster:
// one drifting menu frame, and each table style painted afresh and then
// repainted from the backdrop's kept image (what a repaint under flying
// cards costs). Times are per frame; the first-paint cases also show the
// ratio of a fresh paint to the kept image's copy.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "widgets/chrome/menu_backdrop.h"
#include "widgets/table/table_backdrop.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

QImage target() {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  return image;
}

void menuFrame(benchmark::State& state) {
  QImage image = target();
  double phase = 0.3;
  for (auto _ : state) {
    QPainter p(&image);
    zolv::MenuBackdrop::paint(p, QSizeF(kWidth, kHeight), phase, true);
    phase = phase < 0.7 ? phase + 0.0007 : 0.3;  // drifting, as each tick moves it
  }
}
BENCHMARK(menuFrame)->Unit(benchmark::kMillisecond);

zolv::TableBackgroundStyle styleOf(const benchmark::State& state) {
  return zolv::kAllTableBackgroundStyles[state.range(0)];
}

// A backdrop painted from nothing: a new widget, so nothing is kept (the
// engraved field's recorded picture stays cached, as it does in the app).
void tableFirstPaint(benchmark::State& state) {
  QImage image = target();
  state.SetLabel(zolv::tableBackgroundStyleName(styleOf(state)).toStdString());
  for (auto _ : state) {
    zolv::TableBackdrop backdrop(styleOf(state));
    QPainter p(&image);
    backdrop.paintCached(p, QSizeF(kWidth, kHeight));
  }
}
BENCHMARK(tableFirstPaint)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void tableCachedRepaint(benchmark::State& state) {
  QImage image = target();
  state.SetLabel(zolv::tableBackgroundStyleName(styleOf(state)).toStdString());
  zolv::TableBackdrop backdrop(styleOf(state));
  {
    QPainter p(&image);
    backdrop.paintCached(p, QSizeF(kWidth, kHeight));
  }
  for (auto _ : state) {
    QPainter p(&image);
    backdrop.paintCached(p, QSizeF(kWidth, kHeight));
  }
  if (backdrop.imagesMade() != 1) state.SkipWithError("the kept image was painted again");
}
BENCHMARK(tableCachedRepaint)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
