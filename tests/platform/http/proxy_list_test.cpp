/*
 * Checks that ProxyForScheme picks the entry for a scheme from a proxy list. A bare entry serves
 * every scheme, a named one serves only its own scheme whatever its case, and when nothing fits
 * the result is the empty string.
 */
#include "platform/http/proxy_list.h"

#include <gtest/gtest.h>

namespace {

TEST(ProxyForScheme, PicksTheEntryForTheScheme) {
  const struct {
    const char* list;
    const char* scheme;
    const char* expected;
  } cases[] = {
      {"p:1", "http", "p:1"},
      {"p:1", "https", "p:1"},
      {"http=p:1", "http", "p:1"},
      {"http=p:1", "https", ""},
      {"HTTP=p:1", "http", "p:1"},
      {"http=p:1;https=q:2", "https", "q:2"},
      {"all:3 http=p:1", "http", "p:1"},
      {"all:3 http=p:1", "https", "all:3"},
      {"", "http", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(http::ProxyForScheme(c.list, c.scheme), c.expected) << c.list << " " << c.scheme;
}

} // namespace
