/*
 * Checks SplitUrl and BuildRequestUrl. SplitUrl returns either UrlParts, whose host, path and
 * extra are offset and length spans into the given string, or a UrlError. The tables pin default
 * ports, schemes in any case, user info left out of the host, and IPv6 hosts without their
 * brackets.
 */
#include "platform/http/request_url.h"
#include "platform/http/url_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

// The span only means something against the same string that was split, so callers pass that
// string back in.
std::string Piece(std::string_view url, http::UrlSpan span) {
  return std::string(url.substr(span.offset, span.length));
}

struct SplitCase {
  const char* url;
  bool secure;
  const char* host;
  int port;
  const char* path;
  const char* extra;
};

TEST(SplitUrl, HandsOutTheParts) {
  const SplitCase cases[] = {
      {"http://h/p", false, "h", 80, "/p", ""},
      {"HTTPS://W.Host.COM:8443/a/b?c=1#f", true, "W.Host.COM", 8443, "/a/b", "?c=1#f"},
      {"https://h", true, "h", 443, "", ""},
      {"http://h?x=1", false, "h", 80, "", "?x=1"},
      {"http://u:pw@h:81/p", false, "h", 81, "/p", ""},
      {"http://[::1]:8080/x", false, "::1", 8080, "/x", ""},
  };
  for (const auto& c : cases) {
    const std::string_view url = c.url;
    const auto split = http::SplitUrl(url);
    // get_if yields null when SplitUrl returned an error, and the ASSERT below then ends the whole
    // test before any part is read.
    const auto* parts = std::get_if<http::UrlParts>(&split);
    ASSERT_NE(parts, nullptr) << c.url;
    EXPECT_EQ(parts->secure, c.secure) << c.url;
    EXPECT_EQ(Piece(url, parts->host), c.host) << c.url;
    EXPECT_EQ(parts->port, c.port) << c.url;
    EXPECT_EQ(Piece(url, parts->path), c.path) << c.url;
    EXPECT_EQ(Piece(url, parts->extra), c.extra) << c.url;
  }
}

TEST(SplitUrl, WorksOnUtf16WithUnitPositions) {
  const std::u16string_view url = u"http://h/\u4E2D?q";
  const auto split = http::SplitUrl(url);
  const auto& parts = std::get<http::UrlParts>(split);
  EXPECT_EQ(parts.path.offset, 8u);
  EXPECT_EQ(parts.path.length, 2u);
  EXPECT_EQ(parts.extra.length, 2u);
}

// UnknownScheme is kept for a scheme other than http or https. A broken http URL is Malformed: an
// empty host, an empty, zero, too large or non-numeric port, a space or non-ASCII byte in the
// host, or an unclosed bracket.
TEST(SplitUrl, RefusesWhatIsNoHttpUrl) {
  const struct {
    const char* url;
    http::UrlError error;
  } cases[] = {
      {"", http::UrlError::Malformed},
      {"h/p", http::UrlError::Malformed},
      {"ftp://h/p", http::UrlError::UnknownScheme},
      {"file:///etc/passwd", http::UrlError::UnknownScheme},
      {"http:///p", http::UrlError::Malformed},
      {"http://h:/p", http::UrlError::Malformed},
      {"http://h:0/p", http::UrlError::Malformed},
      {"http://h:65536/p", http::UrlError::Malformed},
      {"http://h:8x/p", http::UrlError::Malformed},
      {"http://h o/p", http::UrlError::Malformed},
      {"http://h\xB0\xA1/p", http::UrlError::Malformed},
      {"http://[::1/p", http::UrlError::Malformed},
  };
  for (const auto& c : cases) {
    const auto split = http::SplitUrl(std::string_view(c.url));
    ASSERT_TRUE(std::holds_alternative<http::UrlError>(split)) << c.url;
    EXPECT_EQ(std::get<http::UrlError>(split), c.error) << c.url;
  }
}

TEST(BuildRequestUrl, EscapesThePathAndChecksTheHost) {
  // Space and high bytes in the path become %XX, an existing %20 is kept as it is, and the port is
  // always written out.
  EXPECT_EQ(http::BuildRequestUrl(false, "h", 80, "/a b\xD6\xD0?q=%20"),
            "http://h:80/a%20b%D6%D0?q=%20");
  // A path without a leading slash gets one, and an IPv6 host gets brackets.
  EXPECT_EQ(http::BuildRequestUrl(true, "::1", 443, "x"), "https://[::1]:443/x");
  EXPECT_EQ(http::BuildRequestUrl(false, "h?x=1", 80, "/"), std::nullopt);
  EXPECT_EQ(http::BuildRequestUrl(false, "", 80, "/"), std::nullopt);
}

} // namespace
