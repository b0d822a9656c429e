/*
 * Clamps before casting, because a cast of NaN or an out-of-range double to int is undefined; for
 * example 3e9 floors to 3e9, reaches INT_MAX and returns it.
 */
#include "platform/kernel/floor_to_int.h"

#include <climits>
#include <cmath>

int FloorToInt(double value) {
  if (std::isnan(value)) return 0;
  const double floored = std::floor(value);
  if (floored <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (floored >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(floored);
}
