#pragma once

#include <vector>

namespace zolv {

// The four seats in dealing order from `dealer`: (dealer - 1), (dealer - 2),
// (dealer - 3) and dealer, each modulo 4; 0 gives 3, 2, 1, 0.
std::vector<int> dealOrderFrom(int dealer);

}  // namespace zolv
