// A sticker decoded at the size it is drawn (154 logical pixels at ratio 1.5:
// 231 pixels) against a decode of the whole source picture. The counter
// "bounded_to_full" is the bounded decode's time as a share of the full one.

#include <QElapsedTimer>
#include <QImageReader>

#include <benchmark/benchmark.h>

#include "session/stickers.h"
#include "widgets/table/sticker_image.h"

namespace zolv {
namespace {

QImage decode(const QString& path, int px) {
  QImageReader reader(path);
  if (px > 0) reader.setScaledSize(reader.size().scaled(px, px, Qt::KeepAspectRatio));
  return reader.read();
}

void BM_StickerDecodeBoundedVsFull(benchmark::State& state) {
  cachedStickerAsset(stickers().front().imageAsset, 1);  // registers the resources
  const QString path = stickerResourcePath(stickers().front().imageAsset);
  const int px = stickerCachePx(1.5, 154);
  qint64 boundedNs = 0;
  qint64 fullNs = 0;
  QElapsedTimer timer;
  for (auto _ : state) {
    timer.start();
    benchmark::DoNotOptimize(decode(path, px).constBits());
    boundedNs += timer.nsecsElapsed();
    timer.start();
    benchmark::DoNotOptimize(decode(path, 0).constBits());
    fullNs += timer.nsecsElapsed();
  }
  state.counters["bounded_to_full"] = fullNs > 0 ? static_cast<double>(boundedNs) / static_cast<double>(fullNs) : 0;
  state.counters["px"] = px;
}
BENCHMARK(BM_StickerDecodeBoundedVsFull)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zolv
