/*
 * Checks that HttpMethodVerb maps indices 0 to 7 to their verbs and returns GET for any index
 * outside that table, whether negative or past the end.
 */
#include "web/http_types.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

TEST(HttpMethodVerb, ClampsIndicesOutsideTheTable) {
  const struct {
    HttpMethod method;
    const char* verb;
  } cases[] = {{0, "GET"},     {1, "POST"},   {2, "HEAD"},       {3, "PUT"},
               {4, "OPTIONS"}, {5, "DELETE"}, {6, "TRACE"},      {7, "CONNECT"},
               {8, "GET"},     {-1, "GET"},   {INT32_MIN, "GET"}};
  for (const auto& c : cases) EXPECT_EQ(HttpMethodVerb(c.method), c.verb) << c.method;
}

} // namespace
