#include "hostile_server.h"

#include "range_answers.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace xldl_testing {

using testing_support::CannedResponse;
using testing_support::MakeResponse;
using testing_support::ReceivedRequest;

namespace {

// An HTTP date, a day later for each version.
std::string LastModified(std::size_t version) {
  const std::time_t time = 1'600'000'000 + static_cast<std::time_t>(version) * 86'400;
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
  return text;
}

// Letters from a small alphabet, so that gzip makes them much shorter.
std::string CompressibleBytes(std::size_t size, unsigned seed) {
  std::string bytes = RandomBytes(size, seed);
  for (char& byte : bytes) byte = static_cast<char>('a' + (static_cast<unsigned char>(byte) & 3));
  return bytes;
}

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

CannedResponse HostileServer::Answer(const ReceivedRequest& request) {
  const bool changes = hostility_ == Hostility::ChangesHonouringIfRange ||
                       hostility_ == Hostility::ChangesWithLastModifiedOnly ||
                       hostility_ == Hostility::ChangesIgnoringIfRange ||
                       hostility_ == Hostility::RefusesTheFirstRangeThenGivesPartsOfNewVersions;
  std::string body;
  std::size_t version;
  bool first;
  {
    std::lock_guard lock(mutex_);
    first = answered_++ == 0;
    const auto seed = static_cast<unsigned>(versions_.size() + 1);
    if (versions_.empty() || changes ||
        (hostility_ == Hostility::DropsTheETagAndChangesLastModified && versions_.size() == 1))
      versions_.push_back(hostility_ == Hostility::GzipsEveryBody ? CompressibleBytes(size_, seed)
                                                                  : RandomBytes(size_, seed));
    version = versions_.size();
    body = versions_.back();
  }
  const std::string etag = "\"v" + std::to_string(version) + "\"";
  const std::string lastModified = LastModified(version);
  std::vector<std::string> validators = {"Last-Modified: " + lastModified};
  if (hostility_ != Hostility::ChangesWithLastModifiedOnly &&
      !(hostility_ == Hostility::DropsTheETagAndChangesLastModified && version > 1))
    validators.push_back("ETag: " + etag);
  const auto asked = RequestedRange(request, body.size());
  const std::size_t eighth = std::max<std::size_t>(size_ / 8, 1);
  const auto refusal = [this, &validators] {
    std::vector<std::string> lines = validators;
    lines.push_back("Content-Range: bytes */" + std::to_string(size_));
    return MakeResponse(416, "Range Not Satisfiable", lines);
  };
  switch (hostility_) {
  case Hostility::ChangesHonouringIfRange:
  case Hostility::ChangesWithLastModifiedOnly: {
    const std::string ifRange = request.HeaderValue("If-Range");
    if (asked && !ifRange.empty() && ifRange != etag && ifRange != lastModified)
      return MakeResponse(200, "OK", validators, body);
    return ServeRange(body, request, validators);
  }
  case Hostility::ChangesIgnoringIfRange:
    return ServeRange(body, request, validators);
  case Hostility::Trickles: {
    CannedResponse response = MakeResponse(200, "OK", validators, {}, size_);
    response.betweenFillerBytes = std::chrono::milliseconds(20);
    return response;
  }
  case Hostility::AnswersMoreThanAsked:
    if (!asked) break;
    return PartialAnswer(body,
                         {asked->first - std::min<std::size_t>(asked->first, 1000),
                          std::min(asked->last + 70'000, body.size() - 1)},
                         validators);
  case Hostility::AnswersTheWholeFile:
    if (!asked) break;
    return PartialAnswer(body, {0, body.size() - 1}, validators);
  case Hostility::AnswersFromTheFileStart:
    if (!asked) break;
    return PartialAnswer(body, {0, asked->last - asked->first}, validators);
  case Hostility::AnswersTheBytesBeforeTheAsked:
    if (!asked || asked->first == 0) return ServeRange(body, request, validators);
    return PartialAnswer(
        body,
        {asked->first - std::min(asked->first, asked->last - asked->first + 1), asked->first - 1},
        validators);
  case Hostility::RefusesRangesAndAnswersTheWholeWithAPart:
    if (asked) return refusal();
    return PartialAnswer(body, {0, eighth - 1}, validators);
  case Hostility::RefusesTheFirstRangeThenGivesPartsOfNewVersions: {
    if (version == 1) return refusal();
    const std::size_t first = asked ? asked->first : 0;
    return PartialAnswer(body, {first, std::min(first + eighth, body.size()) - 1}, validators);
  }
  case Hostility::DropsTheETagAndChangesLastModified:
    return ServeRange(body, request, validators);
  case Hostility::HoldsLaterAnswers:
    if (!first) {
      std::unique_lock lock(mutex_);
      releasedChanged_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
    }
    return ServeRange(body, request, validators);
  case Hostility::GzipsEveryBody: {
    if (asked) return GzippedPartialAnswer(body, *asked, validators);
    std::vector<std::string> lines = validators;
    lines.push_back("Content-Encoding: gzip");
    return MakeResponse(200, "OK", lines, Gzipped(body));
  }
  }
  return MakeResponse(200, "OK", validators, body);
}

} // namespace xldl_testing
