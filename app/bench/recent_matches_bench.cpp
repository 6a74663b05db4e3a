// One frame of the "Continue Playing" page at 1280 x 800 on the software
// raster, with five remembered tables and the offline match: its time, its
// ratio to the menu backdrop alone painted into the same image, and the blurs
// a repaint of the still page computes (the goal is none: each card keeps
// the blur of the backdrop behind it).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include "multiplayer/recent_matches_screen.h"
#include "platform/key_value_store.h"
#include "table_frames.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/chrome/menu_backdrop.h"

namespace {

using namespace zolv;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

void recentMatchesFrame(benchmark::State& state) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  const double menuMs = bench::msPerPaint([&] {
    QPainter painter(&image);
    MenuBackdrop::paint(painter, QSizeF(kWidth, kHeight), 0.4, true);
  });

  constexpr std::int64_t kNow = 1'800'000'000'000;
  std::int64_t savedAt = kNow;
  MemoryKeyValueStore store;
  LastOnlineMatch recent(store, [&savedAt] { return savedAt; });
  const char* codes[] = {"K7PQ2M", "ZX4RTW", "HB9CUE", "MM3PAA", "QT7KLS"};
  for (int i = 4; i >= 0; --i) {
    savedAt = kNow - (i + 1) * 600'000;
    recent.remember(i % 2 == 0 ? GameType::kavro : GameType::yorn, codes[i], "match-" + std::to_string(i), i);
  }
  OfflineMatchDraft draft;
  draft.savedAt = kNow - 3'600'000;

  FrameClock frames(FrameClock::Mode::manual);
  RecentMatchesInputs inputs;
  inputs.recentTables = &recent;
  inputs.offlineDraft = draft;
  inputs.now = [] { return kNow; };
  inputs.clock = &frames;
  RecentMatchesScreen page(std::move(inputs));
  page.resize(kWidth, kHeight);
  page.setAttribute(Qt::WA_DontShowOnScreen, true);
  page.show();
  QCoreApplication::processEvents();
  page.render(&image);  // the cards' blurs are made once
  bench::saveShot("continue_playing", image);

  const std::uint64_t blursBefore = blur::blurComputations();
  bench::PaintTimer timer;
  double totalMs = 0;
  for (auto _ : state) {
    timer.start();
    page.render(&image);
    totalMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
  }
  const double frameMs = state.iterations() > 0 ? totalMs / static_cast<double>(state.iterations()) : 0;
  state.counters["frame_ms"] = frameMs;
  state.counters["menu_ms"] = menuMs;
  state.counters["ratio"] = menuMs > 0 ? frameMs / menuMs : 0;
  state.counters["new_blurs"] = static_cast<double>(blur::blurComputations() - blursBefore);
}
BENCHMARK(recentMatchesFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
