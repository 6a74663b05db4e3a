// The hot C exports on mid-game states, each against reading and writing its
// main JSON input with the engine's codec (strict read + direct write) in the
// same run: `ratio` = export time / codec time. The export pays that codec
// work itself (read its arguments, write its result), so a ratio near 1 means
// the rules or the bot cost little beside the JSON; see bench/README.md.
//
// BM_MatchesPerSecond plays whole bot-only matches through the C interface
// (the caller's side parses every result, as a client does) at each level.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <string>

#include "../tests/sample_states.h"
#include "../tools/bot_match_driver.h"
#include "bench_support.h"
#include "bots/level3.h"
#include "json.h"
#include "match_engine.h"
#include "round.h"
#include "view.h"
#include "yorn/bots/level3.h"
#include "yorn/view.h"
#include "zolv_engine.h"

namespace {

namespace yorn = zolv::yorn;

// Four-player: the sixth round, five tricks done, two cards of the next down.
zolv::MatchState four_mid() { return zolv::samples::mid_round_match(5, 2); }

// The same round played to its end by level-3 bots.
zolv::MatchState four_complete() {
  zolv::MatchState match = four_mid();
  while (match.round.phase == zolv::RoundPhase::Playing) {
    const zolv::Seat seat = match.round.turn_seat;
    const zolv::Card card = zolv::bots::level3::choose_card_level3(zolv::view::get_match_view(match, seat));
    const zolv::ActionResult result = zolv::round::play_card(match.round, seat, card);
    zolv::check(result.ok, "the sample round must follow the rules");
    match.round = result.round;
  }
  return match;
}

// Six-player: a seeded hand of level-3 bots, played until the third trick
// holds three cards (mid) or to its end (complete).
yorn::MatchState six_hand(bool to_end) {
  return zolv::bench::seeded_six_player_hand([to_end](const yorn::RoundState& round) {
    return !to_end && round.trick_history.size() >= 2 && round.current_trick.plays.size() >= 3 &&
           !round.pending_kavro_seat;
  });
}

// Calls the export and its baseline (the codec on its main input) in the
// same run; reports both per call.
template <class Baseline>
void ratio(benchmark::State& state, const std::string& baseline_text, const std::function<char*()>& call) {
  zolv::bench::interleaved_ratio(
      state, 32, "export_us",
      [&] {
        char* out = call();
        benchmark::DoNotOptimize(out);
        free_string(out);
      },
      "codec_us", [&] { benchmark::DoNotOptimize(zolv::bench::codec_round_trip<Baseline>(baseline_text)); });
  state.counters["input_bytes"] = static_cast<double>(baseline_text.size());
}

// ---- four-player ----

void BM_PlayCardJson(benchmark::State& state) {
  const zolv::MatchState match = four_mid();
  const std::string round = zolv::json::to_direct(match.round);
  const zolv::Seat seat = match.round.turn_seat;
  const std::string card =
      zolv::json::to_direct(zolv::bots::level3::choose_card_level3(zolv::view::get_match_view(match, seat)));
  ratio<zolv::RoundState>(state, round, [&] { return play_card_json(round.c_str(), seat, card.c_str()); });
}
BENCHMARK(BM_PlayCardJson);

template <int Level>
void BM_ChooseCardJson(benchmark::State& state) {
  const zolv::MatchState match = four_mid();
  const std::string view = zolv::json::to_direct(zolv::view::get_match_view(match, match.round.turn_seat));
  ratio<zolv::view::MatchView>(state, view, [&] {
    return Level == 1 ? choose_card_level1_json(view.c_str())
           : Level == 2 ? choose_card_level2_json(view.c_str())
                        : choose_card_level3_json(view.c_str());
  });
}
BENCHMARK(BM_ChooseCardJson<1>);
BENCHMARK(BM_ChooseCardJson<2>);
BENCHMARK(BM_ChooseCardJson<3>);

void BM_GetMatchViewJson(benchmark::State& state) {
  const zolv::MatchState match = four_mid();
  const std::string text = zolv::json::to_direct(match);
  ratio<zolv::MatchState>(state, text, [&] { return get_match_view_json(text.c_str(), match.round.turn_seat); });
}
BENCHMARK(BM_GetMatchViewJson);

void BM_GetPlayerViewJson(benchmark::State& state) {
  const zolv::MatchState match = four_mid();
  const std::string text = zolv::json::to_direct(match);
  ratio<zolv::MatchState>(state, text, [&] { return get_player_view_json(text.c_str(), match.round.turn_seat); });
}
BENCHMARK(BM_GetPlayerViewJson);

void BM_ApplyRoundResultJson(benchmark::State& state) {
  const std::string text = zolv::json::to_direct(four_complete());
  ratio<zolv::MatchState>(state, text, [&] { return apply_round_result_json(text.c_str()); });
}
BENCHMARK(BM_ApplyRoundResultJson);

// ---- six-player ----

void BM_YornPlayCardJson(benchmark::State& state) {
  const yorn::MatchState match = six_hand(false);
  const std::string round = zolv::json::to_direct(match.round);
  const zolv::Seat seat = match.round.turn_seat;
  const std::string card =
      zolv::json::to_direct(yorn::bots::level3::choose_card_level3(yorn::view::get_match_view(match, seat)));
  ratio<yorn::RoundState>(state, round, [&] { return yorn_play_card_json(round.c_str(), seat, card.c_str()); });
}
BENCHMARK(BM_YornPlayCardJson);

template <int Level>
void BM_YornChooseCardJson(benchmark::State& state) {
  const yorn::MatchState match = six_hand(false);
  const std::string view = zolv::json::to_direct(yorn::view::get_match_view(match, match.round.turn_seat));
  ratio<yorn::view::MatchView>(state, view, [&] {
    return Level == 1 ? yorn_choose_card_level1_json(view.c_str())
           : Level == 2 ? yorn_choose_card_level2_json(view.c_str())
                        : yorn_choose_card_level3_json(view.c_str());
  });
}
BENCHMARK(BM_YornChooseCardJson<1>);
BENCHMARK(BM_YornChooseCardJson<2>);
BENCHMARK(BM_YornChooseCardJson<3>);

void BM_YornGetMatchViewJson(benchmark::State& state) {
  const yorn::MatchState match = six_hand(false);
  const std::string text = zolv::json::to_direct(match);
  ratio<yorn::MatchState>(state, text, [&] { return yorn_get_match_view_json(text.c_str(), match.round.turn_seat); });
}
BENCHMARK(BM_YornGetMatchViewJson);

void BM_YornGetPlayerViewJson(benchmark::State& state) {
  const yorn::MatchState match = six_hand(false);
  const std::string text = zolv::json::to_direct(match);
  ratio<yorn::MatchState>(state, text,
                          [&] { return yorn_get_player_view_json(text.c_str(), match.round.turn_seat); });
}
BENCHMARK(BM_YornGetPlayerViewJson);

void BM_YornApplyHandResultJson(benchmark::State& state) {
  const std::string text = zolv::json::to_direct(six_hand(true));
  ratio<yorn::MatchState>(state, text, [&] { return yorn_apply_hand_result_json(text.c_str()); });
}
BENCHMARK(BM_YornApplyHandResultJson);

// ---- whole matches through the C interface ----

// Argument: the level of every seat. Reports matches per second.
void BM_MatchesPerSecond(benchmark::State& state) {
  const auto level = static_cast<std::uint8_t>(state.range(0));
  for (auto _ : state) {
    zolv_tools::FourDriver driver({level, level, level, level});
    benchmark::DoNotOptimize(driver.play_pure());
  }
  state.counters["matches_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MatchesPerSecond)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_YornMatchesPerSecond(benchmark::State& state) {
  const auto level = static_cast<std::uint8_t>(state.range(0));
  for (auto _ : state) {
    zolv_tools::SixDriver driver({level, level, level, level, level, level});
    benchmark::DoNotOptimize(driver.play_pure());
  }
  state.counters["matches_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_YornMatchesPerSecond)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
