/*
 * Drives WinInetFetch against a local test server, HTTPS servers and a proxy process. It covers
 * which header lines are sent when completing and normalising, which verb and body each method
 * number produces, and how response cookies are collected and merged into the caller's cookie
 * text. It also covers what raw headers and body come back on errors, cut connections and bad
 * URLs, plus redirects and certificate checks. Each test loops over a table and reads the server's
 * last recorded request.
 */
#include "web/wininet_fetch.h"

#include "support/http_test_server.h"
#include "support/tinyproxy_process.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using testing_support::HttpTestServer;
using testing_support::MakeResponse;
using testing_support::Transport;

namespace {

using Lines = std::vector<std::string>;

std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Sent right after Host whenever the block names no agent, even with completion off, as the cookie
// rows show.
constexpr char kDefaultAgent[] = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

TEST(WinInetFetch, CompletesAndSendsTheHeaders) {
  HttpTestServer server;
  const std::string url = server.Url("/p?q=1");
  const std::string host = "Host: " + server.HostAndPort();
  const std::string referer = "Referer: " + url;
  // Normalising recases x-accept and referer but leaves "USER-AGENT: X" as written. A caller's
  // Referer and Accept-Language push the default Accept after them. A cookie gets a "Cookie: "
  // prefix unless it already starts with exactly that, so a lower-case name is doubled, and an
  // empty cookie sends no line at all.
  const struct {
    const char* name;
    HeaderBlock block;
    bool complete;
    bool normalize;
    const char* cookie; // null: left out
    Lines sent;
  } cases[] = {
      {"defaults",
       "",
       true,
       true,
       nullptr,
       {host, kDefaultAgent, "Accept: */*", referer, "Accept-Language: zh-cn"}},
      {"agent from a block in capitals",
       "USER-AGENT: X",
       true,
       true,
       nullptr,
       {host, "USER-AGENT: X", "Accept: */*", referer, "Accept-Language: zh-cn"}},
      {"not normalised",
       "user-agent: X\r\nAccept: y",
       true,
       false,
       nullptr,
       {host, "user-agent: X", "Accept: y", referer, "Accept-Language: zh-cn"}},
      {"X-Accept counts as Accept",
       "x-accept: 1",
       true,
       true,
       nullptr,
       {host, kDefaultAgent, "X-Accept: 1", referer, "Accept-Language: zh-cn"}},
      {"own referer and language",
       "referer: r\r\naccept-language: en",
       true,
       true,
       nullptr,
       {host, kDefaultAgent, "Referer: r", "Accept-Language: en", "Accept: */*"}},
      {"cookie without completion", "", false, true, "a=1", {host, kDefaultAgent, "Cookie: a=1"}},
      {"cookie with its own name",
       "",
       false,
       true,
       "Cookie: a=1",
       {host, kDefaultAgent, "Cookie: a=1"}},
      {"cookie with a lower-case name",
       "",
       false,
       true,
       "cookie: a=1",
       {host, kDefaultAgent, "Cookie: cookie: a=1"}},
      {"given but empty cookie", "", false, true, "", {host, kDefaultAgent}},
      {"block ends at a zero byte",
       Text("A: 1\0B: 2", 9),
       true,
       false,
       "a=1",
       {host, kDefaultAgent, "A: 1", "Accept: */*", referer, "Accept-Language: zh-cn",
        "Cookie: a=1"}},
  };
  for (const auto& c : cases) {
    CookieText cookie = c.cookie != nullptr ? c.cookie : "";
    // Positional order after the post text: cookie address, cookie output, block, raw headers,
    // no-redirect, post bytes, proxy, merge, complete, normalize.
    WinInetFetch(url, 0, {}, c.cookie != nullptr ? &cookie : nullptr, nullptr, c.block, nullptr,
                 false, {}, {}, true, c.complete, c.normalize);
    const auto request = server.LastRequest();
    // The path and query reach the server as given.
    EXPECT_EQ(request.target, "/p?q=1") << c.name;
    EXPECT_EQ(request.headerLines, c.sent) << c.name;
  }
}

TEST(WinInetFetch, SendsDataForEveryMethodButGet) {
  HttpTestServer server;
  // Method 1 posts with a form content type and method 3 puts without one. Methods 0, 8 and -1 all
  // go out as GET and drop the post text. Post bytes replace the text, so "ignored" never reaches
  // the server.
  const struct {
    HttpMethod method;
    const char* postText;
    Bytes postBytes;
    const char* verb;
    const char* body;
    const char* contentType;
  } cases[] = {
      {1, "a=b", {}, "POST", "a=b", "application/x-www-form-urlencoded"},
      {1, "ignored", {'x', 0, 'y'}, "POST", "x\0y", "application/x-www-form-urlencoded"},
      {3, "a=b", {}, "PUT", "a=b", ""},
      {0, "a=b", {}, "GET", "", ""},
      {8, "a=b", {}, "GET", "", ""},
      {-1, "", {}, "GET", "", ""},
  };
  for (const auto& c : cases) {
    WinInetFetch(server.Url("/"), c.method, c.postText, nullptr, nullptr, {}, nullptr, false,
                 c.postBytes);
    const auto request = server.LastRequest();
    EXPECT_EQ(request.method, c.verb) << c.method;
    // When bytes are given, the expected body is cut at 3 so the embedded zero counts as data
    // rather than ending the string.
    EXPECT_EQ(request.body, std::string(c.body, c.postBytes.empty() ? std::strlen(c.body) : 3))
        << c.method;
    EXPECT_EQ(request.HeaderValue("Content-Type"), c.contentType) << c.method;
  }
}

TEST(WinInetFetch, CollectsAndMergesTheResponseCookies) {
  HttpTestServer server;
  server.Route("/set", MakeResponse(200, "OK",
                                    {"Set-Cookie: bili=2; Path=/", "set-cookie: lower=1",
                                     "Set-Cookie: old=deleted; Max-Age=0"},
                                    "{}"));
  server.Route("/none", MakeResponse(200, "OK", {}, "{}"));
  // With merge, received cookies come first in arrival order, followed by the caller's cookies
  // they don't replace. bili=1 gives way to bili=2, and old=1 is removed because old arrived as
  // deleted. Without merge, the output lists all three received cookies, the deleted one included.
  // Duplicates keep their first value, so "a=1; a=2; a=1" becomes "a=1".
  const struct {
    const char* path;
    const char* cookie; // null: left out
    bool merge;
    const char* cookieAfter;
    const char* cookiesOut;
  } cases[] = {
      {"/set", "SESSDATA=s; bili=1; old=1", true, "bili=2; lower=1; SESSDATA=s",
       "bili=2; lower=1; SESSDATA=s"},
      {"/set", "SESSDATA=s", false, "SESSDATA=s", "bili=2; lower=1; old=deleted"},
      {"/set", nullptr, true, "", "bili=2; lower=1; old=deleted"},
      {"/none", "a=1; a=2; a=1", true, "a=1", "a=1"},
      {"/none", "", true, "", ""},
  };
  for (const auto& c : cases) {
    CookieText cookie = c.cookie != nullptr ? c.cookie : "";
    // Preset so every row shows that the output is rewritten.
    CookieText cookiesOut = "stale=1";
    const Bytes body =
        WinInetFetch(server.Url(c.path), 0, {}, c.cookie != nullptr ? &cookie : nullptr,
                     &cookiesOut, {}, nullptr, false, {}, {}, c.merge);
    EXPECT_EQ(AsString(body), "{}");
    EXPECT_EQ(cookie, c.cookieAfter) << c.path << " " << (c.cookie ? c.cookie : "(none)");
    EXPECT_EQ(cookiesOut, c.cookiesOut) << c.path << " " << (c.cookie ? c.cookie : "(none)");
  }
}

TEST(WinInetFetch, GivesWhatArrivedOrNothing) {
  HttpTestServer server;
  server.Route("/error", MakeResponse(404, "Not Found", {}, "error page"));
  server.Route("/big",
               MakeResponse(200, "OK", {"Set-Cookie: a=1", "X-Big: " + Text(5000, 'b')}, "body"));
  auto cut = MakeResponse(200, "OK");
  cut.head = "HTTP/1.1 200 OK\r\nSet-Cookie: c=1\r\nContent-Length: 50\r\n\r\n";
  cut.body = "partial";
  cut.closeAfterSending = true;
  server.Route("/cut", cut);
  auto noColon = MakeResponse(200, "OK", {}, "x");
  noColon.head = "HTTP/1.1 200 OK\r\nno colon\r\nContent-Length: 1\r\n\r\n";
  server.Route("/nocolon", noColon);
  const Text blanks(5000, ' ');
  // A 404 still hands back its page and a raw head with the status line. A cut connection returns
  // the bytes that arrived and merges its c=1 ahead of the caller's cookies. A 5000-byte header, a
  // line without a colon, a refused port and a host-only URL with a query all leave 5000 blanks in
  // the raw headers.
  const struct {
    std::string url;
    const char* body;
    Text rawHeaders;
    const char* cookieAfter;
  } cases[] = {
      {server.Url("/error"), "error page", "HTTP/1.1 404 Not Found\r\nContent-Length: 10\r\n\r\n",
       "a=1; b=2"},
      {server.Url("/big"), "body", blanks, "a=1; b=2"},
      {server.Url("/cut"), "partial",
       "HTTP/1.1 200 OK\r\nSet-Cookie: c=1\r\nContent-Length: 50\r\n\r\n", "c=1; a=1; b=2"},
      {server.Url("/nocolon"), "", blanks, "a=1; b=2"},
      {"http://127.0.0.1:1/", "", blanks, "a=1; b=2"},
      {"http://h?x=1", "", blanks, "a=1; b=2"},
  };
  for (const auto& c : cases) {
    // Every row cleans this to "a=1; b=2": the repeated b and the deleted x are dropped.
    CookieText cookie = "a=1; b=2; b=2; x=deleted";
    Text raw = "untouched";
    EXPECT_EQ(AsString(WinInetFetch(c.url, 0, {}, &cookie, nullptr, {}, &raw)), c.body) << c.url;
    EXPECT_EQ(raw, c.rawHeaders) << c.url;
    EXPECT_EQ(cookie, c.cookieAfter) << c.url;
  }
  // A port past 65535 must not wrap around onto another one (here the server's own).
  for (const std::string& url :
       {std::string(), "http://127.0.0.1:" + std::to_string(server.Port() + 65536) + "/error"}) {
    // Unlike the rows above, these leave raw headers and cookie untouched, so the cleaning seen
    // there does not run.
    CookieText cookie = "a=1";
    Text raw = "untouched";
    EXPECT_TRUE(WinInetFetch(url, 0, {}, &cookie, nullptr, {}, &raw).empty()) << url;
    EXPECT_EQ(raw, "untouched") << url;
    EXPECT_EQ(cookie, "a=1") << url;
  }
}

// Redirects are followed by default. With the eighth argument true, the 302's own body comes back
// and the raw head starts with its status and Location lines.
TEST(WinInetFetch, FollowsRedirectsUnlessAsked) {
  HttpTestServer server;
  server.Route("/from", MakeResponse(302, "Found", {"Location: /to"}, "moved"));
  server.Route("/to", MakeResponse(200, "OK", {}, "arrived"));
  EXPECT_EQ(AsString(WinInetFetch(server.Url("/from"))), "arrived");
  Text raw;
  EXPECT_EQ(AsString(WinInetFetch(server.Url("/from"), 0, {}, nullptr, nullptr, {}, &raw, true)),
            "moved");
  EXPECT_TRUE(raw.starts_with("HTTP/1.1 302 Found\r\nLocation: /to\r\n"));
}

// The secure server's certificate is accepted, while the unknown issuer's is refused before any
// request lands. Through the proxy, a plain request arrives with one Via header and an HTTPS one
// is tunnelled with CONNECT.
TEST(WinInetFetch, VerifiesCertificatesAndUsesTheProxy) {
  HttpTestServer secure(Transport::Https);
  secure.Route("/", MakeResponse(200, "OK", {}, "secure"));
  HttpTestServer stranger(Transport::Https, &testing_support::TestCertificates::UnknownIssuer());
  HttpTestServer plain;
  plain.Route("/", MakeResponse(200, "OK", {}, "plain"));
  testing_support::TinyproxyProcess proxy;

  EXPECT_EQ(AsString(WinInetFetch(secure.Url("/"))), "secure");
  EXPECT_TRUE(WinInetFetch(stranger.Url("/")).empty());
  EXPECT_TRUE(stranger.Requests().empty());

  const auto viaProxy = [&](const std::string& url) {
    return AsString(
        WinInetFetch(url, 0, {}, nullptr, nullptr, {}, nullptr, false, {}, proxy.HostAndPort()));
  };
  EXPECT_EQ(viaProxy(plain.Url("/")), "plain") << proxy.Log();
  EXPECT_EQ(plain.LastRequest().HeaderCount("Via"), 1);
  EXPECT_EQ(viaProxy(secure.Url("/")), "secure") << proxy.Log();
  EXPECT_NE(proxy.Log().find("CONNECT"), std::string::npos);
}

} // namespace
