#include "range_answers.h"

#include <algorithm>
#include <charconv>
#include <random>

namespace xldl_testing {

using testing_support::CannedResponse;
using testing_support::MakeResponse;
using testing_support::ReceivedRequest;

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

std::optional<Range> RequestedRange(const ReceivedRequest& request, std::size_t size) {
  const std::string value = request.HeaderValue("Range");
  if (value.rfind("bytes=", 0) != 0) return std::nullopt;
  const std::size_t dash = value.find('-');
  Range range{};
  std::from_chars(value.data() + 6, value.data() + dash, range.first);
  range.last = size - 1;
  if (dash + 1 < value.size())
    std::from_chars(value.data() + dash + 1, value.data() + value.size(), range.last);
  range.last = std::min(range.last, size - 1);
  return range;
}

CannedResponse PartialAnswer(const std::string& body, Range range,
                             const std::vector<std::string>& headerLines) {
  std::vector<std::string> lines = headerLines;
  lines.push_back("Content-Range: bytes " + std::to_string(range.first) + "-" +
                  std::to_string(range.last) + "/" + std::to_string(body.size()));
  return MakeResponse(206, "Partial Content", lines,
                      body.substr(range.first, range.last - range.first + 1));
}

CannedResponse ServeRange(const std::string& body, const ReceivedRequest& request,
                          const std::vector<std::string>& headerLines) {
  const auto range = RequestedRange(request, body.size());
  if (!range) return MakeResponse(200, "OK", headerLines, body);
  return PartialAnswer(body, *range, headerLines);
}

} // namespace xldl_testing
