// libFuzzer target over the six-player text exports: the operation behind
// each yorn_ export, fed a decoded state and small arguments.
// The input layout and the expected refusals: fuzz_exports_support.h.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_exports_support.h"
#include "yorn/bots/level1.h"
#include "yorn/bots/level2.h"
#include "yorn/bots/level3.h"
#include "yorn/deck.h"
#include "yorn/match_engine.h"
#include "yorn/round.h"
#include "yorn/types.h"
#include "yorn/view.h"

namespace {

namespace yorn = zolv::yorn;

using namespace zolv::fuzz;

using Round = yorn::RoundState;
using Match = yorn::MatchState;
using View = yorn::view::MatchView;
using Hand = std::vector<zolv::Card>;

// selector % 16 picks the branch, and with decodes the JSON text, returning quietly on a decode
// error and catching an engine fault from the operation.
void run(std::uint8_t selector, const Args& a) {
  switch (selector % 16) {
    case 0: return with<Round>(a, [&](const Round& r) { action(yorn::round::cut_deck(r, a.seat, a.cut)); });
    // The raw byte small is the bid amount, so every amount from 0 to 255 reaches place_bid.
    case 1: return with<Round>(a, [&](const Round& r) { action(yorn::round::place_bid(r, a.seat, a.small)); });
    case 2: return with<Round>(a, [&](const Round& r) { action(yorn::round::pass_bid(r, a.seat)); });
    case 3: return with<Round>(a, [&](const Round& r) { action(yorn::round::declare_kavro(r, a.seat, a.suit())); });
    // card(3) draws ranks 3 to 14: small 9 gives suit index 9 % 4 = 1 and rank 3 + (9 / 4) % 12 =
    // 5.
    case 4: return with<Round>(a, [&](const Round& r) { action(yorn::round::play_card(r, a.seat, a.card(3))); });
    // When small % 5 is 4 the lead suit is left unset, so legal_moves also runs with no lead.
    case 5: return with<Hand>(a, [&](const Hand& h) { write(yorn::round::legal_moves(h, a.maybe_suit())); });
    case 6:
      // This leader lookup takes a plain list of plays decoded from the text, not a trick record.
      return with<std::vector<zolv::TrickPlay>>(
          a, [&](const std::vector<zolv::TrickPlay>& p) { write(yorn::round::current_trick_leader(p, a.maybe_suit())); });
    case 7:
      return with<Match>(a, [&](const Match& m) {
        const auto result = yorn::match_engine::apply_hand_result(m);
        // Only a successful hand result carries a match to encode; a refusal writes nothing.
        if (result.ok) write(result.match);
      });
    case 8: return with<Round>(a, [&](const Round& r) { write(yorn::match_engine::collect_cards_for_next_deck(r)); });
    case 9: return with<Match>(a, [&](const Match& m) { write(yorn::view::get_match_view(m, a.seat)); });
    case 10: return with<Match>(a, [&](const Match& m) { write(yorn::view::get_player_view(m, a.seat)); });
    case 11: return with<View>(a, [&](const View& v) { write(yorn::bots::level1::choose_card_level1(v)); });
    case 12: return with<View>(a, [&](const View& v) { write(yorn::bots::level2::choose_card_level2(v)); });
    case 13: return with<View>(a, [&](const View& v) { write(yorn::bots::level3::choose_card_level3(v)); });
    case 14:
      return with<View>(a, [&](const View& v) {
        const Hand& cards = v.own_hand;
        // The cards offered are the view's own hand with a suit that is never unset, and the same
        // view then feeds the bid choice, whose result is dropped.
        write(yorn::bots::level1::follow_or_ruff(v, std::span<const zolv::Card>(cards), a.suit()));
        (void)yorn::bots::level1::choose_bid(v);
      });
    default:
      // The kavro choice is dropped, while both shuffles of the decoded hand are written so that
      // their results pass through the encoder.
      return with<Hand>(a, [&](const Hand& h) {
        (void)yorn::bots::level1::choose_kavro(h);
        write(yorn::deck::light_shuffle(h));
        write(yorn::deck::shuffled(h));
      });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Inputs under seven bytes never reach run.
  return run_input(data, size, run);
}
