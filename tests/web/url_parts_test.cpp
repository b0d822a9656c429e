/*
 * Tests how UrlHost, UrlPort and UrlPath take a URL apart. The scheme is optional and matched in
 * any letter case, the host is lower-cased, the port defaults from the scheme, and the path is at
 * least "/". UrlHost can also keep the port or cut the host down to its last labels.
 */
#include "web/url_parts.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(UrlHostPortPath, TakeTheUrlApartAsTheWinInetClientDoes) {
  // A query with no slash before it stays in the host, as "h?x=1" shows. A URL without a scheme,
  // or an empty one, is read as http on port 80.
  const struct {
    const char* url;
    const char* host;
    const char* hostWithPort;
    std::int32_t port;
    const char* path;
  } cases[] = {
      {"HTTPS://W.Host.COM:8443/a/b?c=1", "w.host.com", "w.host.com:8443", 8443, "/a/b?c=1"},
      {"https://h/", "h", "h", 443, "/"},
      {"HTTPS://h", "h", "h", 443, "/"},
      {"http://h/", "h", "h", 80, "/"},
      {"h:81/x", "h", "h:81", 81, "/x"},
      {"h.net/x", "h.net", "h.net", 80, "/x"},
      {"http://h.net", "h.net", "h.net", 80, "/"},
      {"http://h?x=1", "h?x=1", "h?x=1", 80, "/"},
      {"http://h/p#frag", "h", "h", 80, "/p#frag"},
      {"http://h/a/http://x/", "h", "h", 80, "/a/http://x/"},
      {"", "", "", 80, "/"},
      {"http://127.0.0.1:8080", "127.0.0.1", "127.0.0.1:8080", 8080, "/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UrlHost(c.url), c.host) << c.url;
    EXPECT_EQ(UrlHost(c.url, false, true), c.hostWithPort) << c.url;
    EXPECT_EQ(UrlPort(c.url), c.port) << c.url;
    EXPECT_EQ(UrlPath(c.url), c.path) << c.url;
  }
}

TEST(UrlHost, MainDomainAndDomainMode) {
  // In main-domain mode a count n keeps the last n+1 labels; otherwise it keeps n+2. For example,
  // with a.b.c.d, n=1 gives "c.d" or "b.c.d". nullopt keeps two labels, negative counts act as 0,
  // and a count too large keeps the whole host. A trailing dot stays with the last label.
  const struct {
    const char* url;
    bool mainDomain;
    std::optional<std::int32_t> labelCount;
    const char* host;
  } cases[] = {
      {"http://w.x.y/p", true, std::nullopt, "x.y"},
      {"http://y/p", true, std::nullopt, "y"},
      {"a.b.c.d", true, 1, "c.d"},
      {"a.b.c.d", false, 1, "b.c.d"},
      {"a.b.c.d", true, 0, "d"},
      {"a.b.c.d", false, 0, "c.d"},
      {"https://a.b.c.d:81/p", false, 0, "c.d"},
      {"http://a.b/p", false, 5, "a.b"},
      {"http://a.b/p", true, 5, "a.b"},
      {"a.b.c.d", true, INT_MAX, "a.b.c.d"},
      {"a.b.c.d", false, INT_MAX, "a.b.c.d"},
      {"a.b.c.d", true, -3, "d"},
      {"a.b.c.d.", true, 0, "d."},
      {"a.b.c.d.", false, 0, "c.d."},
      // The second byte of the first character is a dot, which does not count.
      {"\x81.x.y", true, 0, "y"},
      {"\x81.x.y", false, 0, "\x81.x.y"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UrlHost(c.url, c.mainDomain, false, c.labelCount), c.host)
        << c.url << " " << c.mainDomain << " " << c.labelCount.value_or(-1);
}

// A host of many labels with a count near any of its ends, or a huge count, takes one pass.
TEST(UrlHost, DomainModeOverAHostOfManyLabels) {
  // "a" followed by ".1" through ".19999", which makes 20000 labels.
  Text host = "a";
  for (int i = 1; i < 20000; ++i) host += "." + std::to_string(i);
  // Count 1 keeps two labels in main mode and three otherwise. Main-mode count 19998 keeps 19999
  // labels, dropping "a.", while 19999 keeps them all.
  const struct {
    std::int32_t labelCount;
    bool mainDomain;
    Text expected;
  } cases[] = {
      {1, true, "19998.19999"}, {1, false, "19997.19998.19999"},
      {19999, true, host},      {19998, true, host.substr(2)},
      {19998, false, host},     {19997, false, host.substr(2)},
      {INT_MAX, true, host},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UrlHost(host, c.mainDomain, false, c.labelCount), c.expected)
        << c.labelCount << " " << c.mainDomain;
}

} // namespace
