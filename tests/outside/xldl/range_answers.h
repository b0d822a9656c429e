#pragma once
// Files and range answers for the download library's test servers.

#include "support/http_test_server.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace xldl_testing {

// `size` pseudo-random bytes, the same for the same seed.
[[nodiscard]] std::string RandomBytes(std::size_t size, unsigned seed);

struct Range {
  std::size_t first;
  std::size_t last;
};

// The range a request asks for ("bytes=a-b" or "bytes=a-"), within a body of `size` bytes.
[[nodiscard]] std::optional<Range> RequestedRange(const testing_support::ReceivedRequest& request,
                                                  std::size_t size);

// The bytes [first, last] of the body as a 206 answer, with the further header lines.
[[nodiscard]] testing_support::CannedResponse
PartialAnswer(const std::string& body, Range range,
              const std::vector<std::string>& headerLines = {});

// The bytes gzipped as one member, the same for the same bytes.
[[nodiscard]] std::string Gzipped(const std::string& bytes);

// The bytes [first, last] of the body gzipped on their own, as a 206 with "Content-Encoding: gzip"
// whose Content-Range counts the plain bytes.
[[nodiscard]] testing_support::CannedResponse
GzippedPartialAnswer(const std::string& body, Range range,
                     const std::vector<std::string>& headerLines = {});

// The asked range of the body as a 206, or the whole body as a 200 for a request without one.
[[nodiscard]] testing_support::CannedResponse
ServeRange(const std::string& body, const testing_support::ReceivedRequest& request,
           const std::vector<std::string>& headerLines = {});

} // namespace xldl_testing
