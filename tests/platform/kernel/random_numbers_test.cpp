/*
 * Checks RandomInRange after SeedRandom. Draws stay in the inclusive range even at the int limits,
 * bounds given in either order mean the same range, and 1000 draws from 1..4 reach all four
 * values.
 */
#include "platform/kernel/random_numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace {

struct RangeCase {
  int min;
  int max;
  int lowest;
  int highest;
};

TEST(RandomInRange, StaysInTheInclusiveRange) {
  SeedRandom();
  const RangeCase cases[] = {
      {0, 255, 0, 255},
      {5, 5, 5, 5},
      {10, -10, -10, 10}, // min above max: the same range
      {-3, -1, -3, -1},
      {INT_MIN, INT_MAX, INT_MIN, INT_MAX},
      {INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 200; ++i) {
      const int value = RandomInRange(c.min, c.max);
      EXPECT_GE(value, c.lowest) << c.min << ".." << c.max;
      EXPECT_LE(value, c.highest) << c.min << ".." << c.max;
    }
  }
}

TEST(RandomInRange, ReachesBothEnds) {
  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(RandomInRange(1, 4));
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
}

} // namespace
