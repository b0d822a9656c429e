/*
 * A single mt19937 behind one mutex serves every thread. Seeding and drawing both take the lock,
 * and each call builds its distribution outside it.
 */
#include "platform/kernel/random_numbers.h"

#include <chrono>
#include <mutex>
#include <random>
#include <utility>

namespace {

std::mutex generatorLock;

std::mt19937& Generator() {
  static std::mt19937 generator;
  return generator;
}

} // namespace

void SeedRandom() {
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  const std::lock_guard lock(generatorLock);
  // Folds the high 32 bits of the tick count into the low ones, because the cast to the seed type
  // keeps only the low bits.
  Generator().seed(static_cast<std::mt19937::result_type>(ticks ^ (ticks >> 32)));
}

int RandomInRange(int min, int max) {
  if (min > max) std::swap(min, max);
  std::uniform_int_distribution<int> distribution(min, max);
  const std::lock_guard lock(generatorLock);
  return distribution(Generator());
}
