// One level-3 card decision against the JSON around it: reading the seat's
// view with the engine's codec and writing it back, on the same view in the
// same run. BM_Level3Ratio and BM_YornLevel3Ratio report `ratio` = decision
// time / codec time (lower is better; the decision should cost less than
// the JSON, ratio < 1).
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/sample_states.h"
#include "bench_support.h"
#include "bots/level3.h"
#include "json.h"
#include "view.h"
#include "yorn/bots/level3.h"
#include "yorn/view.h"

namespace {

// The four-player view of the seat to play in the sixth trick with `in_trick`
// cards down (0: the seat leads).
zolv::view::MatchView four_player_view(std::size_t in_trick) {
  const zolv::MatchState match = zolv::samples::mid_round_match(5, in_trick);
  return zolv::view::get_match_view(match, match.round.turn_seat);
}

// A six-player hand played by level-3 bots from a seeded deal until the third
// trick has `in_trick` cards; the view of the seat to play next.
zolv::yorn::view::MatchView six_player_view(std::size_t in_trick) {
  namespace yorn = zolv::yorn;
  const yorn::MatchState match = zolv::bench::seeded_six_player_hand([in_trick](const yorn::RoundState& round) {
    return round.trick_history.size() >= 2 && round.current_trick.plays.size() >= in_trick;
  });
  zolv::check(match.round.phase == yorn::RoundPhase::Playing, "the sample hand ended early");
  return yorn::view::get_match_view(match, match.round.turn_seat);
}

template <class View, class Decide>
void ratio(benchmark::State& state, const View& view, Decide decide) {
  const std::string text = zolv::json::to_direct(view);
  zolv::bench::interleaved_ratio(
      state, 64, "decision_us", [&] { benchmark::DoNotOptimize(decide(view)); },
      "codec_us", [&] { benchmark::DoNotOptimize(zolv::bench::codec_round_trip<View>(text)); });
  state.counters["view_bytes"] = static_cast<double>(text.size());
}

// Argument: the cards already in the trick (0: the bot leads, through lead_smart).
void BM_Level3Ratio(benchmark::State& state) {
  const zolv::view::MatchView view = four_player_view(static_cast<std::size_t>(state.range(0)));
  ratio(state, view, [](const auto& v) { return zolv::bots::level3::choose_card_level3(v); });
}
BENCHMARK(BM_Level3Ratio)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_YornLevel3Ratio(benchmark::State& state) {
  const zolv::yorn::view::MatchView view = six_player_view(static_cast<std::size_t>(state.range(0)));
  ratio(state, view, [](const auto& v) { return zolv::yorn::bots::level3::choose_card_level3(v); });
}
BENCHMARK(BM_YornLevel3Ratio)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
