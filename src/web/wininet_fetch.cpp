/*
 * Sends one request through WinINet's session, connection and request handles, each held by an
 * InternetHandle. The body is read in 1024-byte blocks, the raw headers are queried, and the
 * handles are closed, request first. The Set-Cookie pairs are then collected and merged. Any
 * User-Agent in the block becomes the session's agent. A non-null cookie turns off WinINet's own
 * cookie handling, so only the given cookie travels.
 */
#include "web/wininet_fetch.h"

#include "platform/wininet/internet_handle.h"
#include "platform/wininet/wininet.h"
#include "text/bytes.h"
#include "text/characters.h"
#include "text/cutting.h"
#include "text/letter_case.h"
#include "text/search.h"
#include "text/slicing.h"
#include "text/value_bytes.h"
#include "web/cookies.h"
#include "web/header_block.h"
#include "web/url_parts.h"

#include <array>

namespace {

constexpr char kDefaultAgent[] = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
// The size in characters of the raw-header buffer. If the query fails, the text stays as this many
// blanks.
constexpr DWORD kRawHeadersBuffer = 5000;

Text UserAgent(const HeaderBlock& headers) {
  if (!HoldsIgnoringCase(headers, "User-Agent:")) return kDefaultAgent;
  const Text agent = TrimSpaces(TextBetween(headers + "\r\n", "User-Agent:", "\r\n"));
  return agent.empty() ? HeaderLineValue(headers) : agent;
}

void CompleteHeaders(HeaderBlock& headers, const Text& url, HttpMethod method) {
  if (headers.empty()) headers = "Accept: */*";
  if (!HoldsIgnoringCase(headers, "Accept:")) headers += "\r\nAccept: */*";
  if (!HoldsIgnoringCase(headers, "Referer:")) headers += "\r\nReferer: " + url;
  if (!HoldsIgnoringCase(headers, "Accept-Language:")) headers += "\r\nAccept-Language: zh-cn";
  if (method == 1 && !HoldsIgnoringCase(headers, "Content-Type:"))
    headers += "\r\nContent-Type: application/x-www-form-urlencoded";
}

} // namespace

Bytes WinInetFetch(const Text& url, HttpMethod method, const Text& postText, CookieText* cookie,
                   CookieText* cookiesOut, const HeaderBlock& headerBlock, Text* rawHeadersOut,
                   bool noRedirect, const Bytes& postBytes, const Text& proxy, bool mergeCookies,
                   bool completeHeaders, bool normalizeNames) {
  // A text ends at its first zero byte: lines added behind one would never be sent.
  HeaderBlock headers =
      normalizeNames ? NormalizeHeaderBlock(headerBlock) : HeaderBlock(TextContent(headerBlock));
  method = ClampHttpMethod(method);
  // The scheme test ignores case and decides the SECURE flag, the redirect flag and the proxy
  // form.
  const bool secure = ToLowerCase(TextLeft(url, 8)) == "https://";
  const Text agent = UserAgent(headers);

  // For http the "http=" prefix limits the proxy to the http scheme; for https the bare host:port
  // is given.
  const Text proxyName = secure ? proxy : "http=" + proxy;
  InternetHandle session(
      proxy.empty()
          ? InternetOpenA(agent.c_str(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0)
          : InternetOpenA(agent.c_str(), INTERNET_OPEN_TYPE_PROXY, proxyName.c_str(), "", 0));
  if (!session) return {};
  // A port that does not fit must fail the request, not wrap around onto another port.
  const std::int32_t port = UrlPort(url);
  if (port < 0 || port > 0xFFFF) return {};
  InternetHandle connection(InternetConnectA(session.get(), UrlHost(url).c_str(),
                                             static_cast<INTERNET_PORT>(port), nullptr, nullptr,
                                             INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return {};
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NEED_FILE;
  // WinINet then neither adds stored cookies nor keeps received ones, leaving the caller's cookie
  // as the only one.
  if (cookie != nullptr) flags |= INTERNET_FLAG_NO_COOKIES;
  if (noRedirect) flags |= INTERNET_FLAG_NO_AUTO_REDIRECT;
  // On http requests, WinINet lets redirects to https go through instead of stopping at them.
  flags |= secure ? INTERNET_FLAG_SECURE : INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
  InternetHandle request(HttpOpenRequestA(connection.get(), HttpMethodVerb(method).c_str(),
                                          UrlPath(url).c_str(), "HTTP/1.1", nullptr, nullptr, flags,
                                          0));
  if (!request) return {};
  // Certificate errors are not ignored: no security flags are set on the request.

  if (completeHeaders) CompleteHeaders(headers, url, method);
  // This check is case-sensitive, so a cookie starting "cookie:" gets a second "Cookie: " prefix.
  if (cookie != nullptr && !cookie->empty())
    headers += FindText(*cookie, "Cookie:") != -1 ? "\r\n" + *cookie : "\r\nCookie: " + *cookie;

  const auto headersLength = static_cast<DWORD>(TextLength(headers));
  if (method == 0) {
    HttpSendRequestA(request.get(), headers.c_str(), headersLength, nullptr, 0);
  } else {
    // Bytes take precedence over postText for every method other than 0.
    Bytes data = postBytes.empty() ? ToBytes(postText) : postBytes;
    HttpSendRequestA(request.get(), headers.c_str(), headersLength, BytesDataOrNull(data),
                     static_cast<DWORD>(data.size()));
  }

  Bytes body;
  std::array<std::uint8_t, 1024> block;
  DWORD count = 0;
  // The loop stops at the end of the data or at a failed read; in both cases whatever was read so
  // far is kept as the body.
  while (InternetReadFile(request.get(), block.data(), block.size(), &count) && count > 0)
    body.insert(body.end(), block.begin(), block.begin() + count);

  Text rawHeaders = BlankText(kRawHeadersBuffer);
  DWORD length = kRawHeadersBuffer;
  // On success the blank-filled buffer is cut back to the text before its first zero byte.
  if (HttpQueryInfoA(request.get(), HTTP_QUERY_RAW_HEADERS_CRLF, rawHeaders.data(), &length,
                     nullptr))
    rawHeaders.resize(TextLength(rawHeaders));
  // The handles are closed here, request before connection before session, before the cookie work.
  request.reset();
  connection.reset();
  session.reset();

  CookieText collected;
  CollectSetCookies(rawHeaders, collected, CookieCollection::Reset);
  // The merge happens only when a cookie was passed; otherwise cookiesOut holds just this
  // response's pairs.
  if (mergeCookies && cookie != nullptr) collected = MergeCookies(*cookie, collected);
  if (cookiesOut != nullptr) *cookiesOut = collected;
  if (rawHeadersOut != nullptr) *rawHeadersOut = std::move(rawHeaders);
  return body;
}
