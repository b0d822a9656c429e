#include "outside/xldl/download_settings.h"
#include "outside/xldl/piece_sizes.h"
#include "outside/xldl/speed_meter.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t kMiB = 1 << 20;

TEST(PieceSizes, MoreConnectionsForLargerFilesUpToTheSetting) {
  const struct {
    std::int64_t total;
    int expected;
  } cases[] = {{0, 1}, {kMiB, 1}, {4 * kMiB, 2}, {9 * kMiB, 4}, {200 * kMiB, 8}, {5LL << 30, 8}};
  for (const auto& c : cases) EXPECT_EQ(ConnectionsFor(c.total, 8, kMiB), c.expected) << c.total;
  EXPECT_EQ(ConnectionsFor(200 * kMiB, 3, kMiB), 3);
}

TEST(PieceSizes, PiecesShrinkTowardsTheEndAndCoverEverything) {
  const std::int64_t total = 200 * kMiB + 12345;
  std::int64_t remaining = total;
  std::int64_t previous = total;
  int pieces = 0;
  while (remaining > 0) {
    const std::int64_t size = NextPieceSize(remaining, 8, kMiB);
    ASSERT_GT(size, 0);
    ASSERT_LE(size, remaining);
    // No piece but the last leaves less than a smallest piece behind; the last takes that rest.
    if (size < remaining) {
      EXPECT_LE(size, previous);
      EXPECT_GE(remaining - size, kMiB);
    } else {
      EXPECT_LT(size, 2 * kMiB);
    }
    previous = size;
    remaining -= size;
    ++pieces;
  }
  EXPECT_LT(pieces, 60) << "few requests";
  EXPECT_EQ(NextPieceSize(100, 8, kMiB), 100);
}

TEST(SpeedMeter, MeasuresOverAboutTheLastSecond) {
  using namespace std::chrono;
  SpeedMeter meter;
  const auto start = SpeedMeter::Clock::time_point();
  EXPECT_EQ(meter.BytesPerSecond(), 0);
  // 10 MB/s for two seconds, then nothing for a second.
  for (int tenth = 0; tenth <= 20; ++tenth)
    meter.Sample(start + milliseconds(100 * tenth), 1'000'000LL * tenth);
  EXPECT_NEAR(meter.BytesPerSecond(), 10'000'000, 1'000'000);
  for (int tenth = 21; tenth <= 32; ++tenth)
    meter.Sample(start + milliseconds(100 * tenth), 20'000'000);
  EXPECT_EQ(meter.BytesPerSecond(), 0);
  meter.Reset();
  EXPECT_EQ(meter.BytesPerSecond(), 0);
  // A burst at the start is not a speed of 40 MB/s.
  meter.Sample(start, 0);
  meter.Sample(start + milliseconds(50), 2'000'000);
  EXPECT_EQ(meter.BytesPerSecond(), 2'000'000);
}

TEST(DownloadSettings, TakesWholeNumbersWithinBoundsAndOtherwiseTheDefaults) {
  testing_support::ScopedEnvironment environment;
  environment.Set("ORVANE_XLDL_CONNECTIONS", "3");
  environment.Set("ORVANE_XLDL_STALL_MS", "250");
  environment.Set("ORVANE_XLDL_RETRIES", "many");
  environment.Set("ORVANE_XLDL_PIECE_BYTES", "1");
  environment.Unset("ORVANE_XLDL_RETRY_PAUSE_MS");
  const DownloadSettings settings = ReadDownloadSettings();
  const DownloadSettings defaults;
  EXPECT_EQ(settings.maxConnections, 3);
  EXPECT_EQ(settings.stallLimit.count(), 250);
  EXPECT_EQ(settings.retries, defaults.retries);
  EXPECT_EQ(settings.pieceBytes, defaults.pieceBytes);
  EXPECT_EQ(settings.retryPause, defaults.retryPause);
}

} // namespace
