// What the engine benchmarks share: the same-run ratio against a baseline,
// the codec round trip used as that baseline, and a seeded six-player hand.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <string>

#include "fault.h"
#include "json.h"
#include "rng.h"
#include "yorn/bots/level1.h"
#include "yorn/bots/level3.h"
#include "yorn/match_engine.h"
#include "yorn/round.h"
#include "yorn/view.h"

namespace zolv::bench {

// Reads `text` as T with the engine's strict codec and writes it back.
template <class T>
std::size_t codec_round_trip(const std::string& text) {
  return json::to_direct(json::decode<T>(text)).size();
}

// Runs `measured` and `baseline` in interleaved batches of `batch` calls each,
// so that both see the same machine conditions, and reports `ratio` =
// measured time / baseline time and the time of one call of each (in µs)
// under the given counter names.
template <class Measured, class Baseline>
void interleaved_ratio(benchmark::State& state, int batch, const char* measured_us, Measured measured,
                       const char* baseline_us, Baseline baseline) {
  using Clock = std::chrono::steady_clock;
  Clock::duration measured_time{}, baseline_time{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < batch; ++i) measured();
    const auto t1 = Clock::now();
    for (int i = 0; i < batch; ++i) baseline();
    const auto t2 = Clock::now();
    measured_time += t1 - t0;
    baseline_time += t2 - t1;
  }
  const double calls = static_cast<double>(state.iterations()) * batch;
  state.counters["ratio"] = static_cast<double>(measured_time.count()) / static_cast<double>(baseline_time.count());
  state.counters[measured_us] = std::chrono::duration<double, std::micro>(measured_time).count() / calls;
  state.counters[baseline_us] = std::chrono::duration<double, std::micro>(baseline_time).count() / calls;
}

// A six-player hand from a seeded deal: level-1 bids and kavro, level-3 cards,
// played until `stop(round)` holds or the hand leaves play. Deals again when
// nobody bids.
template <class Stop>
yorn::MatchState seeded_six_player_hand(Stop stop) {
  rng::seed_for_tests(42);
  std::array<yorn::PlayerInfo, yorn::kSeats> players{};
  for (std::size_t s = 0; s < yorn::kSeats; ++s) players[s] = yorn::PlayerInfo{static_cast<Seat>(s), true};
  for (;;) {
    yorn::MatchState match = yorn::match_engine::create_match(players).match;
    auto step = [&](const yorn::ActionResult& result) {
      check(result.ok, "the sample hand must follow the rules");
      match.round = result.round;
    };
    step(yorn::round::cut_deck(match.round, match.round.bid_order.front(), 20));
    while (match.round.phase == yorn::RoundPhase::Bidding) {
      const Seat seat = match.round.bid_turn_seat;
      const auto bid = yorn::bots::level1::choose_bid(yorn::view::get_match_view(match, seat));
      step(bid ? yorn::round::place_bid(match.round, seat, *bid) : yorn::round::pass_bid(match.round, seat));
    }
    if (match.round.phase != yorn::RoundPhase::Playing) continue;  // nobody bid: deal again
    while (match.round.phase == yorn::RoundPhase::Playing && !stop(match.round)) {
      if (match.round.pending_kavro_seat) {
        const Seat bidder = *match.round.bidder_seat;
        step(yorn::round::declare_kavro(match.round, bidder,
                                        yorn::bots::level1::choose_kavro(match.round.hands.at(bidder))));
        continue;
      }
      const Seat seat = match.round.turn_seat;
      step(yorn::round::play_card(match.round, seat,
                                  yorn::bots::level3::choose_card_level3(yorn::view::get_match_view(match, seat))));
    }
    return match;
  }
}

}  // namespace zolv::bench
