#include "platform/http/proxy_list.h"

#include <algorithm>

namespace http {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

} // namespace

std::string ProxyForScheme(std::string_view proxyList, std::string_view scheme) {
  std::string forAll;
  std::size_t position = 0;
  while (position < proxyList.size()) {
    const auto end = std::min(proxyList.find_first_of("; \t", position), proxyList.size());
    const std::string_view entry = proxyList.substr(position, end - position);
    position = end + 1;
    if (entry.empty()) continue;
    const auto equals = entry.find('=');
    if (equals == std::string_view::npos) {
      if (forAll.empty()) forAll = entry;
    } else if (EqualsIgnoringCase(entry.substr(0, equals), scheme)) {
      return std::string(entry.substr(equals + 1));
    }
  }
  return forAll;
}

} // namespace http
