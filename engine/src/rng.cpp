/*
 * Keeps one 64-bit Mersenne Twister per thread, seeded on first use from eight operating-system
 * draws, behind every helper.
 */
#include "rng.h"

#include "fault.h"

namespace zolv::rng {

namespace {
std::mt19937_64 seeded_from_os() {
  std::random_device device;
  std::seed_seq seq{device(), device(), device(), device(), device(), device(), device(), device()};
  return std::mt19937_64(seq);
}
}  // namespace

std::mt19937_64& generator() {
  thread_local std::mt19937_64 instance = seeded_from_os();
  return instance;
}

// Keeps the top 53 bits, which a double holds exactly, so the largest draw gives (2^53 - 1) *
// 2^-53, just under 1.
double uniform_real() { return static_cast<double>(generator()() >> 11) * 0x1.0p-53; }

std::uint64_t uniform_int(std::uint64_t low, std::uint64_t high) {
  check(low <= high, "empty random range");
  return std::uniform_int_distribution<std::uint64_t>(low, high)(generator());
}

void seed_for_tests(std::uint64_t seed) { generator().seed(seed); }

}  // namespace zolv::rng
