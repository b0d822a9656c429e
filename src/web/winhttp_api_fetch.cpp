/*
 * Performs one HTTP request through WinHTTP and returns the body as GBK text. Errors come back as
 * the empty text with a numbered message in the status text. The URL is cracked, then a session,
 * timeouts, connection and request are set up in that order, each handle kept in RequestStages so
 * that every return closes them. Credentials, disabled features and headers are applied before
 * sending. The response body is read in chunks, and the raw headers give the status, Set-Cookie
 * pairs and Location. The body is finally passed through DecodeByMetaCharset.
 */
#include "web/winhttp_api_fetch.h"

#include "platform/gui/threads.h"
#include "platform/kernel/gbk_literal.h"
#include "platform/winhttp/winhttp.h"
#include "script/regex_matcher.h"
#include "text/bytes.h"
#include "text/characters.h"
#include "text/code_pages.h"
#include "text/comparison.h"
#include "text/search.h"
#include "text/slicing.h"
#include "text/splitting.h"
#include "text/value_bytes.h"
#include "text/value_text.h"
#include "web/cookies.h"
#include "web/meta_charset.h"
#include "web/utf16_bytes.h"
#include "web/winhttp_header_text.h"

#include <utility>

namespace {

constexpr int kDefaultTimeoutMs = 30'000;

LPCWSTR Wide(const Bytes& utf16) {
  // Empty bytes give nullptr rather than a pointer into empty storage.
  return utf16.empty() ? nullptr : reinterpret_cast<LPCWSTR>(utf16.data());
}

// The zero unit is not counted: "GET" with its zero unit is 8 bytes, giving 3 units.
DWORD WideLength(const Bytes& utf16) { return static_cast<DWORD>(Utf16UpToNul(utf16).size() / 2); }

// The three handles of one request, closed request first. On the way out the calling thread's
// window messages are handled once for each stage the request passed.
class RequestStages {
public:
  ~RequestStages() {
    // Handles are closed request first, then connection, then session, children before the handle
    // they were opened from.
    for (HINTERNET handle : {request, connection, session}) {
      if (handle != nullptr) WinHttpCloseHandle(handle);
    }
    for (int i = 0; i < eventsOnExit; ++i) ProcessEvents();
  }

  HINTERNET session = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  // This is raised before each stage, so a failure there handles as many message rounds as the
  // stages reached.
  int eventsOnExit = 0;
};

struct CrackedUrl {
  Text host;
  INTERNET_PORT port = 0;
  bool secure = false;
  Bytes objectName; // UTF-16 with its zero unit
};

bool CrackUrl(const Text& url, CrackedUrl& cracked) {
  const Bytes wideUrl = GbkToUtf16(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A nonzero length with a null pointer makes WinHttpCrackUrl point each component into the given
  // URL instead of copying it.
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
      static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(Wide(wideUrl), WideLength(wideUrl), 0, &parts)) return false;
  const auto units = [](LPCWSTR start, DWORD length) {
    // Component lengths are in 16-bit units, so they are doubled to give byte counts.
    return PointerToBytes(start, static_cast<int>(length * 2));
  };
  cracked.host = Utf16ToGbk(units(parts.lpszHostName, parts.dwHostNameLength));
  cracked.port = parts.nPort;
  cracked.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  if (parts.dwUrlPathLength == 0) {
    // An empty path becomes "/"; GbkToUtf16 adds its zero unit.
    cracked.objectName = GbkToUtf16("/");
  } else {
    // Path and extra info (query and fragment) are joined, and the zero unit appended below lets
    // Wide pass them as one terminated string.
    cracked.objectName = units(parts.lpszUrlPath, parts.dwUrlPathLength);
    const Bytes extra = units(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    cracked.objectName.insert(cracked.objectName.end(), extra.begin(), extra.end());
    cracked.objectName.insert(cracked.objectName.end(), {0, 0});
  }
  return true;
}

bool DisableFeature(HINTERNET request, DWORD feature) {
  return WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &feature, sizeof feature);
}

} // namespace

Text WinHttpApiFetch(const Text& url, HttpMethod method, const Text& postText, CookieText* cookie,
                     CookieText* cookiesOut, const HeaderBlock& headerBlock, Text* rawHeadersOut,
                     bool noRedirect, const Text& serverUser, const Text& serverPassword,
                     const Text& proxy, const Text& proxyUser, const Text& proxyPassword,
                     std::int32_t timeoutSeconds, Text* locationOut, Text* statusTextOut,
                     Bytes* bodyOut, bool mergeCookies, bool completeHeaders,
                     const Bytes& postBytes, bool normalizeNames) {
  // Null out-pointers are replaced by locals, so the code below writes through the references
  // unconditionally.
  CookieText noCookie, discardedCookies;
  Text discardedStatus;
  CookieText& cookieText = cookie != nullptr ? *cookie : noCookie;
  CookieText& collected = cookiesOut != nullptr ? *cookiesOut : discardedCookies;
  Text& statusText = statusTextOut != nullptr ? *statusTextOut : discardedStatus;

  RegexMatcher matcher;
  RequestStages stages;
  // Each failure stores its message as the status text and returns the empty text.
  const auto fail = [&statusText](Text text) {
    statusText = std::move(text);
    return Text();
  };

  if (!WinHttpCheckPlatform()) return fail("700 当前系统不支持WinHttp服务!"_gbk);
  stages.eventsOnExit = 1;
  CrackedUrl target;
  if (!CrackUrl(url, target)) return fail("701 解析URL地址失败!"_gbk);

  stages.eventsOnExit = 2;
  // For a non-secure URL the proxy is named for the http scheme only; a secure URL passes the
  // proxy text as given.
  const Bytes proxyName = GbkToUtf16(target.secure ? proxy : "http=" + proxy);
  stages.session =
      proxy.empty()
          ? WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0)
          : WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY, Wide(proxyName), nullptr, 0);
  if (stages.session == nullptr) return fail("702 创建WinHttp会话失败!"_gbk);

  stages.eventsOnExit = 3;
  // The same value serves as the resolve, connect, send and receive timeout; below 1 second gives
  // 30 seconds.
  const int timeout = TimeoutMilliseconds(timeoutSeconds, kDefaultTimeoutMs);
  if (!WinHttpSetTimeouts(stages.session, timeout, timeout, timeout, timeout))
    return fail("705 设置超时时间失败!"_gbk);

  stages.eventsOnExit = 4;
  const Bytes host = GbkToUtf16(target.host);
  stages.connection = WinHttpConnect(stages.session, Wide(host), target.port, 0);
  if (stages.connection == nullptr) return fail("703 创建WinHttp连接失败!"_gbk);

  stages.eventsOnExit = 5;
  const Bytes verb = GbkToUtf16(HttpMethodVerb(method));
  stages.request =
      WinHttpOpenRequest(stages.connection, Wide(verb), Wide(target.objectName), nullptr, nullptr,
                         nullptr, target.secure ? WINHTTP_FLAG_SECURE : 0);
  if (stages.request == nullptr) return fail("704 创建WinHttp请求失败!"_gbk);

  const auto setCredentials = [&](DWORD authTarget, const Text& user, const Text& password) {
    // A pair with an empty user or password is skipped and counts as success.
    if (user.empty() || password.empty()) return true;
    const Bytes wideUser = GbkToUtf16(user);
    const Bytes widePassword = GbkToUtf16(password);
    return WinHttpSetCredentials(stages.request, authTarget, WINHTTP_AUTH_SCHEME_BASIC,
                                 Wide(wideUser), Wide(widePassword), nullptr) == TRUE;
  };
  // Failures from here until the headers are added handle no window messages on the way out.
  stages.eventsOnExit = 0;
  if (!setCredentials(WINHTTP_AUTH_TARGET_SERVER, serverUser, serverPassword) ||
      !setCredentials(WINHTTP_AUTH_TARGET_PROXY, proxyUser, proxyPassword))
    return fail("707 设置代理凭证失败!"_gbk);
  // Certificate errors are not ignored: no security flags are set on the request. WinHTTP's own
  // cookie handling is off whether or not a cookie is given: the cookie goes in the header text.
  if (!DisableFeature(stages.request, WINHTTP_DISABLE_COOKIES))
    return fail("708 禁止自动设置Cookies失败!"_gbk);
  if (noRedirect && !DisableFeature(stages.request, WINHTTP_DISABLE_REDIRECTS))
    return fail("709 重定向设置失败!"_gbk);

  stages.eventsOnExit = 6;
  const Bytes headerText = GbkToUtf16(
      WinHttpHeaderText(headerBlock, cookieText, method, completeHeaders, normalizeNames));
  if (!WinHttpAddRequestHeaders(stages.request, Wide(headerText), WideLength(headerText),
                                WINHTTP_ADDREQ_FLAG_ADD))
    return fail("710 设置协议头失败!"_gbk);

  stages.eventsOnExit = 7;
  // Non-empty postBytes take precedence over postText.
  Bytes data = postBytes.empty() ? ToBytes(postText) : postBytes;
  const auto dataLength = static_cast<DWORD>(data.size());
  // An empty body is sent as a null pointer with length 0; the same length is given as the total.
  if (!WinHttpSendRequest(stages.request, nullptr, 0, data.empty() ? nullptr : data.data(),
                          dataLength, dataLength, 0))
    return fail("711 发送请求失败!"_gbk);

  stages.eventsOnExit = 8;
  if (!WinHttpReceiveResponse(stages.request, nullptr)) return fail("712 服务器未响应!"_gbk);

  stages.eventsOnExit = 9;
  // Each chunk is read straight into the end of the body, so the body is not copied chunk by
  // chunk.
  Bytes body;
  for (;;) {
    DWORD available = 0;
    // Reading stops once the query fails or reports nothing available.
    if (!WinHttpQueryDataAvailable(stages.request, &available) || available < 1) break;
    const std::size_t received = body.size();
    // The body grows by the announced size, the read lands at its tail, and the next resize keeps
    // only the bytes actually read.
    body.resize(received + available);
    DWORD read = 0;
    const BOOL readOk = WinHttpReadData(stages.request, body.data() + received, available, &read);
    body.resize(received + (readOk ? read : 0));
    if (!readOk) {
      statusText = "713 读取数据失败!"_gbk;
      break;
    }
  }

  DWORD size = 0;
  // This first call with no buffer only learns the header size in bytes, which the second call
  // fills.
  WinHttpQueryHeaders(stages.request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &size,
                      nullptr);
  Bytes rawBuffer(size, 0);
  if (!WinHttpQueryHeaders(stages.request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr,
                           rawBuffer.empty() ? nullptr : rawBuffer.data(), &size, nullptr))
    return {};

  const Text rawHeaders = Utf16ToGbk(rawBuffer);
  // Byte 10 is where the code begins after "HTTP/1.1 ": in "HTTP/1.1 200 OK\r\n" the CR LF is
  // found at 16, so 6 bytes give "200 OK".
  statusText = TextMid(rawHeaders, 10, FindText(rawHeaders, "\r\n", 10) - 10);
  // With Append, the new pairs go straight behind whatever cookiesOut already held.
  CollectSetCookies(rawHeaders, collected, CookieCollection::Append);
  for (const Text& line : SplitText(rawHeaders, "\r\n")) {
    // The name is compared ignoring case, and the value starts at byte 11; a later Location line
    // overwrites an earlier one.
    if (CompareText(TextLeft(line, 10), "Location: ", false) == 0 && locationOut != nullptr)
      *locationOut = TextMid(line, 11, TextLength(line));
    ProcessEvents();
  }
  // MergeCookies also leaves its result in cookieText, so a given `cookie` is updated as well.
  if (mergeCookies && !cookieText.empty()) collected = MergeCookies(cookieText, collected);
  if (rawHeadersOut != nullptr) *rawHeadersOut = rawHeaders;
  // ToText keeps the body up to its first zero byte; the body bytes are moved out only after this
  // call has used them.
  Text bodyText = DecodeByMetaCharset(matcher, body, ToText(body));
  if (bodyOut != nullptr) *bodyOut = std::move(body);
  return bodyText;
}
