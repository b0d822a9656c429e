/*
 * Builds the canned answers of a one-file test server whose misbehaviour is chosen by its
 * Hostility. Answer, routed for "/file", first counts the request under the mutex and picks or
 * makes the version it serves. It then builds the validators outside the lock and shapes the
 * response in one switch. The small helpers rewrite a finished response's head or body. versions_,
 * requests_, answersOnTheirWay_ and released_ are shared by the request threads and the test's
 * thread, all under mutex_; Release wakes answers held by HoldsLaterAnswers, and the destructor
 * calls it before the members go.
 */
#include "hostile_server.h"

#include "range_answers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace xldl_testing {

using testing_support::CannedResponse;
using testing_support::MakeResponse;
using testing_support::ReceivedRequest;

namespace {

// An HTTP date, a day later for each version.
std::string LastModified(std::size_t version) {
  // Version n is stamped 1,600,000,000 + n × 86,400 seconds, so every later version is exactly one
  // day newer than the one before.
  const std::time_t time = 1'600'000'000 + static_cast<std::time_t>(version) * 86'400;
  std::tm parts{};
  // The time is broken down as UTC, matching the literal "GMT" in the format; the reentrant form
  // is used because answers can run on several threads.
  gmtime_r(&time, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
  return text;
}

// Letters from a small alphabet, so that gzip makes them much shorter.
std::string CompressibleBytes(std::size_t size, unsigned seed) {
  std::string bytes = RandomBytes(size, seed);
  // Only the low two bits of each random byte are kept, so every byte becomes 'a' to 'd'; a byte
  // 0xFF gives 3, which becomes 'd'.
  for (char& byte : bytes) byte = static_cast<char>('a' + (static_cast<unsigned char>(byte) & 3));
  return bytes;
}

// The answer under another status line.
CannedResponse WithStatusLine(CannedResponse response, const std::string& statusLine) {
  // Everything before the first CRLF, the status line, is replaced; every header, Content-Range
  // included, is kept.
  response.head.replace(0, response.head.find("\r\n"), statusLine);
  return response;
}

// The answer's body as one chunk, without the last (empty) chunk; its connection is closed after
// it or held open.
CannedResponse ChunkedWithoutItsEnd(CannedResponse response, bool close) {
  // The Content-Length header, up to its CRLF, becomes the chunked header; a 16,384-byte body
  // becomes "4000\r\n", the bytes, then "\r\n", with no closing zero-size chunk.
  const std::size_t length = response.head.find("Content-Length:");
  response.head.replace(length, response.head.find("\r\n", length) - length,
                        "Transfer-Encoding: chunked");
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", response.body.size());
  response.body = size + response.body + "\r\n";
  response.closeAfterSending = close;
  return response;
}

// The answer without its Content-Length: its body ends where its connection is closed.
CannedResponse EndedByClosing(CannedResponse response) {
  const std::size_t length = response.head.find("Content-Length:");
  // The +2 removes the header's CRLF as well, so no blank line is left inside the head.
  response.head.erase(length, response.head.find("\r\n", length) + 2 - length);
  response.closeAfterSending = true;
  return response;
}

// How long each RefusesMoreThanTwoAtOnce answer is delayed, and also how long an answer counts as
// still on its way.
constexpr auto kAnswerWait = std::chrono::milliseconds(100);

} // namespace

HostileServer::HostileServer(Hostility hostility, std::size_t size)
    : hostility_(hostility), size_(size) {
  server_.Route("/file", [this](const ReceivedRequest& request) { return Answer(request); });
}

HostileServer::~HostileServer() { Release(); }

void HostileServer::Release() {
  std::lock_guard lock(mutex_);
  released_ = true;
  releasedChanged_.notify_all();
}

std::vector<std::string> HostileServer::Versions() const {
  std::lock_guard lock(mutex_);
  return versions_;
}

bool HostileServer::TwoAnswersOnTheirWay() {
  const auto now = std::chrono::steady_clock::now();
  // Answers whose wait is over are forgotten. With arrivals at 0 and 50 ms, a request at 120 ms
  // drops the first, finds one left, and is counted.
  std::erase_if(answersOnTheirWay_, [now](auto arrived) { return now - arrived >= kAnswerWait; });
  // A refused request is not recorded, so refusals never extend the window.
  if (answersOnTheirWay_.size() >= 2) return true;
  answersOnTheirWay_.push_back(now);
  return false;
}

CannedResponse HostileServer::Answer(const ReceivedRequest& received) {
  // The hostilities for which every request makes a new version of the file.
  const bool changes = hostility_ == Hostility::ChangesHonouringIfRange ||
                       hostility_ == Hostility::ChangesWithLastModifiedOnly ||
                       hostility_ == Hostility::ChangesIgnoringIfRange ||
                       hostility_ == Hostility::RefusesTheFirstRangeThenGivesPartsOfNewVersions;
  std::string body;
  std::size_t version;
  int requestNumber = 0;
  bool refusedAsTooMany = false;
  {
    std::lock_guard lock(mutex_);
    requestNumber = ++requests_;
    if (hostility_ == Hostility::RefusesMoreThanTwoAtOnce)
      refusedAsTooMany = TwoAnswersOnTheirWay();
    // Version n is always made from seed n, so its bytes are the same on every run.
    const auto seed = static_cast<unsigned>(versions_.size() + 1);
    // A version is made on the first request and on each request of a changing hostility. For
    // DropsTheETagAndChangesLastModified one more is made on the second request, and version 2
    // stays from then on.
    if (versions_.empty() || changes ||
        (hostility_ == Hostility::DropsTheETagAndChangesLastModified && versions_.size() == 1))
      versions_.push_back(hostility_ == Hostility::GzipsEveryBody ? CompressibleBytes(size_, seed)
                                                                  : RandomBytes(size_, seed));
    version = versions_.size();
    // The body is copied under the lock, so versions pushed by later requests cannot change it.
    body = versions_.back();
  }
  const std::string etag = "\"v" + std::to_string(version) + "\"";
  const std::string lastModified = LastModified(version);
  std::vector<std::string> validators = {"Last-Modified: " + lastModified};
  // The ETag is left out for the Last-Modified-only case, and after version 1 for the one that
  // drops it.
  if (hostility_ != Hostility::ChangesWithLastModifiedOnly &&
      !(hostility_ == Hostility::DropsTheETagAndChangesLastModified && version > 1))
    validators.push_back("ETag: " + etag);
  const auto asked = RequestedRange(received, body.size());
  // Clamped to at least 1 so that eighth - 1 cannot wrap for files under 8 bytes.
  const std::size_t eighth = std::max<std::size_t>(size_ / 8, 1);
  const auto refusal = [this, &validators] {
    std::vector<std::string> lines = validators;
    lines.push_back("Content-Range: bytes */" + std::to_string(size_));
    return MakeResponse(416, "Range Not Satisfiable", lines);
  };
  switch (hostility_) {
  case Hostility::ChangesHonouringIfRange:
  case Hostility::ChangesWithLastModifiedOnly: {
    const std::string ifRange = received.HeaderValue("If-Range");
    // Only an If-Range naming neither this version's ETag nor its Last-Modified gets the whole new
    // version; no If-Range, or a match, gets the range.
    if (asked && !ifRange.empty() && ifRange != etag && ifRange != lastModified)
      return MakeResponse(200, "OK", validators, body);
    return ServeRange(body, received, validators);
  }
  case Hostility::ChangesIgnoringIfRange:
    return ServeRange(body, received, validators);
  case Hostility::Trickles: {
    CannedResponse response = MakeResponse(200, "OK", validators, {}, size_);
    response.betweenFillerBytes = std::chrono::milliseconds(20);
    return response;
  }
  case Hostility::AnswersMoreThanAsked:
    if (!asked) break;
    // Asked 5,000-9,999 gives 4,000-79,999; a start under 1,000 moves to 0, and the end is clamped
    // to the last byte.
    return PartialAnswer(body,
                         {asked->first - std::min<std::size_t>(asked->first, 1000),
                          std::min(asked->last + 70'000, body.size() - 1)},
                         validators);
  case Hostility::AnswersTheWholeFile:
    if (!asked) break;
    return PartialAnswer(body, {0, body.size() - 1}, validators);
  case Hostility::AnswersFromTheFileStart:
    if (!asked) break;
    // The same length from byte 0: asked 16,384-32,767 gives 0-16,383.
    return PartialAnswer(body, {0, asked->last - asked->first}, validators);
  case Hostility::AnswersTheBytesBeforeTheAsked:
    // A range at 0 has nothing before it and is served right. Otherwise the same length ends right
    // before the start: 32,768-49,151 gives 16,384-32,767, and 1,000-20,000 is clamped to 0-999.
    if (!asked || asked->first == 0) return ServeRange(body, received, validators);
    return PartialAnswer(
        body,
        {asked->first - std::min(asked->first, asked->last - asked->first + 1), asked->first - 1},
        validators);
  case Hostility::RefusesRangesAndAnswersTheWholeWithAPart:
    if (asked) return refusal();
    // Without Range, a 655,365-byte file has an eighth of 81,920, so the 206 covers bytes
    // 0-81,919.
    return PartialAnswer(body, {0, eighth - 1}, validators);
  case Hostility::RefusesTheFirstRangeThenGivesPartsOfNewVersions: {
    if (version == 1) return refusal();
    const std::size_t first = asked ? asked->first : 0;
    // The end is clamped to the last byte: with an eighth of 81,920 and a start of 600,000 on
    // 655,365 bytes, the 206 covers 600,000-655,364.
    return PartialAnswer(body, {first, std::min(first + eighth, body.size()) - 1}, validators);
  }
  case Hostility::DropsTheETagAndChangesLastModified:
    return ServeRange(body, received, validators);
  case Hostility::HoldsLaterAnswers:
    // The first request answers at once; later ones block on the condition variable, which
    // releases the mutex while waiting, until Release or ten seconds.
    if (requestNumber > 1) {
      std::unique_lock lock(mutex_);
      releasedChanged_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
    }
    return ServeRange(body, received, validators);
  case Hostility::GzipsEveryBody: {
    if (asked) return GzippedPartialAnswer(body, *asked, validators);
    std::vector<std::string> lines = validators;
    lines.push_back("Content-Encoding: gzip");
    return MakeResponse(200, "OK", lines, Gzipped(body));
  }
  case Hostility::RedirectsNowhere:
    return MakeResponse(302, "Found", {"Content-Type: text/html"},
                        "<html><body>Moved</body></html>\r\n");
  case Hostility::AnswersNotModified:
    return MakeResponse(304, "Not Modified", validators);
  case Hostility::AnswersNoContent:
    return MakeResponse(204, "No Content", validators);
  case Hostility::AnswersARangeWith200:
    if (!asked) break;
    return WithStatusLine(PartialAnswer(body, *asked, validators), "HTTP/1.1 200 OK");
  case Hostility::AnswersARangeWith200AndTheWholeFilesRange:
  case Hostility::AnswersARangeWith200AndTheWholeFilesRangeWithoutLength: {
    if (!asked) break;
    std::vector<std::string> lines = validators;
    // The header names the whole file while the body holds only the asked bytes.
    lines.push_back("Content-Range: bytes 0-" + std::to_string(size_ - 1) + "/" +
                    std::to_string(size_));
    CannedResponse response =
        MakeResponse(200, "OK", lines, body.substr(asked->first, asked->last - asked->first + 1));
    if (hostility_ == Hostility::AnswersARangeWith200AndTheWholeFilesRangeWithoutLength)
      return EndedByClosing(response);
    return response;
  }
  case Hostility::PutsTwoBlanksBeforeTheStatus:
    if (!asked) break;
    return WithStatusLine(PartialAnswer(body, *asked, validators), "HTTP/1.1  206 Partial Content");
  case Hostility::RefusesTheThirdRequestForASecond:
  case Hostility::RefusesTheThirdRequestForAnHour:
  case Hostility::RefusesTheThirdRequestForAeons:
    // requestNumber counts every request to this server from 1, so exactly one request is refused.
    if (requestNumber != 3) return ServeRange(body, received, validators);
    return MakeResponse(503, "Service Unavailable",
                        {hostility_ == Hostility::RefusesTheThirdRequestForASecond
                             ? "Retry-After: 1"
                         : hostility_ == Hostility::RefusesTheThirdRequestForAnHour
                             ? "Retry-After: 3600"
                             : "Retry-After: 99999999999999999"});
  case Hostility::RefusesTheThirdRangeAsUnsatisfiable:
    return requestNumber == 3 ? refusal() : ServeRange(body, received, validators);
  case Hostility::RefusesMoreThanTwoAtOnce: {
    // The 429 carries no validators and no body.
    if (refusedAsTooMany) return MakeResponse(429, "Too Many Requests");
    CannedResponse response = ServeRange(body, received, validators);
    // The delay matches the window in TwoAnswersOnTheirWay, so an answer counts as on its way for
    // as long as it is held.
    response.delay = kAnswerWait;
    return response;
  }
  case Hostility::RefusesEveryRequestAfterTheFirst:
    if (requestNumber == 1) return ServeRange(body, received, validators);
    return MakeResponse(503, "Service Unavailable");
  case Hostility::ClosesEachRangeBeforeItsLastChunk:
  case Hostility::HoldsEachRangeOpenBeforeItsLastChunk:
    if (!asked) break;
    // An empty range, last before first, gets 416 rather than a zero-size chunk.
    if (asked->last < asked->first) return refusal();
    return ChunkedWithoutItsEnd(PartialAnswer(body, *asked, validators),
                                hostility_ == Hostility::ClosesEachRangeBeforeItsLastChunk);
  case Hostility::Dribbles: {
    if (!asked) break;
    CannedResponse response = PartialAnswer(body, *asked, validators);
    // The head keeps the range's length, but only 16 filler bytes follow after 300 ms, so every
    // such answer ends short.
    response.body.clear();
    response.fillerBytes = 16;
    response.stallBeforeFiller = std::chrono::milliseconds(300);
    response.closeAfterSending = true;
    return response;
  }
  case Hostility::CutsEachRangeShortAtOnce: {
    if (!asked) break;
    CannedResponse response = PartialAnswer(body, *asked, validators);
    // At most 4,096 bytes are sent under a head that still announces the whole range.
    response.body.resize(std::min<std::size_t>(response.body.size(), 4096));
    response.closeAfterSending = true;
    return response;
  }
  }
  // Requests without a Range, for the cases that break, get the whole current version as a 200.
  return MakeResponse(200, "OK", validators, body);
}

} // namespace xldl_testing
