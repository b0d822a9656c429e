/*
 * Runs the WinInet-style functions against local plain and HTTPS test servers and a proxy process.
 * Perform opens session, connection and request from a Call, then sends. It reads the body in
 * 1,024-byte blocks, fetches at most 5,000 bytes of raw headers, closes the three handles and
 * returns an Exchange. Tests compare that with what the server recorded. Raw-header sizing, bad
 * handles and refused options use direct calls instead.
 */
#include "platform/kernel/last_error.h"
#include "platform/wininet/wininet.h"

#include "support/handle_at_exit.h"
#include "support/http_test_server.h"
#include "support/tinyproxy_process.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using testing_support::HttpTestServer;
using testing_support::MakeResponse;
using testing_support::Transport;

namespace {

struct Exchange {
  bool sent = false;
  DWORD sendError = 0;
  std::string body;
  // True when InternetReadFile itself failed, as opposed to ending on a successful read of zero
  // bytes.
  bool readFailed = false;
  // Empty when the header query fails, including when the head does not fit in 5,000 bytes.
  std::string rawHeaders;
};

struct Call {
  std::string host = "127.0.0.1";
  int port = 0;
  std::string path = "/";
  std::string verb = "GET";
  DWORD flags = 0;
  std::string headers;
  std::string data;
  const char* agent = "Agent/1";
  DWORD accessType = INTERNET_OPEN_TYPE_DIRECT;
  // Passed to InternetOpenA as given: either a bare host:port or a per-scheme list such as
  // http=host:port.
  const char* proxy = nullptr;
};

Exchange Perform(const Call& call) {
  Exchange exchange;
  HINTERNET session = InternetOpenA(call.agent, call.accessType, call.proxy, nullptr, 0);
  HINTERNET connection = InternetConnectA(session, call.host.c_str(), call.port, nullptr, nullptr,
                                          INTERNET_SERVICE_HTTP, 0, 0);
  // HTTP/1.1 is named explicitly, and the first request test checks that version on the wire.
  HINTERNET request = HttpOpenRequestA(connection, call.verb.c_str(), call.path.c_str(), "HTTP/1.1",
                                       nullptr, nullptr, call.flags, 0);
  EXPECT_NE(request, nullptr);
  // Headers go with their byte length, so they need no terminator. Empty data goes as a null
  // pointer.
  exchange.sent =
      HttpSendRequestA(request, call.headers.c_str(), call.headers.size(),
                       call.data.empty() ? nullptr : const_cast<char*>(call.data.data()),
                       call.data.size()) == TRUE;
  if (!exchange.sent) exchange.sendError = GetLastError();
  std::array<char, 1024> block;
  DWORD count = 0;
  // readFailed is reassigned on every pass, so its final value tells whether the loop ended on a
  // failed read or on a read of zero bytes. The loop runs even when the send failed.
  while ((exchange.readFailed = !InternetReadFile(request, block.data(), block.size(), &count)) ==
             false &&
         count > 0)
    exchange.body.append(block.data(), count);
  // A head longer than 5,000 bytes makes the query fail, and rawHeaders then stays empty.
  std::string raw(5000, ' ');
  DWORD length = 5000;
  if (HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, raw.data(), &length, nullptr))
    exchange.rawHeaders = raw.substr(0, length);
  EXPECT_TRUE(InternetCloseHandle(request));
  EXPECT_TRUE(InternetCloseHandle(connection));
  EXPECT_TRUE(InternetCloseHandle(session));
  return exchange;
}

TEST(WinInet, SendsExactlyTheGivenHeadersAndReturnsTheRawResponse) {
  HttpTestServer server;
  server.Route("/p", MakeResponse(200, "OK", {"Set-Cookie: a=1; Path=/", "set-cookie: b=2"}, "hi"));
  const auto exchange = Perform({.port = server.Port(),
                                 .path = "/p?q=1",
                                 .headers = "Referer: http://x/\r\nX-One: 1\r\nX-Empty:"});
  ASSERT_TRUE(exchange.sent);
  EXPECT_EQ(exchange.body, "hi");
  // The two cookie lines keep their own letter case in the raw headers.
  EXPECT_EQ(exchange.rawHeaders, "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\n"
                                 "set-cookie: b=2\r\nContent-Length: 2\r\n\r\n");
  const auto request = server.LastRequest();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/p?q=1");
  EXPECT_EQ(request.version, "HTTP/1.1");
  EXPECT_EQ(request.headerLines,
            (std::vector<std::string>{"Host: " + server.HostAndPort(), "User-Agent: Agent/1",
                                      "Referer: http://x/", "X-One: 1", "X-Empty:"}));
}

TEST(WinInet, NeverPutsABareCarriageReturnOnTheWire) {
  // A cookie collected from a response may hold a bare CR; it must not smuggle a line into the
  // request.
  HttpTestServer server;
  server.Route("/", MakeResponse(200, "OK", {}, ""));
  // The bare CR sits inside the Cookie value, right before what looks like a header name.
  ASSERT_TRUE(Perform({.port = server.Port(), .headers = "Cookie: a=1\rX-Injected: 1\r\n"}).sent);
  // Whatever became of the bare CR, no line the server received may hold a CR.
  for (const auto& line : server.LastRequest().headerLines)
    EXPECT_EQ(line.find('\r'), std::string::npos) << line;
}

TEST(WinInet, SendsTheBodyWithNoTypeOfItsOwn) {
  HttpTestServer server;
  const struct {
    const char* verb;
    const char* data;
    const char* headers;
    const char* contentType;
  } cases[] = {
      {"POST", "a=b", "", ""},
      {"POST", "", "", ""},
      {"PUT", "x", "Content-Type: text/plain", "text/plain"},
      {"DELETE", "", "", ""},
  };
  for (const auto& c : cases) {
    const auto exchange =
        Perform({.port = server.Port(), .verb = c.verb, .headers = c.headers, .data = c.data});
    EXPECT_TRUE(exchange.sent) << c.verb;
    const auto request = server.LastRequest();
    EXPECT_EQ(request.method, c.verb);
    EXPECT_EQ(request.body, c.data) << c.verb;
    EXPECT_EQ(request.HeaderValue("Content-Length"), std::to_string(std::string(c.data).size()));
    EXPECT_EQ(request.HeaderValue("Content-Type"), c.contentType) << c.verb;
    EXPECT_EQ(request.HeaderCount("Expect"), 0);
  }
}

TEST(WinInet, FollowsRedirectsUnlessSwitchedOff) {
  HttpTestServer server;
  server.Route("/from", MakeResponse(302, "Found", {"Location: /to", "Set-Cookie: r=1"}));
  server.Route("/to", MakeResponse(200, "OK", {}, "arrived"));
  const auto followed = Perform({.port = server.Port(), .path = "/from"});
  EXPECT_EQ(followed.body, "arrived");
  // The raw headers reported after a followed redirect are those of the final 200.
  EXPECT_TRUE(followed.rawHeaders.starts_with("HTTP/1.1 200 OK\r\n"));
  // The redirected request carries the cookie set by the 302.
  EXPECT_EQ(server.LastRequest().HeaderValue("Cookie"), "r=1");

  // With auto-redirect off, the 302 itself is the answer, with its empty body.
  const auto kept = Perform({.port = server.Port(),
                             .path = "/from",
                             .flags = INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES});
  EXPECT_EQ(kept.body, "");
  EXPECT_EQ(kept.rawHeaders, "HTTP/1.1 302 Found\r\nLocation: /to\r\nSet-Cookie: r=1\r\n"
                             "Content-Length: 0\r\n\r\n");
  // Three requests in all: /from and /to for the followed call, then /from alone.
  EXPECT_EQ(server.Requests().size(), 3u);
}

TEST(WinInet, ShowsACutOffResponseAsWhatArrived) {
  HttpTestServer server;
  auto cut = MakeResponse(200, "OK", {"Content-Length: 100"}, "part");
  // The generated head is replaced so the declared 100 bytes outrun the 4 that are sent before the
  // close.
  cut.head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n";
  cut.closeAfterSending = true;
  server.Route("/cut", cut);
  auto headless = MakeResponse(200, "OK");
  // The head stops inside a header line, with no blank line ending it.
  headless.head = "HTTP/1.1 200 OK\r\nX-Half: ";
  headless.closeAfterSending = true;
  server.Route("/headless", headless);
  auto nothing = MakeResponse(200, "OK");
  // With an empty head the connection closes before any response byte.
  nothing.head.clear();
  nothing.closeAfterSending = true;
  server.Route("/nothing", nothing);

  const auto body = Perform({.port = server.Port(), .path = "/cut"});
  EXPECT_TRUE(body.sent);
  EXPECT_EQ(body.body, "part");
  // What arrived is returned, and the short body shows as a failed read while the raw headers stay
  // readable.
  EXPECT_TRUE(body.readFailed);
  EXPECT_EQ(body.rawHeaders, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
  for (const char* path : {"/headless", "/nothing"}) {
    const auto failed = Perform({.port = server.Port(), .path = path});
    EXPECT_FALSE(failed.sent) << path;
    // Without a complete head the send itself fails as aborted, leaving no body and no headers.
    EXPECT_EQ(failed.sendError, ERROR_INTERNET_CONNECTION_ABORTED) << path;
    EXPECT_EQ(failed.body, "") << path;
    EXPECT_EQ(failed.rawHeaders, "") << path;
  }
}

TEST(WinInet, ReportsTheSizeOfRawHeadersThatDoNotFit) {
  HttpTestServer server;
  server.Route("/big", MakeResponse(200, "OK", {"X-Big: " + std::string(5000, 'b')}));
  HINTERNET session = InternetOpenA("A", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET connection = InternetConnectA(session, "127.0.0.1", server.Port(), nullptr, nullptr,
                                          INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = HttpOpenRequestA(connection, "GET", "/big", nullptr, nullptr, nullptr, 0, 0);
  ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
  std::string buffer(5000, ' ');
  DWORD length = 5000;
  // A 5,000-byte buffer cannot hold a head with a 5,000-byte header. The call fails, leaves the
  // buffer untouched and sets length to the size needed.
  EXPECT_FALSE(
      HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(buffer, std::string(5000, ' '));
  const DWORD needed = length;
  buffer.assign(needed, ' ');
  EXPECT_TRUE(
      HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length, nullptr));
  // On success length excludes the terminating null, so it is one less than the needed size, and
  // the null sits at buffer[length].
  EXPECT_EQ(length, needed - 1);
  EXPECT_EQ(buffer[length], '\0');
  InternetCloseHandle(request);
  InternetCloseHandle(connection);
  InternetCloseHandle(session);
}

TEST(WinInet, RefusesBadHandlesAndTheSecurityFlags) {
  HINTERNET session = InternetOpenA("A", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  DWORD ignoreAll = 0x1F380;
  // The security-flags option cannot be set on a session.
  EXPECT_FALSE(InternetSetOptionA(session, INTERNET_OPTION_SECURITY_FLAGS, &ignoreAll, 4));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_OPTION_NOT_SETTABLE);
  EXPECT_TRUE(InternetCloseHandle(session));
  // Once closed, the handle is refused by a second close and by InternetConnectA.
  EXPECT_FALSE(InternetCloseHandle(session));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(InternetConnectA(session, "h", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  DWORD count = 0;
  char byte;
  // A value that was never returned as a handle makes the read fail.
  EXPECT_FALSE(InternetReadFile(reinterpret_cast<HINTERNET>(0x7777), &byte, 1, &count));
}

TEST(WinInet, FailsTheSendForHostsThatCannotBeReached) {
  const struct {
    const char* host;
    int port;
  } cases[] = {{"h?x=1", 80}, {"bad host", 80}, {"127.0.0.1", 1}};
  for (const auto& c : cases) {
    const auto exchange = Perform({.host = c.host, .port = c.port});
    EXPECT_FALSE(exchange.sent) << c.host;
    EXPECT_EQ(exchange.sendError, ERROR_INTERNET_CANNOT_CONNECT) << c.host;
  }
}

TEST(WinInet, VerifiesCertificatesAndHostNames) {
  HttpTestServer trusted(Transport::Https);
  trusted.Route("/", MakeResponse(200, "OK", {}, "secure"));
  HttpTestServer stranger(Transport::Https, &testing_support::TestCertificates::UnknownIssuer());
  HttpTestServer elsewhere(Transport::Https, &testing_support::TestCertificates::WrongHost());
  EXPECT_EQ(Perform({.port = trusted.Port(), .flags = INTERNET_FLAG_SECURE}).body, "secure");
  // An unknown issuer and a certificate for another host both fail the send, and neither server
  // records a request.
  for (const HttpTestServer* server : {&stranger, &elsewhere}) {
    const auto refused = Perform({.port = server->Port(), .flags = INTERNET_FLAG_SECURE});
    EXPECT_FALSE(refused.sent);
    EXPECT_EQ(refused.sendError, ERROR_INTERNET_CANNOT_CONNECT);
    EXPECT_TRUE(server->Requests().empty());
  }
}

TEST(WinInet, GoesThroughANamedProxyForItsSchemeOnly) {
  testing_support::TinyproxyProcess proxy;
  HttpTestServer plain;
  plain.Route("/", MakeResponse(200, "OK", {}, "plain"));
  HttpTestServer secure(Transport::Https);
  secure.Route("/", MakeResponse(200, "OK", {}, "secure"));
  // httpOnly names the proxy for http only, while all names it for every scheme.
  const std::string httpOnly = "http=" + proxy.HostAndPort();
  const std::string all = proxy.HostAndPort();

  const auto viaProxy = Perform(
      {.port = plain.Port(), .accessType = INTERNET_OPEN_TYPE_PROXY, .proxy = httpOnly.c_str()});
  EXPECT_EQ(viaProxy.body, "plain") << proxy.Log();
  // A single Via header shows the plain request went through the proxy.
  EXPECT_EQ(plain.LastRequest().HeaderCount("Via"), 1);

  const auto direct = Perform({.port = secure.Port(),
                               .flags = INTERNET_FLAG_SECURE,
                               .accessType = INTERNET_OPEN_TYPE_PROXY,
                               .proxy = httpOnly.c_str()});
  // The HTTPS request under the http-only list goes direct.
  EXPECT_EQ(direct.body, "secure");
  const auto tunnelled = Perform({.port = secure.Port(),
                                  .flags = INTERNET_FLAG_SECURE,
                                  .accessType = INTERNET_OPEN_TYPE_PROXY,
                                  .proxy = all.c_str()});
  EXPECT_EQ(tunnelled.body, "secure") << proxy.Log();
  // With the proxy named for every scheme, HTTPS is tunnelled, so the proxy log holds a CONNECT.
  EXPECT_NE(proxy.Log().find("CONNECT"), std::string::npos);
}

TEST(WinInetDeathTest, KeepsHandlesUsableWhileTheProcessEnds) {
  // The same helper as for WinHTTP, with InternetOpenA handles and a close that reports success as
  // a bool.
  testing_support::ExpectHandleClosableWhileTheProcessEnds(
      [] { return InternetOpenA("A", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0); },
      [](HINTERNET handle) { return InternetCloseHandle(handle) == TRUE; });
}

} // namespace
