#include "outside/xldl/speed_floor.h"

namespace {

constexpr std::int64_t kLeastBytesPerSecond = 1024;
// The task's window, in stall times: a refused range's pause (at most one stall time) leaves a
// stall time in each window to bring the bytes.
constexpr int kStallsPerTaskWindow = 2;

} // namespace

std::int64_t SpeedFloor::BytesPerStall() const {
  return kLeastBytesPerSecond * stallLimit_.count() / 1000;
}

bool SpeedFloor::IsKeptBy(std::int64_t bytes, Clock::duration took) {
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(took).count();
  return bytes >= kLeastBytesPerSecond * milliseconds / 1000;
}

void SpeedFloor::Restart(Clock::time_point now, std::int64_t arrived) {
  windowStart_ = now;
  arrivedAtStart_ = arrived;
}

bool SpeedFloor::Holds(Clock::time_point now, std::int64_t arrived) {
  if (now - windowStart_ < kStallsPerTaskWindow * stallLimit_) return true;
  if (arrived - arrivedAtStart_ < kStallsPerTaskWindow * BytesPerStall()) return false;
  Restart(now, arrived);
  return true;
}
