// One frame of the cut-deck overlay at 1280 x 800 in software raster: half-way
// through the swap, and half-way through the flight to the dealer. The frames
// after the first must make no new top face; the counter "new_faces" reports
// the faces made during the measured frames.

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "table_frames.h"
#include "widgets/paint/theme.h"
#include "widgets/table/cut_deck.h"
#include "widgets/table/game_layout.h"

namespace zolv {
namespace {

constexpr QSizeF kWindow(1280, 800);

void paintFrames(benchmark::State& state, const CutDeckLook& look, const char* shotName) {
  QImage image(kWindow.toSize(), QImage::Format_ARGB32_Premultiplied);
  const GameLayout layout = GameLayout::forWindow(kWindow);
  auto paint = [&] {
    image.fill(QColor::fromRgba(palette::appBackground));
    QPainter painter(&image);
    CutDeckOverlay::paint(painter, kWindow, look, layout);
  };
  paint();  // makes the cached pictures (card backs, the top face)
  bench::saveShot(shotName, image);
  const std::uint64_t facesBefore = CutPile::faceRenders();
  for (auto _ : state) {
    paint();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["new_faces"] = static_cast<double>(CutPile::faceRenders() - facesBefore);
}

CutDeckLook byHand() {
  CutDeckLook look;
  look.title = CutDeckOverlay::titleText(true, {});
  look.hint = CutDeckOverlay::hintText();
  look.fraction = 0.25;
  return look;
}

void BM_CutDeckSwapFrame(benchmark::State& state) {
  CutDeckLook look = byHand();
  look.phase = CutPhase::swapping;
  look.swapT = 0.5;
  paintFrames(state, look, "cut_deck_swap");
}
BENCHMARK(BM_CutDeckSwapFrame)->Unit(benchmark::kMillisecond);

void BM_CutDeckFlightFrame(benchmark::State& state) {
  CutDeckLook look = byHand();
  look.phase = CutPhase::handingOff;
  look.swapT = 1;
  look.upperInFront = false;
  look.handoffT = 0.5;
  look.handoffFrom = QPointF(640, 430);
  look.handoffTo = QPointF(220, 690);
  paintFrames(state, look, "cut_deck_flight");
}
BENCHMARK(BM_CutDeckFlightFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zolv
