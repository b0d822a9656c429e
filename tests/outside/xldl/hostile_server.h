#pragma once
// A server of one file that answers as no well-behaved server does: the file changes with every
// request (same size, new validators), the body trickles, a 206 holds other bytes than asked or
// only a part of the file whatever was asked, its body is coded, or the answers wait for the test.

#include "support/http_test_server.h"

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
  testing_support::CannedResponse Answer(const testing_support::ReceivedRequest& request);

  const Hostility hostility_;
  const std::size_t size_;
  mutable std::mutex mutex_;
  std::vector<std::string> versions_;
  std::size_t answered_ = 0;
  bool released_ = false;
  std::condition_variable releasedChanged_;
  testing_support::HttpTestServer server_;
};

} // namespace xldl_testing
