/*
 * Fetches the bytes behind a URL with one blocking GET through the WinINet calls. The URL is
 * split, then a session, a connection and a request handle are opened in turn, and each is closed
 * by its InternetHandle when the function returns. The body is read in 64 KiB blocks until a read
 * yields nothing, and any failure on the way gives an empty result, never a partial body.
 */
#include "platform/wininet/http_reader.h"

#include "platform/http/url_parts.h"
#include "platform/wininet/internet_handle.h"
#include "platform/wininet/wininet.h"

#include <array>
#include <string>
#include <string_view>
#include <variant>

namespace {

constexpr char kAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr char kAcceptAll[] = "Accept: */*";

std::string Piece(std::string_view text, http::UrlSpan span) {
  return std::string(text.substr(span.offset, span.length));
}

} // namespace

Bytes HttpGetBytes(const Text& url) {
  // Everything from the first "#" on is dropped before splitting; with no "#", find gives npos and
  // substr keeps the whole URL.
  const std::string_view address = std::string_view(url).substr(0, url.find('#'));
  const auto split = http::SplitUrl(address);
  const auto* parts = std::get_if<http::UrlParts>(&split);
  if (parts == nullptr) return {};

  InternetHandle session(InternetOpenA(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) return {};
  InternetHandle connection(InternetConnectA(session.get(), Piece(address, parts->host).c_str(),
                                             static_cast<INTERNET_PORT>(parts->port), nullptr,
                                             nullptr, INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return {};
  // The request target is the path followed by the extra part, so "/a/b" and "?x=1" give
  // "/a/b?x=1".
  const std::string object = Piece(address, parts->path) + Piece(address, parts->extra);
  const DWORD flags = INTERNET_FLAG_RELOAD | (parts->secure ? INTERNET_FLAG_SECURE : 0);
  InternetHandle request(HttpOpenRequestA(connection.get(), "GET", object.c_str(), "HTTP/1.0",
                                          nullptr, nullptr, flags, 0));
  if (!request || !HttpSendRequestA(request.get(), kAcceptAll, sizeof kAcceptAll - 1, nullptr, 0))
    return {};

  Bytes body;
  std::array<std::uint8_t, 65536> block;
  for (;;) {
    DWORD count = 0;
    if (!InternetReadFile(request.get(), block.data(), block.size(), &count)) return {};
    // A read of 0 bytes is the end of the body; a failed read, as after a cut-off response, throws
    // away what was gathered.
    if (count == 0) return body;
    body.insert(body.end(), block.begin(), block.begin() + count);
  }
}
