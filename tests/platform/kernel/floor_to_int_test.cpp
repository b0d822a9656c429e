/*
 * Checks that FloorToInt rounds toward minus infinity and clamps anything outside the int range,
 * infinities included, to INT_MIN or INT_MAX. NaN becomes 0. For example -2147483648.5 floors
 * below INT_MIN and so clamps to it.
 */
#include "platform/kernel/floor_to_int.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

struct FloorCase {
  double value;
  int expected;
};

TEST(FloorToInt, RoundsDownAndClampsToTheIntRange) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  const FloorCase cases[] = {
      {2.7, 2},
      {-2.2, -3},
      {-0.5, -1},
      {3.0, 3},
      {-0.0, 0},
      {2147483647.9, INT_MAX},
      {-2147483648.0, INT_MIN},
      {-2147483648.5, INT_MIN},
      {1e300, INT_MAX},
      {-1e300, INT_MIN},
      {infinity, INT_MAX},
      {-infinity, INT_MIN},
      {std::nan(""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FloorToInt(c.value), c.expected) << c.value;
}

} // namespace
