// Six-player bidding order: who bids, and in which order, in each bidding round.
#pragma once

#include <cstdint>
#include <vector>

namespace zolv::yorn::bidding {

// Round 3: the dealer alone. Any other round: the five other seats, from the
// dealer's right ((dealer + 1) mod 6) round to (dealer + 5) mod 6.
std::vector<std::uint8_t> bid_order_for(std::uint8_t dealer, std::uint8_t bidding_round);

}  // namespace zolv::yorn::bidding
