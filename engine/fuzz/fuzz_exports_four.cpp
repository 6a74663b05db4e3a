// libFuzzer target over the four-player text exports: the operation behind
// each export, fed a decoded state and small arguments.
//
// Input: byte 0 picks the export, byte 1 is the seat, byte 2 a small argument
// (suit, position, or a card as suit = b % 4, rank = 2 + b / 4 % 13), bytes
// 3-6 a 32-bit cut index, the rest the JSON text of the export's main input.
// The harness does what the export frame does without ending the process: a
// decode error (DecodeError) and an engine fault (EngineFault, the documented
// fault that the export turns into the end of the process) are normal
// outcomes. Anything else (a crash, a sanitizer report, a hang) is a bug.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bots/level1.h"
#include "bots/level2.h"
#include "bots/level3.h"
#include "fault.h"
#include "json.h"
#include "match_engine.h"
#include "round.h"
#include "types.h"
#include "view.h"

namespace {

struct Args {
  zolv::Seat seat;
  std::uint8_t small;
  std::uint32_t cut;
  std::string_view text;

  zolv::Suit suit() const { return static_cast<zolv::Suit>(small % 4); }
  std::optional<zolv::Suit> maybe_suit() const {
    return small % 5 == 4 ? std::nullopt : std::optional<zolv::Suit>(static_cast<zolv::Suit>(small % 5));
  }
  zolv::Card card() const { return zolv::Card{suit(), static_cast<std::uint8_t>(2 + small / 4 % 13)}; }
};

// Decodes T and runs the operation; decode errors and engine faults are the
// expected ways to refuse.
template <class T, class F>
void with(const Args& a, F op) {
  T value;
  try {
    value = zolv::json::decode<T>(a.text);
  } catch (const zolv::json::DecodeError&) {
    return;
  }
  try {
    op(value);
  } catch (const zolv::EngineFault&) {
  }
}

template <class T>
void write(const T& value) {
  (void)zolv::json::to_direct(value);
}

void action(const zolv::ActionResult& result) {
  if (result.ok) {
    write(result.round);
    (void)zolv::json::dump(zolv::json::to_generic(result.events));
  }
}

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
    case 4: return with<Round>(a, [&](const Round& r) { action(zolv::round::play_card(r, a.seat, a.card())); });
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
      return with<Hand>(a, [&](const Hand& h) {
        (void)zolv::bots::level1::choose_trump_decision(h);
        (void)zolv::bots::level1::choose_trump_suit(h);
        (void)zolv::bots::level1::should_defer_trump(h);
      });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 7) return 0;
  Args a{data[1], data[2],
         static_cast<std::uint32_t>(data[3] | data[4] << 8 | data[5] << 16 | static_cast<std::uint32_t>(data[6]) << 24),
         std::string_view(reinterpret_cast<const char*>(data + 7), size - 7)};
  run(data[0], a);
  return 0;
}
