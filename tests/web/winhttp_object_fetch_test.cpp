/*
 * Drives WinHttpObjectFetch end to end against a local test server and a proxy process. It checks
 * which header lines reach the server, what body, headers, status and cookies come back, how post
 * data and redirects are handled, and that failures give empty results. Each test loops over a
 * table of rows and reads the server's last recorded request after each call. Arguments are
 * positional, so rows pass defaults up to the argument being varied.
 */
#include "web/winhttp_object_fetch.h"

#include "support/http_test_server.h"
#include "support/tinyproxy_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::HttpTestServer;
using testing_support::MakeResponse;
using testing_support::Transport;

namespace {

using Lines = std::vector<std::string>;

// Copies byte by byte, so embedded zero bytes survive and failures print the body as text.
std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The agent the rows expect when completion is off and the block names no agent.
constexpr char kObjectAgent[] =
    "User-Agent: Mozilla/4.0 (compatible; Win32; WinHttp.WinHttpRequest.5)";
// The agent added by completion. It comes after Accept-Language, while a caller's own agent stays
// right after Host.
constexpr char kCompletedAgent[] = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// Lines are expected in the order the server received them: Host, then the object agent or the
// caller's lines, a cookie ahead of those lines, and completed defaults after them.
TEST(WinHttpObjectFetch, SetsTheHeaderLinesInTheirOrder) {
  HttpTestServer server;
  const std::string url = server.Url("/view?bvid=1");
  const std::string host = "Host: " + server.HostAndPort();
  const std::string referer = "Referer: " + url;
  const Text firefox = "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64; rv:46.0) Firefox/46.0";
  const struct {
    const char* name;
    HttpMethod method;
    HeaderBlock block;
    const char* cookie; // null: left out
    bool complete;
    Lines sent;
  } cases[] = {
      {"caller's agent first",
       0,
       firefox,
       nullptr,
       true,
       {host, firefox, "Accept: */*", referer, "Accept-Language: zh-cn"}},
      {"X-Accept counts as Accept",
       0,
       "X-Accept: 1",
       nullptr,
       true,
       {host, "X-Accept: 1", referer, "Accept-Language: zh-cn", kCompletedAgent}},
      {"nothing to set", 0, "", nullptr, false, {host, kObjectAgent}},
      {"keep-alive is not sent",
       0,
       "Connection: keep-alive\r\nA: 1",
       nullptr,
       false,
       {host, kObjectAgent, "A: 1"}},
      {"other connection values are",
       0,
       "Connection: close\r\nA: 1",
       nullptr,
       false,
       {host, kObjectAgent, "Connection: close", "A: 1"}},
      {"cookie before the lines",
       0,
       "A: 1",
       "a=1",
       false,
       {host, kObjectAgent, "Cookie: a=1", "A: 1"}},
      {"cookie name removed", 0, "", "Cookie: a=b", false, {host, kObjectAgent, "Cookie:  a=b"}},
      {"empty cookie still sent", 0, "", "", false, {host, kObjectAgent, "Cookie:"}},
      {"method 9 is a get", 9, "", nullptr, false, {host, kObjectAgent}},
      {"block ends at a zero byte",
       0,
       Text("A: 1\0B: 2", 9),
       nullptr,
       true,
       {host, "A: 1", "Accept: */*", referer, "Accept-Language: zh-cn", kCompletedAgent}},
      {"post gets the form type",
       1,
       "",
       nullptr,
       true,
       {host, "Accept: */*", referer, "Accept-Language: zh-cn", kCompletedAgent,
        "Content-Type: application/x-www-form-urlencoded", "Content-Length: 0"}},
      {"put does not",
       3,
       "",
       nullptr,
       true,
       {host, "Accept: */*", referer, "Accept-Language: zh-cn", kCompletedAgent,
        "Content-Length: 0"}},
  };
  for (const auto& c : cases) {
    CookieText cookie = c.cookie != nullptr ? c.cookie : "";
    // The cookie address is passed only when the row gives one. That is why an empty cookie still
    // sends "Cookie:" while a null one sends nothing. The seventeenth argument, true here, is the
    // one the next test varies as merge, and the last one is the completion flag.
    WinHttpObjectFetch(url, c.method, {}, c.cookie != nullptr ? &cookie : nullptr, nullptr, c.block,
                       nullptr, nullptr, false, {}, {}, 0, {}, {}, std::nullopt, nullptr, true,
                       c.complete);
    const auto request = server.LastRequest();
    // Method 9 goes out as GET; every other row expects the verb HttpMethodVerb names.
    EXPECT_EQ(request.method, c.method == 9 ? "GET" : std::string(HttpMethodVerb(c.method)));
    EXPECT_EQ(request.headerLines, c.sent) << c.name;
  }
}

TEST(WinHttpObjectFetch, HandsBackBodyHeadersStatusAndCookies) {
  HttpTestServer server;
  server.Route("/set", MakeResponse(201, "Made", {"Set-Cookie: c=3; Path=/"}, "made"));
  server.Route("/none", MakeResponse(200, "OK", {}, "plain"));
  // cookieAfter is the caller's cookie text after the call, and cookiesOut is what was handed
  // back. For example, with merge the received c=3 goes ahead of a=1, giving "c=3; a=1". Without
  // merge the caller's text stays "a=1" and only "c=3" comes back.
  const struct {
    const char* path;
    const char* cookie; // null: left out
    bool merge;
    const char* cookieAfter;
    const char* cookiesOut;
  } cases[] = {
      {"/set", "a=1", true, "c=3; a=1", "c=3; a=1"},
      {"/set", "a=1", false, "a=1", "c=3"},
      {"/set", nullptr, true, "", "c=3"},
      {"/set", "", true, "c=3", "c=3"},
      {"/none", "Cookie: a=b", false, " a=b", ""},
      {"/none", "cookie: a=b", true, "a=b", "a=b"},
  };
  for (const auto& c : cases) {
    CookieText cookie = c.cookie != nullptr ? c.cookie : "";
    // Preset so the /none rows show that the output is overwritten, there with an empty text.
    CookieText cookiesOut = "stale";
    Text headers;
    std::int32_t status = -1;
    const Bytes body = WinHttpObjectFetch(
        server.Url(c.path), 0, {}, c.cookie != nullptr ? &cookie : nullptr, &cookiesOut, {},
        &headers, &status, false, {}, {}, 0, {}, {}, std::nullopt, nullptr, c.merge);
    const bool set = std::string(c.path) == "/set";
    EXPECT_EQ(AsString(body), set ? "made" : "plain");
    EXPECT_EQ(status, set ? 201 : 200);
    // Headers come back without the status line and end with the blank line that closes the head.
    EXPECT_EQ(headers, set ? "Set-Cookie: c=3; Path=/\r\nContent-Length: 4\r\n\r\n"
                           : "Content-Length: 5\r\n\r\n");
    EXPECT_EQ(cookie, c.cookieAfter) << c.path << " " << (c.cookie ? c.cookie : "(none)");
    EXPECT_EQ(cookiesOut, c.cookiesOut) << c.path << " " << (c.cookie ? c.cookie : "(none)");
  }
}

// Post bytes are sent instead of the post text, with their zero byte intact, and text alone is
// sent when no bytes are given. A 302 is followed unless the ninth argument is true, in which case
// the redirect's own body and status come back.
TEST(WinHttpObjectFetch, SendsBytesOverTextAndHonoursNoRedirect) {
  HttpTestServer server;
  server.Route("/from", MakeResponse(302, "Found", {"Location: /to"}, "moved"));
  server.Route("/to", MakeResponse(200, "OK", {}, "arrived"));
  WinHttpObjectFetch(server.Url("/to"), 1, "text", nullptr, nullptr, {}, nullptr, nullptr, false,
                     {'b', 0, 'y'});
  EXPECT_EQ(server.LastRequest().body, std::string("b\0y", 3));
  WinHttpObjectFetch(server.Url("/to"), 1, "k=v");
  EXPECT_EQ(server.LastRequest().body, "k=v");
  EXPECT_EQ(AsString(WinHttpObjectFetch(server.Url("/from"))), "arrived");
  std::int32_t status = 0;
  EXPECT_EQ(AsString(WinHttpObjectFetch(server.Url("/from"), 0, {}, nullptr, nullptr, {}, nullptr,
                                        &status, true)),
            "moved");
  EXPECT_EQ(status, 302);
}

TEST(WinHttpObjectFetch, FailsQuietlyWithEmptyResults) {
  HttpTestServer server;
  auto slow = MakeResponse(200, "OK", {}, "late");
  slow.delay = std::chrono::milliseconds(2500);
  server.Route("/slow", slow);
  HttpTestServer stranger(Transport::Https, &testing_support::TestCertificates::UnknownIssuer());
  const ObjectRef emptyHolder;
  const struct {
    std::string url;
    std::int32_t timeout;
    const ObjectRef* object;
    const char* body;
  } cases[] = {
      {server.Url("/slow"), 1, nullptr, ""},   {server.Url("/slow"), -1, nullptr, "late"},
      {"http://127.0.0.1:1/", 0, nullptr, ""}, {stranger.Url("/"), 0, nullptr, ""},
      {"ftp://127.0.0.1/", 0, nullptr, ""},    {server.Url("/slow"), 0, &emptyHolder, ""},
  };
  for (const auto& c : cases) {
    // On failure both cookie texts come back as "a=1": the duplicate a and the entry valued
    // deleted are dropped even though no reply arrived.
    CookieText cookie = "a=1; a=2; gone=deleted";
    CookieText cookiesOut = "stale";
    Text headers = "stale";
    std::int32_t status = -1;
    const Bytes body = WinHttpObjectFetch(c.url, 0, {}, &cookie, &cookiesOut, {}, &headers, &status,
                                          false, {}, {}, c.timeout, {}, {}, std::nullopt, c.object);
    EXPECT_EQ(AsString(body), c.body) << c.url;
    if (std::string(c.body).empty()) {
      EXPECT_EQ(headers, "") << c.url;
      EXPECT_EQ(status, 0) << c.url;
      EXPECT_EQ(cookiesOut, "a=1") << c.url;
      EXPECT_EQ(cookie, "a=1") << c.url;
    }
  }
  // The certificate is refused during the handshake, so the server never records a request.
  EXPECT_TRUE(stranger.Requests().empty());
}

// The proxy accepts user pu with password pp. No target or target 1 gets 200, while target 0 or an
// empty user gets 407. Without a proxy, the same credentials produce neither authorization header.
TEST(WinHttpObjectFetch, AuthenticatesAtTheProxy) {
  testing_support::TinyproxyProcess proxy({{"pu", "pp"}});
  HttpTestServer server;
  server.Route("/", MakeResponse(200, "OK", {}, "through"));
  const struct {
    const char* user;
    std::optional<std::int32_t> target;
    std::int32_t status;
  } cases[] = {{"pu", std::nullopt, 200}, {"pu", 1, 200}, {"pu", 0, 407}, {"", std::nullopt, 407}};
  for (const auto& c : cases) {
    std::int32_t status = 0;
    WinHttpObjectFetch(server.Url("/"), 0, {}, nullptr, nullptr, {}, nullptr, &status, false, {},
                       proxy.HostAndPort(), 0, c.user, "pp", c.target);
    EXPECT_EQ(status, c.status) << c.user << " " << c.target.value_or(-1) << proxy.Log();
  }
  HttpTestServer direct;
  WinHttpObjectFetch(direct.Url("/"), 0, {}, nullptr, nullptr, {}, nullptr, nullptr, false, {}, {},
                     0, "pu", "pp");
  EXPECT_EQ(direct.LastRequest().HeaderCount("Proxy-Authorization"), 0);
  EXPECT_EQ(direct.LastRequest().HeaderCount("Authorization"), 0);
}

} // namespace
