#pragma once

// What the table benchmarks share: beat time from milliseconds, and the
// timed frames of a whole table painted into an image while its beat runs on.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QString>

#include <chrono>
#include <ctime>
#include <cstdint>
#include <optional>
#include <string>

#include "player/beat_scheduler.h"
#include "player/presented_state.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/chrome/menu_backdrop.h"
#include "widgets/table/table_backdrop.h"

namespace zolv::bench {

inline BeatDuration beatTime(double ms) {
  return std::chrono::duration_cast<BeatDuration>(std::chrono::duration<double, std::milli>(ms));
}

// Times the process's CPU time (its painting helper threads included) where
// the system tells it (wall time
// elsewhere): a machine busy with other work then slows the frames and the
// baselines of one run alike, less than it stretches their wall time.
class PaintTimer {
 public:
  void start() { started_ = now(); }
  qint64 nsecsElapsed() const { return now() - started_; }

 private:
  static qint64 now() {
#if defined(CLOCK_PROCESS_CPUTIME_ID)
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) == 0) return static_cast<qint64>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
#endif
    static QElapsedTimer wall = [] {
      QElapsedTimer w;
      w.start();
      return w;
    }();
    return wall.nsecsElapsed();
  }
  qint64 started_ = 0;
};

// With ZOLV_BENCH_SHOTS naming a folder, a benchmark saves the picture of
// the state it times there as <name>.png, so that the pictures of every
// benchmarked state can be compared across a change of the painting.
inline void saveShot(const std::string& name, const QImage& image) {
  const QString folder = qEnvironmentVariable("ZOLV_BENCH_SHOTS");
  if (folder.isEmpty() || !QDir().mkpath(folder)) return;
  QString file = QString::fromStdString(name);
  file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
  image.save(QDir(folder).filePath(file + QStringLiteral(".png")));
}

// The mean of twenty runs of `paint` after a first one (a baseline of the
// same run).
template <class Paint>
double msPerPaint(Paint paint) {
  paint();
  PaintTimer timer;
  timer.start();
  constexpr int kRounds = 20;
  for (int i = 0; i < kRounds; ++i) paint();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6 / kRounds;
}

// The green table backdrop alone, rendered into `image` at its size.
inline double tableBackdropMs(QImage& image) {
  TableBackdrop backdrop(TableBackgroundStyle::greenFelt);
  backdrop.resize(image.size());
  return msPerPaint([&] { backdrop.render(&image); });
}

// The menu backdrop alone (still), painted into `image` at its size.
inline double menuBackdropMs(QImage& image) {
  return msPerPaint([&] {
    QPainter painter(&image);
    MenuBackdrop::paint(painter, QSizeF(image.size()), MenuBackdrop::kStillPhase, false);
  });
}

// The mean time of rendering `widget` into `image` once per benchmark
// iteration, after `beforeEach` (untimed) moves its time on.
template <class Step>
double meanRenderMs(benchmark::State& state, QWidget& widget, QImage& image, Step beforeEach) {
  PaintTimer timer;
  double totalMs = 0;
  for (auto _ : state) {
    beforeEach();
    timer.start();
    widget.render(&image);
    totalMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
  }
  return state.iterations() > 0 ? totalMs / static_cast<double>(state.iterations()) : 0;
}

// One frame per benchmark iteration: the pieces' clock ticks by one 60 Hz
// frame and the beat moves on by a millisecond (so a long run stays inside
// the beat's phase); only the paint is timed. Returns the mean frame in ms.
inline double timedFrameMs(benchmark::State& state, ManualBeatScheduler& scheduler, FrameClock& frames,
                           QWidget& table, QImage& image) {
  std::int64_t framesDrawn = 0;
  double paintNs = 0;
  PaintTimer timer;
  for (auto _ : state) {
    scheduler.advance(beatTime(1));
    frames.advance(1000.0 / 60.0);
    timer.start();
    table.render(&image);
    paintNs += static_cast<double>(timer.nsecsElapsed());
    ++framesDrawn;
  }
  return framesDrawn > 0 ? paintNs / 1e6 / static_cast<double>(framesDrawn) : 0;
}

// Starts a game screen whose first beat is given, lets the pieces' own
// entrances settle, moves the beat to `t` of its length and renders twice
// (what a frame costs once the beat's pieces exist). False, with the run
// marked skipped, when the screen does not start or no beat runs.
template <class Screen>
bool startScreenBeatAt(benchmark::State& state, Screen& screen, ManualBeatScheduler& scheduler, FrameClock& frames,
                       QImage& image, double t) {
  if (screen.start()) {
    state.SkipWithError("the screen did not start");
    return false;
  }
  const std::optional<ActiveTween>& beat = screen.presentedState().active();
  if (!beat) {
    state.SkipWithError("no beat started");
    return false;
  }
  const double beatMs = std::chrono::duration<double, std::milli>(beat->duration).count();
  frames.advanceInFrames(400);
  scheduler.advance(beatTime(beatMs * t));
  frames.advance(0);
  QCoreApplication::processEvents();
  screen.render(&image);
  screen.render(&image);
  return true;
}

// The timed frames (`timedFrameMs`) reported as "frame_ms", the baseline
// under `baselineName`, their "ratio" and the "blurs_per_frame" computed
// while they ran. The steady frame before them is the state's picture
// (`saveShot` under `shotName`). Returns the frame's ms.
inline double reportFrames(benchmark::State& state, ManualBeatScheduler& scheduler, FrameClock& frames,
                           QWidget& table, QImage& image, const char* baselineName, double baselineMs,
                           const std::string& shotName) {
  saveShot(shotName, image);
  const std::uint64_t blursBefore = blur::blurComputations();
  const double frameMs = timedFrameMs(state, scheduler, frames, table, image);
  const double blurs = static_cast<double>(blur::blurComputations() - blursBefore);
  state.counters["frame_ms"] = frameMs;
  state.counters[baselineName] = baselineMs;
  state.counters["ratio"] = baselineMs > 0 ? frameMs / baselineMs : 0;
  state.counters["blurs_per_frame"] = state.iterations() > 0 ? blurs / static_cast<double>(state.iterations()) : 0;
  return frameMs;
}

}  // namespace zolv::bench
