// The envelope of a fatal report whose cause is three times what the outbox
// takes (a long message, a dump of state; a third of it control characters,
// which the JSON writes six bytes long): its time, and its ratio to one bare
// write of the text the envelope keeps. The goal is a few such writes: the
// cause is cut before anything is written, never escaped whole and read back.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <nlohmann/json.hpp>

#include <string>

#include "sentry_bootstrap.h"

namespace {

using namespace zolv;

constexpr std::size_t kPieces = CrashReporter::kMaxOutboxEnvelopeBytes / 2;

std::string longCause(std::size_t pieces) {
  std::string cause = "fatal: ";
  // Six bytes of UTF-8 each; written, eleven.
  for (std::size_t i = 0; i < pieces; ++i) cause += "\u2014\x01" "ab";
  return cause;
}

nlohmann::ordered_json fatalEvent(const std::string& cause) {
  nlohmann::ordered_json exception{{"type", "qFatal"}, {"value", cause}};
  return {{"level", "fatal"}, {"exception", {{"values", nlohmann::ordered_json::array({exception})}}}};
}

void longCauseEnvelope(benchmark::State& state) {
  const CrashReporter reporter(SentryDsn::parse(QStringLiteral("http://0123456789abcdef@127.0.0.1:9/7")));
  const nlohmann::ordered_json event = fatalEvent(longCause(kPieces));
  // What the envelope keeps of the cause: as many pieces as the bound holds
  // written.
  const nlohmann::ordered_json kept = fatalEvent(longCause(kPieces * 2 / 11));
  QElapsedTimer timer;
  double bareMs = 0;
  for (int i = 0; i < 5; ++i) {
    timer.start();
    benchmark::DoNotOptimize(kept.dump());
    bareMs += static_cast<double>(timer.nsecsElapsed()) / 1e6 / 5;
  }
  double totalMs = 0;
  qsizetype bytes = 0;
  for (auto _ : state) {
    timer.start();
    bytes = reporter.envelope(event).size();
    totalMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
  }
  const double envelopeMs = state.iterations() > 0 ? totalMs / static_cast<double>(state.iterations()) : 0;
  state.counters["envelope_ms"] = envelopeMs;
  state.counters["bare_write_ms"] = bareMs;
  state.counters["ratio"] = bareMs > 0 ? envelopeMs / bareMs : 0;
  state.counters["envelope_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(longCauseEnvelope)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
