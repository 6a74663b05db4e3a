// Frames of the home hub at 1280 x 800 on the software raster, as ratios to
// the menu backdrop alone painted into the same image: the Play tab with the
// continue card while the tab bar's indicator moves (each frame a 60 Hz step,
// the indicator sent to the other end whenever it has settled), and the
// splash hand-off half-way through its flight over the first-run home.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include "home/main_tab_shell.h"
#include "platform/key_value_store.h"
#include "table_frames.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/chrome/main_tab_bar.h"
#include "widgets/chrome/menu_backdrop.h"
#include "widgets/chrome/splash_handoff.h"

namespace {

using namespace zolv;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr double kFrameMs = 1000.0 / 60.0;

// A black 1280 x 800 image and the menu backdrop's time painted into it.
double menuBackdropMs(QImage& image) {
  image = QImage(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  return bench::menuBackdropMs(image);
}

struct Home {
  MemoryKeyValueStore store;
  LastOnlineMatch tables{store};
  OfflineMatchStore drafts{store};

  explicit Home() {
    OfflineMatchDraft draft;
    draft.savedAt = 1;
    drafts.save(draft);
  }
  AppObjects objects() { return AppObjects{nullptr, nullptr, nullptr, nullptr, nullptr, &tables, &drafts}; }
};

void report(benchmark::State& state, double frameMs, double menuMs) {
  state.counters["frame_ms"] = frameMs;
  state.counters["menu_ms"] = menuMs;
  state.counters["ratio"] = menuMs > 0 ? frameMs / menuMs : 0;
}

void homeTabBarMoving(benchmark::State& state) {
  QImage image;
  const double menuMs = menuBackdropMs(image);

  FrameClock frames(FrameClock::Mode::manual);
  Home home;
  MainTabShell shell(home.objects(), false, {}, {}, nullptr, &frames);
  shell.resize(kWidth, kHeight);
  shell.setAttribute(Qt::WA_DontShowOnScreen, true);
  shell.show();
  QCoreApplication::processEvents();
  frames.advanceInFrames(HomeScreen::kEntranceMs + 100);
  shell.render(&image);
  ChromeTabBar* bar = shell.tabBar();
  MainTab target = MainTab::settings;
  double settledAt = frames.now() + ChromeTabBar::kMoveMs;
  // The bar alone is sent back and forth, so the Play page stays on screen.
  bar->setSelected(target);
  auto step = [&] {
    frames.advance(kFrameMs);
    if (frames.now() >= settledAt) {
      target = target == MainTab::settings ? MainTab::play : MainTab::settings;
      bar->setSelected(target);
      settledAt = frames.now() + ChromeTabBar::kMoveMs;
    }
  };
  // The picture: the indicator a third of its way across.
  for (int i = 0; i < 8; ++i) {
    step();
    shell.render(&image);
  }
  bench::saveShot("home_tab_bar_moving", image);

  const std::uint64_t blursBefore = blur::blurComputations();
  const double frameMs = bench::meanRenderMs(state, shell, image, step);
  const double framesDrawn = static_cast<double>(state.iterations());
  state.counters["blurs_per_frame"] =
      framesDrawn > 0 ? static_cast<double>(blur::blurComputations() - blursBefore) / framesDrawn : 0;
  report(state, frameMs, menuMs);
}
BENCHMARK(homeTabBarMoving)->Unit(benchmark::kMillisecond)->Iterations(60);

void splashMidFlight(benchmark::State& state) {
  QImage image;
  const double menuMs = menuBackdropMs(image);

  FrameClock frames(FrameClock::Mode::manual);
  Home home;
  auto* shell = new MainTabShell(home.objects(), true, {}, {}, nullptr, &frames);
  SplashHandoff handoff(shell, nullptr, &frames);
  handoff.resize(kWidth, kHeight);
  handoff.setAttribute(Qt::WA_DontShowOnScreen, true);
  handoff.show();
  QCoreApplication::processEvents();
  for (int i = 0; i < 3 && !handoff.isFlying(); ++i) frames.advance(kFrameMs);
  if (!handoff.isFlying()) {
    state.SkipWithError("the flight did not start");
    return;
  }
  frames.advance(SplashHandoff::kFlightMs / 2);
  handoff.render(&image);
  bench::saveShot("splash_mid_flight", image);

  const double frameMs = bench::meanRenderMs(state, handoff, image, [] {});
  state.counters["flight"] = handoff.flightValue();
  report(state, frameMs, menuMs);
}
BENCHMARK(splashMidFlight)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
