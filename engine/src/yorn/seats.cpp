/*
 * Builds seat lists by walking the table with team_of and seat_after; both functions fault on a
 * seat above 5 before building anything.
 */
#include "yorn/seats.h"

#include "fault.h"

namespace zolv::yorn::seats {

std::array<Seat, 2> teammates_of(Seat seat) {
  check(seat < kSeats, "seat out of range");
  std::array<Seat, 2> mates{};
  std::size_t found = 0;
  for (Seat other = 0; other < kSeats; ++other) {
    // Example: seat 2 is on team 0, so its mates are 0 and 4.
    if (other != seat && team_of(other) == team_of(seat)) mates[found++] = other;
  }
  return mates;
}

std::array<Seat, kSeats> deal_order_for(Seat dealer) {
  check(dealer < kSeats, "dealer seat out of range");
  std::array<Seat, kSeats> order{};
  // Example: dealer 4 gives 5, 0, 1, 2, 3, 4.
  for (std::size_t i = 0; i < kSeats; ++i) order[i] = seat_after(dealer, static_cast<std::uint8_t>(i + 1));
  return order;  // the last entry, dealer + 6, is the dealer
}

}  // namespace zolv::yorn::seats
