/*
 * Assembles the absolute URL a facade passes to the exchange, rejecting hosts that SplitUrl would
 * not accept.
 */
#include "platform/http/request_url.h"

#include "platform/http/url_parts.h"

#include <algorithm>

namespace http {

std::optional<std::string> BuildRequestUrl(bool secure, std::string_view host, int port,
                                           std::string_view path) {
  // Any colon marks the host as IPv6, since the port comes as its own argument.
  const bool ipv6 = host.find(':') != std::string_view::npos;
  const bool validHost = std::all_of(host.begin(), host.end(), [ipv6](char c) {
    return url_detail::IsHostCharacter(c) || (ipv6 && c == ':');
  });
  if (host.empty() || !validHost) return std::nullopt;
  std::string url = secure ? "https://" : "http://";
  if (ipv6) url += '[';
  url += host;
  if (ipv6) url += ']';
  url += ':' + std::to_string(port);
  if (!path.starts_with('/')) url += '/';
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // Blanks, controls and high bytes become two upper-case hex digits, while "%" is printable and
    // passes through, so "a b" becomes "/a%20b".
    if (byte <= 0x20 || byte >= 0x7F) {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0x0F];
    } else {
      url += c;
    }
  }
  return url;
}

} // namespace http
