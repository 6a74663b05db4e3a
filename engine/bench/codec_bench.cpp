// The engine's strict codec against a plain nlohmann::json parse + dump of the
// same text: a mid-round match state, read and written back.
//
// BM_CodecRatio reports `ratio` = engine time / nlohmann time, both measured
// in the same run on the same text (lower is better; target <= 1.0).
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/sample_states.h"
#include "bench_support.h"
#include "json.h"
#include "types.h"

namespace {

const std::string& match_text() {
  static const std::string text = zolv::json::to_direct(zolv::samples::mid_round_match());
  return text;
}

std::size_t engine_round_trip(const std::string& text) {
  auto match = zolv::json::decode<zolv::MatchState>(text);
  std::string out = zolv::json::to_direct(match);
  return out.size();
}

std::size_t nlohmann_round_trip(const std::string& text) {
  auto value = nlohmann::json::parse(text);
  std::string out = value.dump();
  return out.size();
}

void BM_EngineCodec(benchmark::State& state) {
  const std::string& text = match_text();
  for (auto _ : state) benchmark::DoNotOptimize(engine_round_trip(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_EngineCodec);

void BM_NlohmannParseDump(benchmark::State& state) {
  const std::string& text = match_text();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann_round_trip(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannParseDump);

// The envelope path: read, then write the sorted generic form.
void BM_EngineReadEnvelopeWrite(benchmark::State& state) {
  const std::string& text = match_text();
  for (auto _ : state) {
    auto match = zolv::json::decode<zolv::MatchState>(text);
    benchmark::DoNotOptimize(zolv::json::dump(zolv::json::to_generic(match)).size());
  }
}
BENCHMARK(BM_EngineReadEnvelopeWrite);

// Both round trips interleaved in one benchmark, so that the ratio compares
// runs under the same machine conditions.
void BM_CodecRatio(benchmark::State& state) {
  const std::string& text = match_text();
  zolv::bench::interleaved_ratio(
      state, 64, "engine_us", [&] { benchmark::DoNotOptimize(engine_round_trip(text)); },
      "nlohmann_us", [&] { benchmark::DoNotOptimize(nlohmann_round_trip(text)); });
}
BENCHMARK(BM_CodecRatio)->Unit(benchmark::kMillisecond);

}  // namespace
