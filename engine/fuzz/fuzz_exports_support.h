// What the libFuzzer targets over the text exports of both games share: the
// input layout and the export frame's way of refusing, without ending the
// process.
//
// Input: byte 0 picks the export, byte 1 is the seat, byte 2 a small argument
// (a suit, a position, a bid, or a card as suit = b % 4 and a rank counted
// from the pack's lowest), bytes 3-6 a 32-bit cut index, the rest the JSON
// text of the export's main input. A decode error (DecodeError) and an engine
// fault (EngineFault, the documented fault that the export turns into the end
// of the process) are normal outcomes. Anything else (a crash, a sanitizer
// report, a hang) is a bug.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fault.h"
#include "json.h"
#include "types.h"

namespace zolv::fuzz {

struct Args {
  Seat seat;
  std::uint8_t small;
  std::uint32_t cut;
  std::string_view text;

  Suit suit() const { return static_cast<Suit>(small % 4); }
  std::optional<Suit> maybe_suit() const {
    return small % 5 == 4 ? std::nullopt : std::optional<Suit>(static_cast<Suit>(small % 5));
  }
  // A card of the pack whose ranks run from `lowest_rank` to the Ace (14).
  Card card(int lowest_rank) const {
    return Card{suit(), static_cast<std::uint8_t>(lowest_rank + small / 4 % (15 - lowest_rank))};
  }
};

// Decodes T and runs the operation; decode errors and engine faults are the
// expected ways to refuse.
template <class T, class F>
void with(const Args& a, F op) {
  T value;
  try {
    value = json::decode<T>(a.text);
  } catch (const json::DecodeError&) {
    return;
  }
  try {
    op(value);
  } catch (const EngineFault&) {
  }
}

template <class T>
void write(const T& value) {
  (void)json::to_direct(value);
}

// Writes a rule action's result as the export does: the round, then the events.
template <class Result>
void action(const Result& result) {
  if (result.ok) {
    write(result.round);
    (void)json::dump(json::to_generic(result.events));
  }
}

// Splits the input and hands the selector and arguments to `run`.
template <class Run>
int run_input(const std::uint8_t* data, std::size_t size, Run run) {
  if (size < 7) return 0;
  Args a{data[1], data[2],
         static_cast<std::uint32_t>(data[3] | data[4] << 8 | data[5] << 16 | static_cast<std::uint32_t>(data[6]) << 24),
         std::string_view(reinterpret_cast<const char*>(data + 7), size - 7)};
  run(data[0], a);
  return 0;
}

}  // namespace zolv::fuzz
