#include "web/http_types.h"

#include <array>

HttpMethod ClampHttpMethod(HttpMethod method) { return method < 0 || method > 7 ? 0 : method; }

Text HttpMethodVerb(HttpMethod method) {
  static constexpr std::array<const char*, 8> kVerbs = {"GET",     "POST",   "HEAD",  "PUT",
                                                        "OPTIONS", "DELETE", "TRACE", "CONNECT"};
  return kVerbs[static_cast<std::size_t>(ClampHttpMethod(method))];
}
