/*
 * Checks the per-thread generator behind rng. uniform_real stays in [0, 1), uniform_int stays
 * within inclusive bounds and faults on reversed ones, and seed_for_tests fixes the sequence of
 * the calling thread only.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fault.h"
#include "rng.h"

namespace zolv {
namespace {

// Sixteen draws from a wide range act as a fingerprint of where the generator stands.
std::vector<std::uint64_t> draws(std::size_t n) {
  std::vector<std::uint64_t> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(rng::uniform_int(0, 1000000));
  return out;
}

TEST(Rng, RangesHold) {
  for (int i = 0; i < 2000; ++i) {
    double real = rng::uniform_real();
    EXPECT_GE(real, 0.0);
    EXPECT_LT(real, 1.0);
    std::uint64_t seat = rng::uniform_int(0, 3);
    EXPECT_LE(seat, 3u);
    EXPECT_EQ(rng::uniform_int(7, 7), 7u);
  }
  EXPECT_THROW(rng::uniform_int(2, 1), EngineFault);
}

TEST(Rng, TestHookMakesThisThreadReproducible) {
  rng::seed_for_tests(42);
  auto first = draws(16);
  rng::seed_for_tests(42);
  EXPECT_EQ(draws(16), first);
  rng::seed_for_tests(43);
  EXPECT_NE(draws(16), first);
}

TEST(Rng, EachThreadHasItsOwnGenerator) {
  rng::seed_for_tests(42);
  auto here = draws(16);
  // Seeding another thread leaves this thread's sequence alone.
  rng::seed_for_tests(42);
  std::vector<std::uint64_t> there;
  std::thread other([&there] {
    rng::seed_for_tests(42);
    there = draws(16);
  });
  other.join();
  EXPECT_EQ(there, here);
  // The other thread's draws did not advance this thread's generator, so after its own reseed it
  // repeats the same sixteen values.
  EXPECT_EQ(draws(16), here);
}

}  // namespace
}  // namespace zolv
