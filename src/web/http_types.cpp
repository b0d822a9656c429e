/*
 * Maps method indexes to verbs and timeout seconds to milliseconds for the HTTP clients.
 */
#include "web/http_types.h"

#include <algorithm>
#include <array>
#include <limits>

// For example, -1 and 8 both give 0, so the eight-entry verb table is never indexed outside its
// range.
HttpMethod ClampHttpMethod(HttpMethod method) { return method < 0 || method > 7 ? 0 : method; }

Text HttpMethodVerb(HttpMethod method) {
  static constexpr std::array<const char*, 8> kVerbs = {"GET",     "POST",   "HEAD",  "PUT",
                                                        "OPTIONS", "DELETE", "TRACE", "CONNECT"};
  return kVerbs[static_cast<std::size_t>(ClampHttpMethod(method))];
}

std::int32_t TimeoutMilliseconds(std::int32_t seconds, std::int32_t defaultMs) {
  // With defaultMs 30000: 0 gives 30000, 30 gives 30000, and 3000000 (3e9 ms) gives INT32_MAX.
  if (seconds < 1) return defaultMs;
  return static_cast<std::int32_t>(std::min<std::int64_t>(
      std::int64_t{seconds} * 1000, std::numeric_limits<std::int32_t>::max()));
}
