/*
 * Computes the order in which the four seats are dealt, counted from a dealer seat.
 */
#include "engine/seats.h"

namespace zolv {

std::vector<int> dealOrderFrom(int dealer) {
  std::vector<int> order;
  for (int step = 1; step <= 4; ++step) {
    // C++ `%` keeps the sign of a negative left side, so the inner result can be -3..3. Adding 4
    // and taking `% 4` again maps it to 0..3. For dealer 0, step 1 gives -1, then 3, then 3.
    order.push_back(((dealer - step) % 4 + 4) % 4);
  }
  return order;
}

}  // namespace zolv
