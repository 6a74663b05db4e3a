// libFuzzer target over the four-player text exports: the operation behind
// each export, fed a decoded state and small arguments.
// The input layout and the expected refusals: fuzz_exports_support.h.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bots/level1.h"
#include "bots/level2.h"
#include "bots/level3.h"
#include "fuzz_exports_support.h"
#include "match_engine.h"
#include "round.h"
#include "types.h"
#include "view.h"

namespace {

using namespace zolv::fuzz;

using Round = zolv::RoundState;
using Match = zolv::MatchState;
using View = zolv::view::MatchView;
using Hand = std::vector<zolv::Card>;

void run(std::uint8_t selector, const Args& a) {
  switch (selector % 16) {
    case 0: return with<Round>(a, [&](const Round& r) { action(zolv::round::cut_deck(r, a.seat, a.cut)); });
    case 1: return with<Round>(a, [&](const Round& r) { action(zolv::round::declare_trump(r, a.seat, a.suit())); });
    case 2: return with<Round>(a, [&](const Round& r) { action(zolv::round::defer_trump(r, a.seat, a.small)); });
    case 3: return with<Round>(a, [&](const Round& r) { action(zolv::round::reveal_deferred_trump(r)); });
    case 4: return with<Round>(a, [&](const Round& r) { action(zolv::round::play_card(r, a.seat, a.card(2))); });
    case 5: return with<Hand>(a, [&](const Hand& h) { write(zolv::round::legal_moves(h, a.maybe_suit())); });
    case 6:
      return with<zolv::CurrentTrick>(a, [&](const zolv::CurrentTrick& t) {
        write(zolv::round::current_trick_leader(t, a.maybe_suit()));
      });
    case 7:
      return with<Match>(a, [&](const Match& m) {
        const auto result = zolv::match_engine::apply_round_result(m);
        if (result.ok) write(result.value.match);
      });
    case 8: return with<Round>(a, [&](const Round& r) { write(zolv::match_engine::collect_cards_for_next_deck(r)); });
    case 9: return with<Match>(a, [&](const Match& m) { write(zolv::view::get_match_view(m, a.seat)); });
    case 10: return with<Match>(a, [&](const Match& m) { write(zolv::view::get_player_view(m, a.seat)); });
    case 11: return with<View>(a, [&](const View& v) { write(zolv::bots::level1::choose_card_level1(v)); });
    case 12: return with<View>(a, [&](const View& v) { write(zolv::bots::level2::choose_card_level2(v)); });
    case 13: return with<View>(a, [&](const View& v) { write(zolv::bots::level3::choose_card_level3(v)); });
    case 14:
      return with<View>(a, [&](const View& v) {
        const Hand& cards = v.own_hand;
        write(zolv::bots::level1::follow_or_ruff(v, std::span<const zolv::Card>(cards), a.suit()));
      });
    default:
      // The three trump choices run on the decoded hand with their results dropped, so only a
      // crash or sanitizer report from them counts.
      return with<Hand>(a, [&](const Hand& h) {
        (void)zolv::bots::level1::choose_trump_decision(h);
        (void)zolv::bots::level1::choose_trump_suit(h);
        (void)zolv::bots::level1::should_defer_trump(h);
      });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // run_input skips inputs shorter than seven bytes, and every input returns 0.
  return run_input(data, size, run);
}
