// One frame of a KOT celebration at 1280 x 800 in software raster: the slam
// at 0.8 (shaking, content fading in), the burst at 0.4, the emblem pulsing.
// The frames after the first pulse cycle must blur nothing new; the counter
// "new_blurs" reports the blurs made during the measured frames.

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "table_frames.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/table/result_banners.h"
#include "widgets/table/sweep_celebration.h"

namespace zolv {
namespace {

void BM_KotCelebrationFrame(benchmark::State& state) {
  const QSizeF area(1280, 800);
  QImage image(area.toSize(), QImage::Format_ARGB32_Premultiplied);
  const std::vector<BurstParticle> burst = spawnBurst(seededBurstRandom(26));
  RoundOverBannerInputs in;
  in.kot = true;
  in.tricks = {7, 0};
  in.onShare = [] {};
  in.onClose = [] {};
  const BannerColumn column = RoundOverBanner::columnFor(in);
  SweepCelebrationFrame frame{false, 0.8, 0.4, 0, &burst};
  // As the banner does under the slam: the column drawn from its image.
  const QImage content = column.toImage(1.0);
  auto paint = [&] {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SweepCelebration::paint(painter, area, frame, column.size(), [&](QPainter& p) { p.drawImage(QRectF(QPointF(), column.size()), content); });
  };
  // The first pulse cycle makes the cached layers.
  for (int step = 0; step < MetallicSweepEmblem::kPulseSteps; ++step) {
    frame.pulse = static_cast<double>(step) / (MetallicSweepEmblem::kPulseSteps - 1);
    paint();
  }
  bench::saveShot("kot_celebration", image);
  const std::uint64_t blursBefore = blur::blurComputations();
  int n = 0;
  for (auto _ : state) {
    frame.pulse = static_cast<double>(n++ % 97) / 96.0;
    paint();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["new_blurs"] = static_cast<double>(blur::blurComputations() - blursBefore);
}
BENCHMARK(BM_KotCelebrationFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zolv
