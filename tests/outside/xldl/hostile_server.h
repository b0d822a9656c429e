#pragma once
// A server of one file that answers as no well-behaved server does: the file changes with every
// request (same size, new validators), the body trickles or dribbles, a 206 holds other bytes than
// asked or only a part of the file whatever was asked, its body is coded, its status is not one
// that carries the file, a 200 holds a part, ranges are refused for now, each range's connection
// closes before its answer's end, or the answers wait for the test.

#include "support/http_test_server.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace xldl_testing {

enum class Hostility {
  // Every request meets a new version with its own ETag and Last-Modified; an If-Range that
  // names an older one gets the whole new version as a 200.
  ChangesHonouringIfRange,
  // The same, but the validator is Last-Modified alone.
  ChangesWithLastModifiedOnly,
  // Every request meets a new version, and ranges of it come as 206 whatever If-Range says.
  ChangesIgnoringIfRange,
  // The head comes at once, then one byte every 20 ms.
  Trickles,
  // Each 206 starts up to 1000 bytes before the asked range and ends up to 70,000 after it.
  AnswersMoreThanAsked,
  // Every ranged request gets the whole file as a 206.
  AnswersTheWholeFile,
  // Every ranged request gets as many bytes as it asked for, from the start of the file.
  AnswersFromTheFileStart,
  // Every ranged request after the first gets as many bytes as it asked for, ending right
  // before the asked start.
  AnswersTheBytesBeforeTheAsked,
  // Every ranged request gets 416 (with the file's length); a request without Range gets a 206
  // of the file's first eighth.
  RefusesRangesAndAnswersTheWholeWithAPart,
  // The first request gets 416; every later one meets a new version (its own ETag) and gets a 206
  // of at most an eighth of the file from where it asked (the start without Range), whatever
  // If-Range says.
  RefusesTheFirstRangeThenGivesPartsOfNewVersions,
  // The first answer names version 1 by ETag and Last-Modified; every later one brings version 2
  // with a newer Last-Modified and no ETag, and ranges of it come as 206 whatever If-Range says.
  DropsTheETagAndChangesLastModified,
  // The file is text; every body, a range's or the whole file's, is gzipped on its own
  // (Content-Encoding: gzip), and a 206's Content-Range counts the plain bytes.
  GzipsEveryBody,
  // The first answer comes at once; every later one waits until the test releases the server (at
  // the latest after ten seconds), then gives what was asked.
  HoldsLaterAnswers,
  // Every request gets "302 Found" without a Location, and a short HTML page.
  RedirectsNowhere,
  // Every request gets "304 Not Modified".
  AnswersNotModified,
  // Every request gets "204 No Content".
  AnswersNoContent,
  // A ranged request gets "200 OK" with the asked bytes and a Content-Range of them; a request
  // without Range gets the whole file.
  AnswersARangeWith200,
  // A ranged request gets "200 OK" with the asked bytes, their length and a Content-Range of the
  // whole file; a request without Range gets the whole file.
  AnswersARangeWith200AndTheWholeFilesRange,
  // The same without Content-Length: the connection closes after the asked bytes.
  AnswersARangeWith200AndTheWholeFilesRangeWithoutLength,
  // Ranges are answered right, under the status line "HTTP/1.1  206 Partial Content" (two blanks).
  PutsTwoBlanksBeforeTheStatus,
  // The third request gets 503 with "Retry-After: 1"; every other one is answered right.
  RefusesTheThirdRequestForASecond,
  // The same with "Retry-After: 3600".
  RefusesTheThirdRequestForAnHour,
  // The same with a Retry-After of more seconds than a clock of milliseconds can count.
  RefusesTheThirdRequestForAeons,
  // The third request gets 416 with the file's length; every other one is answered right.
  RefusesTheThirdRangeAsUnsatisfiable,
  // A request that comes while two answers are on their way gets 429; each answer waits 100 ms.
  RefusesMoreThanTwoAtOnce,
  // Every request after the first gets 503.
  RefusesEveryRequestAfterTheFirst,
  // Each 206 comes chunked and its connection closes after all its bytes, before the last chunk;
  // an empty range gets 416, a request without Range the whole file.
  ClosesEachRangeBeforeItsLastChunk,
  // The same, but the connection is held open instead of closed.
  HoldsEachRangeOpenBeforeItsLastChunk,
  // Each 206 has a right head, then 16 bytes after 0.3 s, then its connection closes.
  Dribbles,
  // Each 206 has a right head, then the first 4 KiB of its range at once, then its connection
  // closes.
  CutsEachRangeShortAtOnce,
};

class HostileServer {
public:
  HostileServer(Hostility hostility, std::size_t size);
  ~HostileServer();
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  [[nodiscard]] std::string Url() const { return server_.Url("/file"); }
  // Every version served so far, the first one first.
  [[nodiscard]] std::vector<std::string> Versions() const;
  [[nodiscard]] std::vector<testing_support::ReceivedRequest> Requests() const {
    return server_.Requests();
  }
  // Lets the held answers go, and every later one at once.
  void Release();

private:
  testing_support::CannedResponse Answer(const testing_support::ReceivedRequest& received);

  // Whether a request that comes now finds two answers on their way (each waits a while before it
  // is sent); one that does not is counted as on its way. Called under the mutex.
  bool TwoAnswersOnTheirWay();

  const Hostility hostility_;
  const std::size_t size_;
  mutable std::mutex mutex_;
  std::vector<std::string> versions_;
  int requests_ = 0;
  std::vector<std::chrono::steady_clock::time_point> answersOnTheirWay_;
  bool released_ = false;
  std::condition_variable releasedChanged_;
  testing_support::HttpTestServer server_;
};

} // namespace xldl_testing
