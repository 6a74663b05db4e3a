// The start: process start to the first painted home frame. The client is
// started as a child process, offscreen, in an empty folder with an empty home
// and data folder (so it starts as on a first run) and with
// ZOLV_STARTUP_PROBE=1, under which it says "first home frame" once the home
// has painted and ends. The time runs from starting the process to reading
// that line, so it holds loading the program, its libraries and fonts.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

constexpr int kWaitMs = 60'000;

void startToFirstHomeFrame(benchmark::State& state) {
  const QString app = QCoreApplication::applicationDirPath() + QStringLiteral("/app");
  if (!QFileInfo::exists(app)) {
    state.SkipWithError("the client is not built beside app_bench");
    return;
  }
  double totalMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir folder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), folder.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("ZOLV_DATA_DIR"), folder.filePath(QStringLiteral("zolv")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZOLV_STARTUP_PROBE"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder.path());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    state.ResumeTiming();
    QElapsedTimer timer;
    timer.start();
    process.start(app, {});
    QDeadlineTimer deadline(kWaitMs);
    bool seen = false;
    QByteArray out;
    while (!seen && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
      if (!process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
      out += process.readAllStandardOutput();
      seen = out.contains("first home frame");
    }
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    state.PauseTiming();
    if (!process.waitForFinished(10'000)) {
      process.kill();
      process.waitForFinished(5'000);
    }
    state.ResumeTiming();
    if (!seen) {
      state.SkipWithError("the client painted no home frame");
      return;
    }
    totalMs += ms;
  }
  state.counters["start_ms"] = state.iterations() > 0 ? totalMs / static_cast<double>(state.iterations()) : 0;
}
BENCHMARK(startToFirstHomeFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
