/*
 * Six-seat rotation: dealOrderFor steps rightOf six times from the dealer, ending on the dealer.
 */
#include "engine/yorn/seats.h"

namespace zolv::yorn {

int rightOf(int seat) { return ((seat + 1) % 6 + 6) % 6; }

std::vector<int> dealOrderFor(int dealer) {
  std::vector<int> order;
  int seat = dealer;
  for (int i = 0; i < 6; ++i) {
    seat = rightOf(seat);
    order.push_back(seat);
  }
  return order;
}

}  // namespace zolv::yorn
