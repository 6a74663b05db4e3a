// Seat order of the six-player game. Play, dealing and bidding all move from
// seat s to seat (s + 1) mod 6; the team of a seat is s & 1 (seats 0, 2, 4
// against 1, 3, 5).
#pragma once

#include <array>
#include <cstdint>

#include "yorn/types.h"

namespace zolv::yorn::seats {

// Seat arithmetic on 8-bit values with no range check: the sums wrap at 256
// first, and every seat result lies in 0..5 (0..1 for the team) whatever the
// input.
constexpr Team team_of(Seat s) { return static_cast<Team>(s & 1u); }
constexpr Seat right_of(Seat s) { return static_cast<Seat>(static_cast<std::uint8_t>(s + 1u) % kSeats); }
constexpr Seat seat_after(Seat s, std::uint8_t n) {
  return static_cast<Seat>(static_cast<std::uint8_t>(s + n) % kSeats);
}

// The other two seats of the seat's team, in ascending order. A seat above 5
// is a fault.
std::array<Seat, 2> teammates_of(Seat seat);

// The deal order from a dealer: the five seats from the dealer's right round
// the table, then the dealer last. A dealer above 5 is a fault.
std::array<Seat, kSeats> deal_order_for(Seat dealer);

}  // namespace zolv::yorn::seats
