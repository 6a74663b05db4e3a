/*
 * Gives the order of bidders for each bidding round at a six-seat table.
 */
#include "yorn/bidding.h"

namespace zolv::yorn::bidding {

std::vector<std::uint8_t> bid_order_for(std::uint8_t dealer, std::uint8_t bidding_round) {
  if (bidding_round == 3) return {dealer};
  std::vector<std::uint8_t> order;
  order.reserve(5);
  for (unsigned step = 1; step <= 5; ++step) {
    // For example, dealer 4 gives the order 5, 0, 1, 2, 3.
    order.push_back(static_cast<std::uint8_t>((dealer + step) % 6u));
  }
  return order;
}

}  // namespace zolv::yorn::bidding
