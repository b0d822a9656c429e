#pragma once
// The least speed a download must keep, 1 KiB a second: each connection over a stall time, and the
// task as a whole over two, whatever its connections do (connections that each live shorter than
// a stall time and bring a few bytes still hold the task to it).

#include <chrono>
#include <cstdint>

class SpeedFloor {
public:
  using Clock = std::chrono::steady_clock;

  explicit SpeedFloor(std::chrono::milliseconds stallLimit) : stallLimit_(stallLimit) {}

  // The bytes that the least speed brings in one stall time.
  [[nodiscard]] std::int64_t BytesPerStall() const;
  // The bytes came at the least speed or faster.
  [[nodiscard]] static bool IsKeptBy(std::int64_t bytes, Clock::duration took);
  // Begins the task's first window at this moment and count of bytes.
  void Restart(Clock::time_point now, std::int64_t arrived);
  // False when a window has passed with fewer bytes than the least speed brings in it; else true,
  // and a window that has passed begins the next.
  [[nodiscard]] bool Holds(Clock::time_point now, std::int64_t arrived);

private:
  const std::chrono::milliseconds stallLimit_;
  Clock::time_point windowStart_;
  std::int64_t arrivedAtStart_ = 0;
};
