/*
 * Picks the proxy for one request scheme out of a session's proxy list.
 */
#include "platform/http/proxy_list.h"

#include "platform/com/dispatch.h"

#include <algorithm>

namespace http {

std::string ProxyForScheme(std::string_view proxyList, std::string_view scheme) {
  std::string forAll;
  std::size_t position = 0;
  while (position < proxyList.size()) {
    const auto end = std::min(proxyList.find_first_of("; \t", position), proxyList.size());
    const std::string_view entry = proxyList.substr(position, end - position);
    // With no separator left, end is the list size, so this steps past it and the loop ends.
    position = end + 1;
    if (entry.empty()) continue;
    const auto equals = entry.find('=');
    if (equals == std::string_view::npos) {
      // Just the first unscoped entry is kept, and a matching scheme entry anywhere wins over it:
      // "h:1;http=p:2" gives "p:2" for http.
      if (forAll.empty()) forAll = entry;
    } else if (NamesMatch(entry.substr(0, equals), scheme)) {
      return std::string(entry.substr(equals + 1));
    }
  }
  return forAll;
}

} // namespace http
