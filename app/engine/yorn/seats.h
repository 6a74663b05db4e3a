#pragma once

#include <vector>

namespace zolv::yorn {

// The seat to the right: (seat + 1) modulo 6, always 0..5.
int rightOf(int seat);
// The six seats from the dealer's right round to the dealer:
// dealOrderFor(4) is 5, 0, 1, 2, 3, 4.
std::vector<int> dealOrderFor(int dealer);

}  // namespace zolv::yorn
