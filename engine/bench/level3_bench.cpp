// One level-3 card decision against the JSON around it: reading the seat's
// view with the engine's codec and writing it back, on the same view in the
// same run. BM_Level3Ratio and BM_YornLevel3Ratio report `ratio` = decision
// time / codec time (lower is better; the decision should cost less than
// the JSON, ratio < 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "../tests/sample_states.h"
#include "bots/level3.h"
#include "json.h"
#include "rng.h"
#include "view.h"
#include "yorn/bots/level1.h"
#include "yorn/bots/level3.h"
#include "yorn/match_engine.h"
#include "yorn/round.h"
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
  zolv::rng::seed_for_tests(42);
  std::array<yorn::PlayerInfo, yorn::kSeats> players{};
  for (std::size_t s = 0; s < yorn::kSeats; ++s) players[s] = yorn::PlayerInfo{static_cast<zolv::Seat>(s), true};
  for (;;) {
    yorn::MatchState match = yorn::match_engine::create_match(players).match;
    auto step = [&](const yorn::ActionResult& result) {
      zolv::check(result.ok, "the sample hand must follow the rules");
      match.round = result.round;
    };
    step(yorn::round::cut_deck(match.round, match.round.bid_order.front(), 20));
    while (match.round.phase == yorn::RoundPhase::Bidding) {
      const zolv::Seat seat = match.round.bid_turn_seat;
      const auto bid = yorn::bots::level1::choose_bid(yorn::view::get_match_view(match, seat));
      step(bid ? yorn::round::place_bid(match.round, seat, *bid) : yorn::round::pass_bid(match.round, seat));
    }
    if (match.round.phase != yorn::RoundPhase::Playing) continue;  // nobody bid: deal again
    while (match.round.trick_history.size() < 2 || match.round.current_trick.plays.size() < in_trick) {
      zolv::check(match.round.phase == yorn::RoundPhase::Playing, "the sample hand ended early");
      if (match.round.pending_kavro_seat) {
        const zolv::Seat bidder = *match.round.bidder_seat;
        step(yorn::round::declare_kavro(match.round, bidder,
                                        yorn::bots::level1::choose_kavro(match.round.hands.at(bidder))));
        continue;
      }
      const zolv::Seat seat = match.round.turn_seat;
      const auto seen = yorn::view::get_match_view(match, seat);
      step(yorn::round::play_card(match.round, seat, yorn::bots::level3::choose_card_level3(seen)));
    }
    return yorn::view::get_match_view(match, match.round.turn_seat);
  }
}

template <class View>
std::size_t codec_round_trip(const std::string& text) {
  const auto view = zolv::json::decode<View>(text);
  return zolv::json::to_direct(view).size();
}

template <class View, class Decide>
void ratio(benchmark::State& state, const View& view, Decide decide) {
  using Clock = std::chrono::steady_clock;
  const std::string text = zolv::json::to_direct(view);
  constexpr int kBatch = 64;
  Clock::duration decision{}, codec{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(decide(view));
    const auto t1 = Clock::now();
    for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(codec_round_trip<View>(text));
    const auto t2 = Clock::now();
    decision += t1 - t0;
    codec += t2 - t1;
  }
  const double calls = static_cast<double>(state.iterations()) * kBatch;
  state.counters["ratio"] = static_cast<double>(decision.count()) / static_cast<double>(codec.count());
  state.counters["decision_us"] = std::chrono::duration<double, std::micro>(decision).count() / calls;
  state.counters["codec_us"] = std::chrono::duration<double, std::micro>(codec).count() / calls;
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
