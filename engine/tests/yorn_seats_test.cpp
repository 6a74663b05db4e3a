/*
 * Checks the seat helpers of the six-seat table: team parity, the seat to the right, seats counted
 * ahead, teammates, and a dealing order that starts after the dealer.
 */
#include <gtest/gtest.h>

#include "fault.h"
#include "yorn/seats.h"

namespace zolv::yorn {
namespace {

TEST(YornSeats, Arithmetic) {
  struct Case {
    Seat seat;
    std::uint8_t n;
    Team team;
    Seat right;
    Seat after;
  };
  // Inputs above 5 are reduced modulo 6 after 8-bit wraparound, so seat 7 is team 1 and has seat 2
  // on its right.
  for (const Case& c : std::initializer_list<Case>{
           {0, 0, 0, 1, 0},
           {4, 3, 0, 5, 1},
           {5, 1, 1, 0, 0},
           {7, 0, 1, 2, 1},
           {250, 10, 0, 5, 4},  // 260 wraps to 4
           {255, 1, 1, 0, 0},   // 256 wraps to 0
       }) {
    SCOPED_TRACE(static_cast<int>(c.seat));
    EXPECT_EQ(seats::team_of(c.seat), c.team);
    EXPECT_EQ(seats::right_of(c.seat), c.right);
    EXPECT_EQ(seats::seat_after(c.seat, c.n), c.after);
  }
}

TEST(YornSeats, Teammates) {
  using Pair = std::array<Seat, 2>;
  EXPECT_EQ(seats::teammates_of(0), (Pair{2, 4}));
  EXPECT_EQ(seats::teammates_of(3), (Pair{1, 5}));
  EXPECT_EQ(seats::teammates_of(4), (Pair{0, 2}));
  EXPECT_EQ(seats::teammates_of(1), (Pair{3, 5}));
  EXPECT_THROW(seats::teammates_of(6), EngineFault);
}

TEST(YornSeats, DealOrder) {
  using Order = std::array<Seat, kSeats>;
  // The order starts at the seat after the dealer and ends with the dealer; seat 6 is rejected as
  // a fault.
  EXPECT_EQ(seats::deal_order_for(5), (Order{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(seats::deal_order_for(2), (Order{3, 4, 5, 0, 1, 2}));
  EXPECT_EQ(seats::deal_order_for(0), (Order{1, 2, 3, 4, 5, 0}));
  EXPECT_THROW(seats::deal_order_for(6), EngineFault);
}

}  // namespace
}  // namespace zolv::yorn
