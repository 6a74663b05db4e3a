// One random generator per thread, seeded from the operating system.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace zolv::rng {

std::mt19937_64& generator();

// Uniform real in [0, 1): (64-bit draw >> 11) * 2^-53.
double uniform_real();

// Uniform integer in [low, high], both inclusive; low <= high.
std::uint64_t uniform_int(std::uint64_t low, std::uint64_t high);

template <class T>
void shuffle(std::vector<T>& items) {
  std::shuffle(items.begin(), items.end(), generator());
}

// Test hook, not exported: makes this thread's draws reproducible.
void seed_for_tests(std::uint64_t seed);

}  // namespace zolv::rng
