/*
 * Sends one request through a WinHttpRequest COM object and reads the body, all response headers
 * and the status. COM is initialized, then the object is created or the caller's is copied.
 * Timeouts and the proxy are set, the request is opened, and the redirect option, credentials,
 * Cookie header and header lines follow Open, because the object takes them only on an opened
 * request. The Set-Cookie pairs are collected from this response alone and merged with the cookie
 * that was sent. COM is uninitialized both when creation fails and at the end.
 */
#include "web/winhttp_object_fetch.h"

#include "text/base64.h"
#include "text/com_apartment.h"
#include "text/com_calls.h"
#include "text/replacing.h"
#include "text/search.h"
#include "text/splitting.h"
#include "text/value_bytes.h"
#include "text/value_text.h"
#include "web/cookies.h"
#include "web/header_block.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Marks the value that skips SetTimeouts, so the object keeps its own timeouts.
constexpr std::int32_t kNoTimeouts = -1;
// Passed to TimeoutMilliseconds as the fallback, and the result fills all four SetTimeouts slots.
constexpr std::int32_t kDefaultTimeoutMs = 15'000;
// SetProxy setting 2 selects a named proxy server.
constexpr std::int32_t kProxySettingNamed = 2;
// Index 6 of the object's Option property turns automatic redirects on or off.
constexpr std::int32_t kOptionEnableRedirects = 6;
// SetCredentials target 1 sends the credentials to the proxy; 0 sends them to the server.
constexpr std::int32_t kCredentialsForProxy = 1;

void CompleteHeaders(Text& headers, const Text& url, HttpMethod method) {
  if (!HoldsIgnoringCase(headers, "Accept:")) headers += "\r\nAccept: */*";
  if (!HoldsIgnoringCase(headers, "Referer:")) headers += "\r\nReferer: " + url;
  if (!HoldsIgnoringCase(headers, "Accept-Language:")) headers += "\r\nAccept-Language: zh-cn";
  if (!HoldsIgnoringCase(headers, "User-Agent:"))
    headers += "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
  if (method == 1 && !HoldsIgnoringCase(headers, "Content-Type:"))
    headers += "\r\nContent-Type: application/x-www-form-urlencoded";
}

// A block with no CRLF is set as one line and is never checked for keep-alive. Otherwise it is
// split, and each non-empty line except "Connection: keep-alive" becomes one SetRequestHeader
// call.
void SetHeaderLines(const ObjectRef& request, const Text& headers) {
  if (FindText(headers, "\r\n") == -1) {
    ComCallMethod(request, "SetRequestHeader", HeaderLineName(headers), HeaderLineValue(headers));
    return;
  }
  for (const Text& line : SplitText(headers, "\r\n")) {
    if (line.empty()) continue;
    const Text name = HeaderLineName(line);
    const Text value = HeaderLineValue(line);
    if (name == "Connection" && value == "keep-alive") continue;
    ComCallMethod(request, "SetRequestHeader", name, value);
  }
}

} // namespace

Bytes WinHttpObjectFetch(const Text& url, HttpMethod method, const Text& postText,
                         CookieText* cookie, CookieText* cookiesOut, const HeaderBlock& headerBlock,
                         Text* headersOut, std::int32_t* statusOut, bool noRedirect,
                         const Bytes& postBytes, const Text& proxy, std::int32_t timeoutSeconds,
                         const Text& proxyUser, const Text& proxyPassword,
                         std::optional<std::int32_t> credentialsTarget,
                         const ObjectRef* requestObject, bool mergeCookies, bool completeHeaders,
                         bool normalizeNames) {
  ComInitialize();
  // Clamping first means HttpMethodVerb and the method == 1 test in CompleteHeaders both see the
  // same value.
  method = ClampHttpMethod(method);
  ObjectRef request;
  if (requestObject != nullptr) {
    // Only the reference is copied, and ComRelease at the end releases this copy.
    ComCopyReference(*requestObject, request);
  } else if (!ComCreateObject(request, "WinHttp.WinHttpRequest.5.1")) {
    ComUninitialize();
    return {};
  }

  if (timeoutSeconds != kNoTimeouts) {
    const std::int32_t timeout = TimeoutMilliseconds(timeoutSeconds, kDefaultTimeoutMs);
    ComCallMethod(request, "SetTimeouts", timeout, timeout, timeout, timeout);
  }
  if (!proxy.empty()) ComCallMethod(request, "SetProxy", kProxySettingNamed, proxy);
  ComCallMethod(request, "Open", HttpMethodVerb(method), url, false);
  if (noRedirect) {
    const std::array<Variant, 2> option{kOptionEnableRedirects, false};
    ComInvoke(request, "Option", DispatchKind::PropertyPut, option);
  }
  // Certificate errors are not ignored: the object's certificate-error option is not set.

  // A text ends at its first zero byte: lines added behind one would never be set.
  Text headers(TextContent(headerBlock));
  if (completeHeaders) CompleteHeaders(headers, url, method);
  if (normalizeNames) headers = NormalizeHeaderBlock(headers);

  // Credentials are used only when both a proxy and a proxy user are given. A server target (0)
  // still calls SetCredentials but adds no Proxy-Authorization header. For example, user "u" with
  // password "p" sends "Basic " followed by the Base64 of "u:p".
  if (!proxy.empty() && !proxyUser.empty()) {
    const std::int32_t target = credentialsTarget.value_or(kCredentialsForProxy);
    ComCallMethod(request, "SetCredentials", proxyUser, proxyPassword, target);
    if (target == kCredentialsForProxy)
      ComCallMethod(request, "SetRequestHeader", "Proxy-Authorization",
                    "Basic " + Base64Encode(ToBytes(proxyUser + ":" + proxyPassword)));
  }
  if (cookie != nullptr) {
    // The stripped text is written back into the caller's cookie. The header is then sent even
    // when that text is empty.
    if (!cookie->empty() && HoldsIgnoringCase(*cookie, "Cookie:"))
      *cookie = ReplaceText(*cookie, "Cookie:", {}, 1, {}, false);
    ComCallMethod(request, "SetRequestHeader", "Cookie", *cookie);
  }
  SetHeaderLines(request, headers);

  // Bytes take precedence: postText is sent only when postBytes is empty.
  if (!postBytes.empty()) {
    Variant body;
    AssignVariant(body, postBytes);
    ComCallMethod(request, "Send", body);
  } else {
    ComCallMethod(request, "Send", postText);
  }

  Variant response = ComGetProperty(request, "ResponseBody");
  Bytes body = VariantToBytes(std::move(response));
  ClearVariant(response);
  const Text responseHeaders = ComCallTextMethod(request, "GetAllResponseHeaders");
  const std::int32_t status = ToInteger(ComGetNumberProperty(request, "Status"));
  CookieText collected;
  // Reset starts the collection empty, so cookiesOut gets only this response's pairs, plus the
  // sent cookie when merged.
  CollectSetCookies(responseHeaders, collected, CookieCollection::Reset);
  if (mergeCookies && cookie != nullptr) collected = MergeCookies(*cookie, collected);
  if (headersOut != nullptr) *headersOut = responseHeaders;
  if (statusOut != nullptr) *statusOut = status;
  if (cookiesOut != nullptr) *cookiesOut = collected;

  ComRelease(request);
  ComUninitialize();
  return body;
}
