#include "web/url_parts.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlHostPortPath, TakeTheUrlApartAsTheWinInetClientDoes) {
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
  };
  for (const auto& c : cases)
    EXPECT_EQ(UrlHost(c.url, c.mainDomain, false, c.labelCount), c.host)
        << c.url << " " << c.mainDomain << " " << c.labelCount.value_or(-1);
}

} // namespace
