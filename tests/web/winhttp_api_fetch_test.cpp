/*
 * Runs WinHttpApiFetch against a local HTTP test server, and once through a proxy process. The
 * tests check the request it builds, the numbered status it reports for each kind of failure, and
 * what it hands back: the returned text, the body bytes, raw headers, Location, cookies and the
 * status line. Arguments are positional, and the tests leave the unused ones empty, zero or null.
 */
#include "web/winhttp_api_fetch.h"

#include "platform/kernel/gbk_literal.h"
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

TEST(WinHttpApiFetch, SendsTheLoginPollAsBuilt) {
  HttpTestServer server;
  // The poll answers with two Set-Cookie lines, whose pairs must reach the session cookie text.
  server.Route("/qrcode/getLoginInfo",
               MakeResponse(200, "OK", {"Set-Cookie: SESSDATA=s1; Path=/", "Set-Cookie: b=2"},
                            R"({"code":0})"));
  const Text agent = "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64; rv:46.0) Firefox/46.0";
  CookieText cookie;
  CookieText sessionCookie = "old=1";
  Text status;
  // Method 1 is POST, and the agent argument is a whole header line that is sent as given.
  const Text body =
      WinHttpApiFetch(server.Url("/qrcode/getLoginInfo"), 1, "oauthKey=k", &cookie, &sessionCookie,
                      agent, nullptr, false, {}, {}, {}, {}, {}, 0, nullptr, &status);
  EXPECT_EQ(body, R"({"code":0})");
  EXPECT_EQ(status, "200 OK");
  // The received pairs are appended straight onto the existing text with no separator, as
  // CookieCollection::Append does.
  EXPECT_EQ(sessionCookie, "old=1SESSDATA=s1; b=2");
  const auto request = server.LastRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.body, "oauthKey=k");
  // Header lines are compared in order, so the fixed Accept, encoding, language, content-type and
  // cache lines belong to the request exactly as listed. Content-Length 10 is the byte count of
  // "oauthKey=k".
  EXPECT_EQ(request.headerLines,
            (Lines{"Host: " + server.HostAndPort(), agent,
                   "Accept: text/html, application/xhtml+xml, */*", "Accept-Encoding: gbk, GB2312",
                   "Accept-Language: zh-cn", "Content-Type: application/x-www-form-urlencoded",
                   "Cache-Control: no-cache", "Content-Length: 10"}));
}

TEST(WinHttpApiFetch, ReportsEachFailureByItsNumber) {
  HttpTestServer server;
  // The server closes the connection without sending anything, so no status line arrives.
  auto silent = MakeResponse(200, "OK");
  silent.head.clear();
  silent.closeAfterSending = true;
  server.Route("/silent", silent);
  auto slow = MakeResponse(200, "OK", {}, "late");
  // The answer comes only after 3000 ms, later than the timeout of 1 that the slow case passes.
  slow.delay = std::chrono::milliseconds(3000);
  server.Route("/slow", slow);
  // An HTTPS server whose certificate has an unknown issuer.
  HttpTestServer stranger(Transport::Https, &testing_support::TestCertificates::UnknownIssuer());
  const struct {
    std::string url;
    bool complete;
    std::int32_t timeout;
    const char* cookie;
    Text status;
  } cases[] = {
      {"", true, 0, "a=1", "701 解析URL地址失败!"_gbk},
      {"ftp://127.0.0.1/", true, 0, "a=1", "701 解析URL地址失败!"_gbk},
      {"http://127.0.0.1:99999/", true, 0, "a=1", "701 解析URL地址失败!"_gbk},
      {server.Url("/"), false, 0, "", "710 设置协议头失败!"_gbk},
      {"http://127.0.0.1:1/", true, 0, "a=1", "711 发送请求失败!"_gbk},
      {stranger.Url("/"), true, 0, "a=1", "711 发送请求失败!"_gbk},
      {server.Url("/silent"), true, 0, "a=1", "712 服务器未响应!"_gbk},
      {server.Url("/slow"), true, 1, "a=1", "712 服务器未响应!"_gbk},
  };
  for (const auto& c : cases) {
    CookieText cookie = c.cookie;
    // Every output starts as a marker, so the checks below can prove that a failed fetch changes
    // only the status.
    CookieText cookiesOut = "kept";
    Text raw = "kept";
    Text status = "earlier";
    Bytes body = {'k'};
    EXPECT_EQ(WinHttpApiFetch(c.url, 0, {}, &cookie, &cookiesOut, {}, &raw, false, {}, {}, {}, {},
                              {}, c.timeout, nullptr, &status, &body, true, c.complete),
              "")
        << c.url;
    EXPECT_EQ(status, c.status) << c.url;
    EXPECT_EQ(raw, "kept");
    EXPECT_EQ(cookiesOut, "kept");
    EXPECT_EQ(cookie, c.cookie);
    EXPECT_EQ(body, Bytes{'k'});
  }
  // No request reached the server whose certificate was refused.
  EXPECT_TRUE(stranger.Requests().empty());
}

TEST(WinHttpApiFetch, HandsBackHeadersLocationCookiesAndBody) {
  HttpTestServer server;
  // Two Location headers in different letter cases, and a body with a zero byte in the middle.
  server.Route("/moved",
               MakeResponse(302, "Found",
                            {"Location: /first", "Set-Cookie: n=1; Path=/", "location: /second"},
                            std::string("a\0b", 3)));
  auto cut = MakeResponse(200, "OK");
  // The head promises 20 bytes, but only 7 arrive before the connection closes.
  cut.head = "HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n";
  cut.body = "partial";
  cut.closeAfterSending = true;
  server.Route("/cut", cut);

  CookieText cookie = "n=0; s=1";
  CookieText cookiesOut;
  Text raw, location, status;
  Bytes body;
  // The returned text stops at the body's zero byte, while the byte output keeps all three bytes.
  // The last Location header wins, and the raw head includes the Content-Length the server added.
  // The sent cookie "n=0; s=1" is merged with the answer's n=1 into both cookie texts.
  EXPECT_EQ(WinHttpApiFetch(server.Url("/moved"), 0, {}, &cookie, &cookiesOut, {}, &raw, true, {},
                            {}, {}, {}, {}, 0, &location, &status, &body),
            "a");
  EXPECT_EQ(body, (Bytes{'a', 0, 'b'}));
  EXPECT_EQ(status, "302 Found");
  EXPECT_EQ(location, "/second");
  EXPECT_EQ(raw, "HTTP/1.1 302 Found\r\nLocation: /first\r\nSet-Cookie: n=1; Path=/\r\n"
                 "location: /second\r\nContent-Length: 3\r\n\r\n");
  EXPECT_EQ(cookiesOut, "n=1; s=1");
  EXPECT_EQ(cookie, "n=1; s=1");
  EXPECT_EQ(server.LastRequest().HeaderValue("Cookie"), "n=0; s=1");

  status = "earlier";
  // A body cut short is still returned, with status 200 rather than a failure number.
  EXPECT_EQ(WinHttpApiFetch(server.Url("/cut"), 0, {}, nullptr, nullptr, {}, nullptr, false, {}, {},
                            {}, {}, {}, 0, nullptr, &status),
            "partial");
  EXPECT_EQ(status, "200 OK");
}

TEST(WinHttpApiFetch, RedecodesPagesThatNameAnotherCharset) {
  HttpTestServer server;
  const std::string chinese = "\xE4\xB8\xAD"; // U+4E2D in UTF-8
  const std::string head = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; ";
  // A charset given in a meta tag near the start of the page, quoted or not and in any letter
  // case, makes a UTF-8 page arrive as GBK. A GBK charset or no meta leaves the bytes as they are.
  // A meta broken across lines or placed after 1024 bytes is not read, and an unknown charset
  // yields empty text.
  const struct {
    const char* name;
    std::string page;
    Text text;
  } cases[] = {
      {"utf-8 page", head + "charset=utf-8\">" + chinese,
       Text(head + "charset=utf-8\">") + "\xD6\xD0"},
      {"quoted utf-8", "<meta charset=\"UTF-8\">" + chinese,
       Text("<meta charset=\"UTF-8\">\xD6\xD0")},
      {"gbk page", "<meta charset=gbk>\xD6\xD0", "<meta charset=gbk>\xD6\xD0"},
      {"GBK in capitals", "<META CHARSET=GBK>\xD6\xD0", "<META CHARSET=GBK>\xD6\xD0"},
      {"no meta", chinese, chinese},
      {"meta past 1024 bytes", std::string(1024, ' ') + "<meta charset=utf-8>" + chinese,
       std::string(1024, ' ') + "<meta charset=utf-8>" + chinese},
      {"charset on a later line", "<meta\ncharset=utf-8>" + chinese,
       "<meta\ncharset=utf-8>" + chinese},
      {"unknown charset", "<meta charset=no-such-set>x", ""},
  };
  for (const auto& c : cases) {
    // Each case routes /page to its own page before fetching it.
    server.Route("/page", MakeResponse(200, "OK", {}, c.page));
    // Only the URL is given, and every other argument takes its default.
    EXPECT_EQ(WinHttpApiFetch(server.Url("/page")), c.text) << c.name;
  }
}

TEST(WinHttpApiFetch, GoesThroughTheProxyWithCredentials) {
  // The proxy demands the user pu with the password pp.
  testing_support::TinyproxyProcess proxy({{"pu", "pp"}});
  HttpTestServer server;
  server.Route("/", MakeResponse(200, "OK", {}, "through"));
  Text status;
  EXPECT_EQ(WinHttpApiFetch(server.Url("/"), 0, {}, nullptr, nullptr, {}, nullptr, false, {}, {},
                            proxy.HostAndPort(), "pu", "pp", 0, nullptr, &status),
            "through")
      << proxy.Log();
  EXPECT_EQ(status, "200 OK");
  // The proxy credentials must not be passed on to the server.
  EXPECT_EQ(server.LastRequest().HeaderCount("Proxy-Authorization"), 0);
  WinHttpApiFetch(server.Url("/"), 0, {}, nullptr, nullptr, {}, nullptr, false, {}, {},
                  proxy.HostAndPort(), "pu", {}, 0, nullptr, &status);
  // With the proxy password left empty, the proxy refuses, and the status carries its 407.
  EXPECT_EQ(status.substr(0, 3), "407");
  // The ninth and tenth arguments are server credentials, and the server receives them as Basic
  // authorization built from su and sp.
  WinHttpApiFetch(server.Url("/"), 0, {}, nullptr, nullptr, {}, nullptr, false, "su", "sp");
  EXPECT_EQ(server.LastRequest().HeaderValue("Authorization"), "Basic c3U6c3A=");
}

} // namespace
