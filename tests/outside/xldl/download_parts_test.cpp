#include "outside/xldl/answer_verdict.h"
#include "outside/xldl/download_settings.h"
#include "outside/xldl/piece_sizes.h"
#include "outside/xldl/speed_meter.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::int64_t kMiB = 1 << 20;

// The edges of what an answer's headers say: a 206 to either kind of request, codings, and
// validators of either kind against the first answer's.
TEST(AnswerVerdict, JudgesAnAnswerByItsStatusRangeCodingAndValidators) {
  const std::string lastModified = "Last-Modified: Mon, 14 Sep 2020 12:26:40 GMT";
  const std::string newer = "Last-Modified: Tue, 15 Sep 2020 12:26:40 GMT";
  const AskedSpan ranged{true, 100};
  const AskedSpan whole{false, 0};
  const struct {
    const char* what;
    std::vector<std::string> lines;
    AskedSpan asked;
    std::int64_t knownTotal;
    Verdict expected;
  } cases[] = {
      {"a first range",
       {"HTTP/1.1 206 P", "Content-Range: bytes 0-99/1000"},
       {true, 0},
       -1,
       Verdict::Range},
      {"a part to a whole request",
       {"HTTP/1.1 206 P", "Content-Range: bytes 0-99/1000"},
       whole,
       -1,
       Verdict::Range},
      {"a part without the start",
       {"HTTP/1.1 206 P", "Content-Range: bytes 5-99/1000"},
       whole,
       -1,
       Verdict::UnusablePart},
      {"a part without Content-Range",
       {"HTTP/1.1 206 P", "Content-Length: 10"},
       whole,
       -1,
       Verdict::UnusablePart},
      {"a gzipped range",
       {"HTTP/1.1 206 P", "Content-Encoding: gzip", "Content-Range: bytes 100-199/1000"},
       ranged,
       1000,
       Verdict::RangeIgnored},
      {"a gzipped part",
       {"HTTP/1.1 206 P", "content-encoding: GZIP", "Content-Range: bytes 0-9/10"},
       whole,
       -1,
       Verdict::UnusablePart},
      {"an identity range",
       {"HTTP/1.1 206 P", "Content-Encoding: identity", "Content-Range: bytes 100-199/1000"},
       ranged,
       1000,
       Verdict::Range},
      {"a range of another length",
       {"HTTP/1.1 206 P", "Content-Range: bytes 100-199/999"},
       ranged,
       1000,
       Verdict::WrongSize},
      {"the whole file for a later range",
       {"HTTP/1.1 200 OK", "Content-Length: 1000"},
       ranged,
       1000,
       Verdict::RangeIgnored},
      {"the whole file as the first answer",
       {"HTTP/1.1 200 OK", "Content-Length: 1000"},
       {true, 0},
       -1,
       Verdict::Whole},
      {"a redirect's 206 forgotten",
       {"HTTP/1.1 206 P", "Content-Range: bytes 0-9/10", "HTTP/1.1 200 OK", "Content-Length: 10"},
       whole,
       -1,
       Verdict::Whole},
  };
  for (const auto& test : cases) {
    AnswerHeaders answer;
    for (const auto& line : test.lines) answer.Take(line + "\r\n");
    EXPECT_EQ(JudgeAnswer(answer, test.asked, {test.knownTotal, {}}).verdict, test.expected)
        << test.what;
  }

  // Later ranges against a first answer that showed an ETag and a Last-Modified.
  const Validators first{"\"v1\"", lastModified.substr(15)};
  const struct {
    const char* what;
    std::vector<std::string> validators;
    Verdict expected;
  } later[] = {
      {"both the same", {"ETag: \"v1\"", lastModified}, Verdict::Range},
      {"none shown", {}, Verdict::Range},
      {"the ETag marked weak", {"ETag: W/\"v1\""}, Verdict::Range},
      {"another ETag", {"ETag: \"v2\"", lastModified}, Verdict::Changed},
      {"no ETag and a newer Last-Modified", {newer}, Verdict::Changed},
      {"the same ETag and a newer Last-Modified", {"ETag: \"v1\"", newer}, Verdict::Changed},
  };
  for (const auto& test : later) {
    AnswerHeaders answer;
    answer.Take("HTTP/1.1 206 Partial Content\r\n");
    answer.Take("Content-Range: bytes 100-199/1000\r\n");
    for (const auto& line : test.validators) answer.Take(line + "\r\n");
    EXPECT_EQ(JudgeAnswer(answer, ranged, {1000, first}).verdict, test.expected) << test.what;
  }
  EXPECT_EQ(first.ForIfRange(), "\"v1\"");
  EXPECT_EQ((Validators{"W/\"v1\"", "date"}.ForIfRange()), "date") << "a weak tag names no range";
}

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
