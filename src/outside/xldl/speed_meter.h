#pragma once
// Bytes per second over about the last second, from a running count of bytes. Before a second has
// passed, what came so far counts as the bytes of that second.

#include <chrono>
#include <cstdint>
#include <deque>

class SpeedMeter {
public:
  using Clock = std::chrono::steady_clock;

  // Records the count at this moment; counts never go down except through Reset.
  void Sample(Clock::time_point now, std::int64_t bytes);
  void Reset();
  [[nodiscard]] std::int64_t BytesPerSecond() const;

private:
  struct Point {
    Clock::time_point time;
    std::int64_t bytes;
  };
  std::deque<Point> points_;
};
