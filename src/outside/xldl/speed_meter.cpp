#include "outside/xldl/speed_meter.h"

#include <algorithm>

namespace {
constexpr auto kWindow = std::chrono::seconds(1);
// Samples closer together than this add nothing but work.
constexpr auto kSpacing = std::chrono::milliseconds(50);
} // namespace

void SpeedMeter::Sample(Clock::time_point now, std::int64_t bytes) {
  if (!points_.empty() && now - points_.back().time < kSpacing) return;
  points_.push_back({now, bytes});
  // Keeps one point at or before the window's start, so the span measured is about a second.
  while (points_.size() > 2 && now - points_[1].time >= kWindow) points_.pop_front();
}

void SpeedMeter::Reset() { points_.clear(); }

std::int64_t SpeedMeter::BytesPerSecond() const {
  if (points_.size() < 2) return 0;
  const Point& first = points_.front();
  const Point& last = points_.back();
  // Over less than the window a burst would look like a speed; it is spread over the window.
  const auto elapsed =
      std::chrono::duration<double>(std::max<Clock::duration>(last.time - first.time, kWindow))
          .count();
  return static_cast<std::int64_t>(static_cast<double>(last.bytes - first.bytes) / elapsed);
}
