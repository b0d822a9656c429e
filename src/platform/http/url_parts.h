#pragma once
// Splits an absolute http or https URL into the parts that WinINet and WinHTTP hand out, as
// positions into the caller's text, for byte and for UTF-16 text alike.

#include "platform/kernel/ascii_case.h"

#include <cstddef>
#include <string_view>
#include <variant>

namespace http {

struct UrlSpan {
  std::size_t offset = 0;
  std::size_t length = 0;
};

struct UrlParts {
  UrlSpan scheme;
  bool secure = false;
  UrlSpan user; // empty when the URL names none
  UrlSpan password;
  UrlSpan host;
  int port = 0;  // the one written, else 80 or 443
  UrlSpan path;  // from the first "/" behind the host up to "?" or "#"; may be empty
  UrlSpan extra; // from "?" or "#" to the end; may be empty
};

enum class UrlError { UnknownScheme, Malformed };

namespace url_detail {

template <typename Char>
bool SameLetters(std::basic_string_view<Char> text, std::string_view ascii) {
  if (text.size() != ascii.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (ToAsciiLower(text[i]) != static_cast<Char>(ascii[i])) return false;
  }
  return true;
}

template <typename Char> bool IsHostCharacter(Char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

} // namespace url_detail

// A host may hold letters, digits, "-", "." and "_", or be an IPv6 literal in brackets; anything
// else (a blank, "?" before the first "/", a byte from 0x80 up) makes the URL malformed.
template <typename Char>
std::variant<UrlParts, UrlError> SplitUrl(std::basic_string_view<Char> url) {
  using namespace url_detail;
  const Char separator[] = {':', '/', '/'};
  const auto schemeEnd = url.find(std::basic_string_view<Char>(separator, 3));
  if (schemeEnd == std::basic_string_view<Char>::npos || schemeEnd == 0) return UrlError::Malformed;
  UrlParts parts;
  parts.scheme = {0, schemeEnd};
  const auto scheme = url.substr(0, schemeEnd);
  if (SameLetters(scheme, "https")) parts.secure = true;
  else if (!SameLetters(scheme, "http")) return UrlError::UnknownScheme;

  const std::size_t authorityStart = schemeEnd + 3;
  std::size_t authorityEnd = authorityStart;
  while (authorityEnd < url.size() && url[authorityEnd] != '/' && url[authorityEnd] != '?' &&
         url[authorityEnd] != '#')
    ++authorityEnd;
  std::size_t hostStart = authorityStart;
  for (std::size_t i = authorityStart; i < authorityEnd; ++i) {
    if (url[i] != '@') continue;
    std::size_t colon = authorityStart;
    while (colon < i && url[colon] != ':') ++colon;
    parts.user = {authorityStart, colon - authorityStart};
    if (colon < i) parts.password = {colon + 1, i - colon - 1};
    hostStart = i + 1;
  }

  std::size_t hostEnd = hostStart;
  if (hostStart < authorityEnd && url[hostStart] == '[') {
    while (hostEnd < authorityEnd && url[hostEnd] != ']') ++hostEnd;
    if (hostEnd == authorityEnd) return UrlError::Malformed;
    for (std::size_t i = hostStart + 1; i < hostEnd; ++i) {
      const Char c = url[i];
      if (!(IsHostCharacter(c) || c == ':')) return UrlError::Malformed;
    }
    parts.host = {hostStart + 1, hostEnd - hostStart - 1};
    ++hostEnd;
  } else {
    while (hostEnd < authorityEnd && url[hostEnd] != ':') {
      if (!IsHostCharacter(url[hostEnd])) return UrlError::Malformed;
      ++hostEnd;
    }
    parts.host = {hostStart, hostEnd - hostStart};
  }
  if (parts.host.length == 0) return UrlError::Malformed;

  parts.port = parts.secure ? 443 : 80;
  if (hostEnd < authorityEnd) {
    if (url[hostEnd] != ':' || hostEnd + 1 == authorityEnd || authorityEnd - hostEnd > 6)
      return UrlError::Malformed;
    int port = 0;
    for (std::size_t i = hostEnd + 1; i < authorityEnd; ++i) {
      if (url[i] < '0' || url[i] > '9') return UrlError::Malformed;
      port = port * 10 + static_cast<int>(url[i] - '0');
    }
    if (port < 1 || port > 65535) return UrlError::Malformed;
    parts.port = port;
  }

  std::size_t pathEnd = authorityEnd;
  while (pathEnd < url.size() && url[pathEnd] != '?' && url[pathEnd] != '#') ++pathEnd;
  parts.path = {authorityEnd, pathEnd - authorityEnd};
  parts.extra = {pathEnd, url.size() - pathEnd};
  return parts;
}

} // namespace http
