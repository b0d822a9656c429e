/*
 * Runs the WinHTTP-style functions against local test servers, a proxy process and test
 * certificates. Most request tests go through Perform. It builds a session, a connection and a
 * request from a Call, then sends, receives, drains the body and fetches the raw headers. It
 * closes all three handles and returns an Outcome, which tests compare with what the server
 * recorded through LastRequest or Requests. URL cracking, header-text checks, option refusals and
 * handle lifetime are tested with direct calls instead.
 */
#include "platform/http/http_exchange.h"
#include "platform/kernel/last_error.h"
#include "platform/winhttp/winhttp.h"

#include "support/handle_at_exit.h"
#include "support/http_test_server.h"
#include "support/tinyproxy_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::HttpTestServer;
using testing_support::MakeResponse;
using testing_support::Transport;

namespace {

// Copies each char into one char16_t, which keeps ASCII text unchanged. It is used here only on
// ASCII: a proxy's host:port and a run of 'h'.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

struct Call {
  int port = 0;
  std::u16string path = u"/";
  std::u16string verb = u"GET";
  DWORD flags = 0;
  std::u16string headers;
  std::string body;
  // No proxy by default; the named-proxy cases pair WINHTTP_ACCESS_TYPE_NAMED_PROXY with proxy.
  DWORD accessType = WINHTTP_ACCESS_TYPE_NO_PROXY;
  std::u16string proxy;
  DWORD disabledFeatures = 0;
  // Milliseconds, passed as the receive timeout to WinHttpSetTimeouts. The stall tests lower it to
  // 1,000 against a 4,000 ms server delay.
  int receiveTimeout = 30'000;
  // A pair is applied only when its user name is non-empty; a password with no user name is
  // ignored.
  std::u16string serverUser, serverPassword, proxyUser, proxyPassword;
};

// Keeps a send failure apart from a receive failure. error holds GetLastError from whichever of
// the two failed and stays 0 when both succeed.
struct Outcome {
  bool sent = false;
  bool received = false;
  DWORD error = 0;
  std::string body;
  // True only when WinHttpQueryDataAvailable fails after a response arrived, so a request with no
  // response never counts as a data failure too.
  bool dataFailed = false;
  // Stays empty when the size query does not report ERROR_INSUFFICIENT_BUFFER, as happens when no
  // response arrived.
  std::u16string rawHeaders;
};

Outcome Perform(const Call& call) {
  Outcome outcome;
  HINTERNET session = WinHttpOpen(nullptr, call.accessType,
                                  call.proxy.empty() ? nullptr : call.proxy.c_str(), nullptr, 0);
  // The resolve timeout is 0, connect and send get 5 s each, and receive comes from the call.
  EXPECT_TRUE(WinHttpSetTimeouts(session, 0, 5'000, 5'000, call.receiveTimeout));
  // The host is always loopback; only the port varies between tests.
  HINTERNET connection = WinHttpConnect(session, u"127.0.0.1", call.port, 0);
  HINTERNET request = WinHttpOpenRequest(connection, call.verb.c_str(), call.path.c_str(), nullptr,
                                         nullptr, nullptr, call.flags);
  EXPECT_NE(request, nullptr);
  if (!call.serverUser.empty()) {
    EXPECT_TRUE(WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_SERVER,
                                      WINHTTP_AUTH_SCHEME_BASIC, call.serverUser.c_str(),
                                      call.serverPassword.c_str(), nullptr));
  }
  if (!call.proxyUser.empty()) {
    EXPECT_TRUE(WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_PROXY, WINHTTP_AUTH_SCHEME_BASIC,
                                      call.proxyUser.c_str(), call.proxyPassword.c_str(), nullptr));
  }
  // The mask is set only when non-zero and goes as a 4-byte DWORD. For example,
  // WINHTTP_DISABLE_REDIRECTS makes the 302 the final answer.
  if (call.disabledFeatures != 0) {
    DWORD features = call.disabledFeatures;
    EXPECT_TRUE(WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &features, 4));
  }
  if (!call.headers.empty()) {
    // The length is in characters, and ADD appends these lines to the headers the request already
    // carries.
    EXPECT_TRUE(WinHttpAddRequestHeaders(request, call.headers.c_str(), call.headers.size(),
                                         WINHTTP_ADDREQ_FLAG_ADD));
  }
  // An empty body goes as a null pointer with length 0. Total length equals the optional length,
  // so the whole body is handed over in this one call.
  void* data = call.body.empty() ? nullptr : const_cast<char*>(call.body.data());
  const auto bodySize = static_cast<DWORD>(call.body.size());
  outcome.sent = WinHttpSendRequest(request, nullptr, 0, data, bodySize, bodySize, 0) == TRUE;
  if (!outcome.sent) outcome.error = GetLastError();
  // Receive is tried only after a successful send, so error never holds a receive error on top of
  // a send error.
  outcome.received = outcome.sent && WinHttpReceiveResponse(request, nullptr) == TRUE;
  if (outcome.sent && !outcome.received) outcome.error = GetLastError();
  // Drains the body until no bytes are available or the query fails. It also runs after a failed
  // send; the first query then fails and breaks out at once.
  for (;;) {
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request, &available)) {
      // Because received is false on that path, a request that never got a response reports no
      // data failure.
      outcome.dataFailed = outcome.received;
      break;
    }
    if (available == 0) break;
    // Each pass asks for at most what was reported available and keeps only the bytes actually
    // read.
    std::string chunk(available, '\0');
    DWORD read = 0;
    EXPECT_TRUE(WinHttpReadData(request, chunk.data(), available, &read));
    outcome.body += chunk.substr(0, read);
  }
  DWORD size = 0;
  // A null buffer only asks for the size in bytes, counting the terminating null.
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &size,
                           nullptr) &&
      GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    // For example, 100 bytes gives 50 UTF-16 slots: the text plus its terminator.
    std::u16string raw(size / 2, u'\0');
    EXPECT_TRUE(WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, raw.data(),
                                    &size, nullptr));
    // On success the size drops to the text alone, two bytes less than the buffer. With 50 slots
    // it becomes 98, and the substr keeps 49 characters.
    EXPECT_EQ(size, raw.size() * 2 - 2);
    outcome.rawHeaders = raw.substr(0, size / 2);
  }
  EXPECT_TRUE(WinHttpCloseHandle(request));
  EXPECT_TRUE(WinHttpCloseHandle(connection));
  EXPECT_TRUE(WinHttpCloseHandle(session));
  return outcome;
}

// Missing ports follow the scheme (80 for http, 443 for https). A missing path cracks to an empty
// path, not "/".
TEST(WinHttpCrackUrl, PointsThePartsIntoTheUrl) {
  const struct {
    const char16_t* url;
    INTERNET_SCHEME scheme;
    const char16_t* host;
    INTERNET_PORT port;
    const char16_t* path;
    const char16_t* extra;
  } cases[] = {
      {u"https://h.net:8443/a/b?c=1", INTERNET_SCHEME_HTTPS, u"h.net", 8443, u"/a/b", u"?c=1"},
      {u"http://h", INTERNET_SCHEME_HTTP, u"h", 80, u"", u""},
      {u"HTTPS://H?q", INTERNET_SCHEME_HTTPS, u"H", 443, u"", u"?q"},
      {u"http://h/\u4E2D#f", INTERNET_SCHEME_HTTP, u"h", 80, u"/\u4E2D", u"#f"},
  };
  for (const auto& c : cases) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A length of -1 asks for pointers into the url instead of copies, so each part is read back
    // from its pointer and length.
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength =
        parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    ASSERT_TRUE(WinHttpCrackUrl(c.url, 0, 0, &parts)) << GetLastError();
    EXPECT_EQ(parts.nScheme, c.scheme);
    EXPECT_EQ(std::u16string(parts.lpszHostName, parts.dwHostNameLength), c.host);
    EXPECT_EQ(parts.nPort, c.port);
    EXPECT_EQ(std::u16string(parts.lpszUrlPath, parts.dwUrlPathLength), c.path);
    EXPECT_EQ(std::u16string(parts.lpszExtraInfo, parts.dwExtraInfoLength), c.extra);
    // No case has a user name, so the pointer keeps its zeroed null.
    EXPECT_EQ(parts.lpszUserName, nullptr);
  }
}

// The failure code tells an unknown scheme apart from an invalid url. Invalid cases include an
// empty string, a missing scheme, a port above 65535 and a non-ASCII host.
TEST(WinHttpCrackUrl, RefusesWhatIsNoHttpUrl) {
  const struct {
    const char16_t* url;
    DWORD error;
  } cases[] = {
      {u"", ERROR_WINHTTP_INVALID_URL},
      {u"ftp://h/", ERROR_WINHTTP_UNRECOGNIZED_SCHEME},
      {u"h/p", ERROR_WINHTTP_INVALID_URL},
      {u"http://h:99999/", ERROR_WINHTTP_INVALID_URL},
      {u"http://\u4E2D/", ERROR_WINHTTP_INVALID_URL},
  };
  for (const auto& c : cases) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    EXPECT_FALSE(WinHttpCrackUrl(c.url, 0, 0, &parts));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(WinHttp, SendsTheAddedHeadersAndHandsBackRawUtf16Headers) {
  HttpTestServer server;
  server.Route("/p", MakeResponse(201, "Created",
                                  {"Set-Cookie: a=1; Path=/", "X-Name: \xE4\xB8\xAD"}, "answer"));
  const auto outcome = Perform({.port = server.Port(),
                                .path = u"/p?q=1",
                                .verb = u"POST",
                                .headers = u"User-Agent: UA\r\nCookie: c=\u00E9\r\n",
                                .body = "k=v"});
  ASSERT_TRUE(outcome.received);
  EXPECT_EQ(outcome.body, "answer");
  // The UTF-8 bytes of X-Name come back as the single character U+4E2D, and the block ends with an
  // empty line.
  EXPECT_EQ(outcome.rawHeaders, u"HTTP/1.1 201 Created\r\nSet-Cookie: a=1; Path=/\r\n"
                                u"X-Name: \u4E2D\r\nContent-Length: 6\r\n\r\n");
  const auto request = server.LastRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/p?q=1");
  EXPECT_EQ(request.body, "k=v");
  // Host comes first, the added lines keep their order, and Content-Length for the 3-byte body
  // comes last. The é added as UTF-16 leaves as two UTF-8 bytes.
  EXPECT_EQ(request.headerLines,
            (std::vector<std::string>{"Host: " + server.HostAndPort(), "User-Agent: UA",
                                      "Cookie: c=\xC3\xA9", "Content-Length: 3"}));
}

// Header bytes that are not UTF-8 become U+FFFD; a line without a colon makes the response
// malformed, which libcurl refuses, so it counts as no response at all.
TEST(WinHttp, ReadsOddResponseHeadersSoundly) {
  // A 5,000-character value checks that a long header still comes back whole.
  const std::string longValue(5000, 'h');
  const struct {
    std::string head;
    bool received;
    std::u16string rawHeaders;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nX-Bad: \xFF\xFE\r\nX-Long: " + longValue + "\r\n", true,
       u"HTTP/1.1 200 OK\r\nX-Bad: \uFFFD\uFFFD\r\nX-Long: " + Wide(longValue) +
           u"\r\nContent-Length: 2\r\n\r\n"},
      {"HTTP/1.1 200 OK\r\nno colon here\r\n", false, u""},
  };
  for (const auto& c : cases) {
    HttpTestServer server;
    auto odd = MakeResponse(200, "OK", {}, "ok");
    // The case's head replaces the generated one, so Content-Length and the blank line are added
    // here to frame the 2-byte body.
    odd.head = c.head + "Content-Length: 2\r\n\r\n";
    server.Route("/", odd);
    const auto outcome = Perform({.port = server.Port()});
    EXPECT_EQ(outcome.received, c.received) << c.head.substr(0, 40);
    // A refused response gives neither body nor headers.
    EXPECT_EQ(outcome.body, c.received ? "ok" : "");
    EXPECT_EQ(outcome.rawHeaders, c.rawHeaders);
  }
}

// The handles are opened directly, so the calls act on a request that is never sent.
TEST(WinHttp, RefusesEmptyAndMalformedHeaderText) {
  HINTERNET session = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
  HINTERNET connection = WinHttpConnect(session, u"127.0.0.1", 80, 0);
  HINTERNET request = WinHttpOpenRequest(connection, u"GET", u"/", nullptr, nullptr, nullptr, 0);
  // A length of -1 means null-terminated text. Empty text, a bare CRLF and text with a colonless
  // line are each refused as an invalid parameter.
  for (const char16_t* text : {u"", u"\r\n", u"A: 1\r\nno colon\r\n"}) {
    EXPECT_FALSE(
        WinHttpAddRequestHeaders(request, text, static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  // The security-flags option cannot be set on a request at all.
  DWORD ignoreCertificateErrors = 0x3300;
  EXPECT_FALSE(
      WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &ignoreCertificateErrors, 4));
  EXPECT_EQ(GetLastError(), ERROR_WINHTTP_OPTION_NOT_SETTABLE);
  // The session closes first and the request and connection can still be closed after it. A second
  // close of the same request fails with ERROR_INVALID_HANDLE.
  EXPECT_TRUE(WinHttpCloseHandle(session));
  EXPECT_TRUE(WinHttpCloseHandle(request));
  EXPECT_FALSE(WinHttpCloseHandle(request));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_TRUE(WinHttpCloseHandle(connection));
}

TEST(WinHttp, FollowsRedirectsWithTheirCookiesUnlessSwitchedOff) {
  const struct {
    DWORD disabled;
    const char* body;
    std::size_t requests;
    // nullptr marks the case with redirects off. Only /from is requested there, so no second hop
    // exists to check.
    const char* cookieOnSecondHop;
  } cases[] = {
      {0, "arrived", 2, "r=1"},
      {WINHTTP_DISABLE_COOKIES, "arrived", 2, ""},
      {WINHTTP_DISABLE_REDIRECTS, "", 1, nullptr},
  };
  for (const auto& c : cases) {
    // A fresh server for each case, so Requests() counts only this case's hops.
    HttpTestServer fresh;
    fresh.Route("/from", MakeResponse(302, "Found", {"Location: /to", "Set-Cookie: r=1"}));
    fresh.Route("/to", MakeResponse(200, "OK", {}, "arrived"));
    const auto outcome =
        Perform({.port = fresh.Port(), .path = u"/from", .disabledFeatures = c.disabled});
    EXPECT_EQ(outcome.body, c.body) << c.disabled;
    const auto requests = fresh.Requests();
    ASSERT_EQ(requests.size(), c.requests) << c.disabled;
    if (c.cookieOnSecondHop != nullptr) {
      EXPECT_EQ(requests[1].HeaderValue("Cookie"), c.cookieOnSecondHop);
    }
  }
}

// Port 1 fails the send. A response delayed 4 s past a 1 s receive timeout fails the receive. A
// body cut after 3 of 10 bytes, or one stalled before its filler, keeps what arrived and sets
// dataFailed.
TEST(WinHttp, SeparatesSendAndReceiveFailures) {
  HttpTestServer server;
  auto slow = MakeResponse(200, "OK", {}, "late");
  slow.delay = std::chrono::milliseconds(4'000);
  server.Route("/slow", slow);
  auto cut = MakeResponse(200, "OK");
  cut.head = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n";
  cut.body = "abc";
  cut.closeAfterSending = true;
  server.Route("/cut", cut);
  auto stalledBody = MakeResponse(200, "OK", {}, "abc", 7);
  stalledBody.stallBeforeFiller = std::chrono::milliseconds(4'000);
  server.Route("/stalled-body", stalledBody);

  const auto refused = Perform({.port = 1});
  EXPECT_FALSE(refused.sent);
  EXPECT_EQ(refused.error, ERROR_WINHTTP_CANNOT_CONNECT);

  const auto stalled = Perform({.port = server.Port(), .path = u"/slow", .receiveTimeout = 1'000});
  EXPECT_TRUE(stalled.sent);
  EXPECT_FALSE(stalled.received);
  EXPECT_EQ(stalled.error, ERROR_WINHTTP_CONNECTION_ERROR);
  // Without a response there are no headers to report.
  EXPECT_EQ(stalled.rawHeaders, u"");

  const auto broken = Perform({.port = server.Port(), .path = u"/cut"});
  EXPECT_TRUE(broken.received);
  EXPECT_EQ(broken.body, "abc");
  EXPECT_TRUE(broken.dataFailed);

  const auto halted =
      Perform({.port = server.Port(), .path = u"/stalled-body", .receiveTimeout = 1'000});
  EXPECT_TRUE(halted.received);
  EXPECT_EQ(halted.body, "abc");
  EXPECT_TRUE(halted.dataFailed);
}

TEST(WinHttp, StopsTakingABodyAtTheBound) {
  HttpTestServer server;
  // The body is one byte over http::kMaxBodyBytes. Reading stops with a data failure, and what was
  // kept never exceeds the bound.
  server.Route("/huge", MakeResponse(200, "OK", {}, {}, http::kMaxBodyBytes + 1));
  const auto outcome = Perform({.port = server.Port(), .path = u"/huge"});
  EXPECT_TRUE(outcome.received);
  EXPECT_TRUE(outcome.dataFailed);
  EXPECT_LE(outcome.body.size(), http::kMaxBodyBytes);
}

TEST(WinHttp, SendsBasicCredentialsToServerAndProxy) {
  HttpTestServer server;
  server.Route("/", MakeResponse(200, "OK", {}, "in"));
  const auto direct =
      Perform({.port = server.Port(), .serverUser = u"user", .serverPassword = u"pass"});
  EXPECT_EQ(direct.body, "in");
  EXPECT_EQ(server.LastRequest().HeaderValue("Authorization"), "Basic dXNlcjpwYXNz");

  // The proxy process demands the user pu with password pp.
  testing_support::TinyproxyProcess proxy({{"pu", "pp"}});
  const auto proxyName = Wide(proxy.HostAndPort());
  const auto denied = Perform(
      {.port = server.Port(), .accessType = WINHTTP_ACCESS_TYPE_NAMED_PROXY, .proxy = proxyName});
  // Without proxy credentials the proxy's 407 status shows in the raw headers.
  EXPECT_NE(denied.rawHeaders.find(u" 407 "), std::u16string::npos) << proxy.Log();
  const auto admitted = Perform({.port = server.Port(),
                                 .accessType = WINHTTP_ACCESS_TYPE_NAMED_PROXY,
                                 .proxy = proxyName,
                                 .proxyUser = u"pu",
                                 .proxyPassword = u"pp"});
  EXPECT_EQ(admitted.body, "in") << proxy.Log();
  // Proxy credentials stop at the proxy; the origin server never sees Proxy-Authorization.
  EXPECT_EQ(server.LastRequest().HeaderCount("Proxy-Authorization"), 0);
}

TEST(WinHttp, RefusesUntrustedCertificates) {
  HttpTestServer trusted(Transport::Https);
  trusted.Route("/", MakeResponse(200, "OK", {}, "secure"));
  // This server's certificate comes from an issuer the client does not know.
  HttpTestServer stranger(Transport::Https, &testing_support::TestCertificates::UnknownIssuer());
  EXPECT_EQ(Perform({.port = trusted.Port(), .flags = WINHTTP_FLAG_SECURE}).body, "secure");
  const auto refused = Perform({.port = stranger.Port(), .flags = WINHTTP_FLAG_SECURE});
  // The handshake fails before any request reaches the untrusted server, so the send reports a
  // connect error.
  EXPECT_FALSE(refused.sent);
  EXPECT_EQ(refused.error, ERROR_WINHTTP_CANNOT_CONNECT);
  EXPECT_TRUE(stranger.Requests().empty());
}

TEST(WinHttpDeathTest, KeepsHandlesUsableWhileTheProcessEnds) {
  // Hands the shared helper a factory for WinHTTP session handles and a close that reports success
  // as a bool.
  testing_support::ExpectHandleClosableWhileTheProcessEnds(
      [] { return WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0); },
      [](HINTERNET handle) { return WinHttpCloseHandle(handle) == TRUE; });
}

} // namespace
