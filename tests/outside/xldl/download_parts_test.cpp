/*
 * Tests the download engine's parts that make no request. These are JudgeAnswer's verdict on a
 * response's status and headers, including Retry-After, and how ConnectionsFor and NextPieceSize
 * split a file. Also covered are SpeedMeter's rate over recent samples and ReadDownloadSettings
 * reading its environment variables. Each answer is built by feeding header lines, each ending in
 * CRLF, to AnswerHeaders::Take, the same way they are received.
 */
#include "outside/xldl/answer_verdict.h"
#include "outside/xldl/download_settings.h"
#include "outside/xldl/piece_sizes.h"
#include "outside/xldl/speed_meter.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kMiB = 1 << 20;

// The edges of what an answer says: its status, a 206 to either kind of request, a 200 that shows
// only a part, codings, and validators of either kind against the first answer's.
TEST(AnswerVerdict, JudgesAnAnswerByItsStatusRangeCodingAndValidators) {
  // Cutting the first 15 characters ("Last-Modified: ") off this line gives the date used as the
  // first answer's validator. The newer line is one day later.
  const std::string lastModified = "Last-Modified: Mon, 14 Sep 2020 12:26:40 GMT";
  const std::string newer = "Last-Modified: Tue, 15 Sep 2020 12:26:40 GMT";
  // A range request starting at 100, one starting at 0, and a request with no range.
  const AskedSpan ranged{true, 100};
  const AskedSpan first{true, 0};
  const AskedSpan whole{false, 0};
  // A 206 is a usable Range only when its Content-Range starts at the start asked, which is 0 for
  // a whole request. A coding other than identity breaks a part, and a total that differs from the
  // known one is WrongSize. A 200 is Whole only when it covers the full file. A 416 means an empty
  // file for a first range and a change for a later one, while 429 and 503 ask to try later.
  const struct {
    const char* what;
    long status;
    std::vector<std::string> lines;
    AskedSpan asked;
    std::int64_t knownTotal;
    Verdict expected;
  } cases[] = {
      {"a first range", 206, {"Content-Range: bytes 0-99/1000"}, first, -1, Verdict::Range},
      {"a part to a whole request",
       206,
       {"Content-Range: bytes 0-99/1000"},
       whole,
       -1,
       Verdict::Range},
      {"a part without the start",
       206,
       {"Content-Range: bytes 5-99/1000"},
       whole,
       -1,
       Verdict::UnusablePart},
      {"a part without Content-Range",
       206,
       {"Content-Length: 10"},
       whole,
       -1,
       Verdict::UnusablePart},
      {"a gzipped range",
       206,
       {"Content-Encoding: gzip", "Content-Range: bytes 100-199/1000"},
       ranged,
       1000,
       Verdict::RangeIgnored},
      {"a gzipped part",
       206,
       {"content-encoding: GZIP", "Content-Range: bytes 0-9/10"},
       whole,
       -1,
       Verdict::UnusablePart},
      {"an identity range",
       206,
       {"Content-Encoding: identity", "Content-Range: bytes 100-199/1000"},
       ranged,
       1000,
       Verdict::Range},
      {"a range of another length",
       206,
       {"Content-Range: bytes 100-199/999"},
       ranged,
       1000,
       Verdict::WrongSize},
      {"the whole file for a later range",
       200,
       {"Content-Length: 1000"},
       ranged,
       1000,
       Verdict::RangeIgnored},
      {"the whole file as the first answer",
       200,
       {"Content-Length: 1000"},
       first,
       -1,
       Verdict::Whole},
      {"a redirect's 206 forgotten",
       200,
       {"HTTP/1.1 206 P", "Content-Range: bytes 0-9/10", "HTTP/1.1 200 OK", "Content-Length: 10"},
       whole,
       -1,
       Verdict::Whole},
      {"a 200 whose Content-Range is the whole file",
       200,
       {"Content-Range: bytes 0-999/1000", "Content-Length: 1000"},
       first,
       -1,
       Verdict::Whole},
      {"a 200 whose Content-Range is the part asked",
       200,
       {"Content-Range: bytes 0-99/1000", "Content-Length: 100"},
       first,
       -1,
       Verdict::RangeIgnored},
      {"a 200 whose length is less than its Content-Range's whole",
       200,
       {"Content-Range: bytes 0-999/1000", "Content-Length: 100"},
       first,
       -1,
       Verdict::RangeIgnored},
      {"a 200 with an unreadable Content-Range to a whole request",
       200,
       {"Content-Range: bytes */1000"},
       whole,
       -1,
       Verdict::UnusablePart},
      {"a redirect without a place", 302, {"Content-Length: 35"}, first, -1, Verdict::NotTheFile},
      {"not modified", 304, {}, whole, -1, Verdict::NotTheFile},
      {"no content", 204, {}, first, -1, Verdict::NotTheFile},
      {"another 2xx", 203, {"Content-Length: 1000"}, first, -1, Verdict::NotTheFile},
      {"forbidden", 403, {}, ranged, 1000, Verdict::NotTheFile},
      {"a server error", 500, {}, ranged, 1000, Verdict::NotTheFile},
      {"no status", 0, {"Content-Range: bytes 0-99/1000"}, first, -1, Verdict::NotTheFile},
      {"too many at once", 429, {}, ranged, 1000, Verdict::TryLater},
      {"unavailable for now", 503, {}, first, -1, Verdict::TryLater},
      {"the first range of an empty file",
       416,
       {"Content-Range: bytes */0"},
       first,
       -1,
       Verdict::RangeIgnored},
      {"a later range past a known end",
       416,
       {"Content-Range: bytes */1000"},
       ranged,
       1000,
       Verdict::Changed},
      {"416 to a whole request", 416, {}, whole, 1000, Verdict::NotTheFile},
  };
  for (const auto& test : cases) {
    AnswerHeaders answer;
    // Lines from a redirect's earlier status line are forgotten at the next one, so only the last
    // answer's headers count, as the "forgotten 206" case shows.
    for (const auto& line : test.lines) answer.Take(line + "\r\n");
    // A known total of -1 stands for a first answer whose file size is not yet known; later ranges
    // pass 1000.
    EXPECT_EQ(JudgeAnswer(test.status, answer, test.asked, {test.knownTotal, {}}).verdict,
              test.expected)
        << test.what;
  }

  // Later ranges against a first answer that showed an ETag and a Last-Modified.
  const Validators firstVersion{"\"v1\"", lastModified.substr(15)};
  // A missing validator or a weak form of the same ETag still matches. A different ETag, or a
  // newer Last-Modified even when the ETag matches, means the file changed.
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
    EXPECT_EQ(JudgeAnswer(206, answer, ranged, {1000, firstVersion}).verdict, test.expected)
        << test.what;
  }
  EXPECT_EQ(firstVersion.ForIfRange(), "\"v1\"");
  // ForIfRange gives the strong ETag, and falls back to the date when the tag is weak.
  EXPECT_EQ((Validators{"W/\"v1\"", "date"}.ForIfRange()), "date") << "a weak tag names no range";
}

// Retry-After in seconds or as a date, passed on as the server gave it; bounds are the task's.
TEST(AnswerVerdict, ARefusalForNowCarriesTheWaitItAsksFor) {
  // The header name is case-insensitive and the spaces around the value are dropped. A date
  // already past, an unreadable value, a negative number or no header all give a wait of 0.
  const struct {
    const char* line;
    std::int64_t expected; // seconds
  } cases[] = {
      {"Retry-After: 7", 7},
      {"retry-after:  3600 ", 3600},
      {"Retry-After: Wed, 21 Oct 2015 07:28:00 GMT", 0}, // a date gone by
      {"Retry-After: soon", 0},
      {"Retry-After: -5", 0},
      {nullptr, 0},
  };
  for (const auto& test : cases) {
    AnswerHeaders answer;
    if (test.line != nullptr) answer.Take(std::string(test.line) + "\r\n");
    const AnswerVerdict verdict = JudgeAnswer(503, answer, {true, 100}, {1000, {}});
    EXPECT_EQ(verdict.verdict, Verdict::TryLater);
    EXPECT_EQ(verdict.retryAfter.count(), test.expected) << (test.line ? test.line : "none");
  }
  AnswerHeaders dated;
  // A date one minute ahead. Since the header keeps only whole seconds and some time passes before
  // judging, the wait falls between 50 and 60.
  const std::time_t inAMinute = std::time(nullptr) + 60;
  char date[64];
  std::tm parts{};
  gmtime_r(&inAMinute, &parts);
  std::strftime(date, sizeof date, "Retry-After: %a, %d %b %Y %H:%M:%S GMT\r\n", &parts);
  dated.Take(date);
  const auto wait = JudgeAnswer(429, dated, {true, 100}, {1000, {}}).retryAfter.count();
  EXPECT_GE(wait, 50);
  EXPECT_LE(wait, 60);
}

TEST(PieceSizes, MoreConnectionsForLargerFilesUpToTheSetting) {
  const struct {
    std::int64_t total;
    int expected;
  } cases[] = {{0, 1}, {kMiB, 1}, {4 * kMiB, 2}, {9 * kMiB, 4}, {200 * kMiB, 8}, {5LL << 30, 8}};
  // The arguments are the total, a connection setting of 8 and a one-MiB smallest piece. Totals of
  // 0 and 1 MiB get 1 connection, 4 MiB gets 2 and 9 MiB gets 4, and from 200 MiB up the count
  // stays at the setting of 8.
  for (const auto& c : cases) EXPECT_EQ(ConnectionsFor(c.total, 8, kMiB), c.expected) << c.total;
  // A lower setting caps the count, so 200 MiB with a setting of 3 gets 3.
  EXPECT_EQ(ConnectionsFor(200 * kMiB, 3, kMiB), 3);
}

TEST(PieceSizes, PiecesShrinkTowardsTheEndAndCoverEverything) {
  // The extra 12345 bytes make the total not a multiple of a MiB, so the last remainder is tested.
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
      // Every earlier piece left at least one smallest piece behind, so the last one stays under
      // two.
      EXPECT_LT(size, 2 * kMiB);
    }
    previous = size;
    remaining -= size;
    ++pieces;
  }
  // About 200 MiB must take fewer than 60 pieces.
  EXPECT_LT(pieces, 60) << "few requests";
  // A remainder below the smallest piece is taken whole: 100 bytes gives a piece of 100.
  EXPECT_EQ(NextPieceSize(100, 8, kMiB), 100);
}

TEST(SpeedMeter, MeasuresOverAboutTheLastSecond) {
  using namespace std::chrono;
  SpeedMeter meter;
  // Samples carry explicit times from this origin, so the test does not depend on the real clock.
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
  // Two MB in 50 ms would be 40 MB/s, but the meter reports 2,000,000, as if the bytes were spread
  // over a whole second.
  EXPECT_EQ(meter.BytesPerSecond(), 2'000'000);
}

TEST(DownloadSettings, TakesWholeNumbersWithinBoundsAndOtherwiseTheDefaults) {
  testing_support::ScopedEnvironment environment;
  // "3" and "250" are taken. "many" is not a whole number, "1" is out of bounds for the piece
  // size, and the pause is unset, so those three keep their defaults.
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
