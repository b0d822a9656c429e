/*
 * Tests GbkToUtf16, which converts GBK text to UTF-16LE bytes and adds a two-byte zero unless its
 * second argument is true. Also tests Utf16UpToNul, which keeps whole two-byte units up to the
 * first zero unit.
 */
#include "web/utf16_bytes.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf16Bytes, TerminatesAndCutsAsTheClientNeeds) {
  EXPECT_EQ(GbkToUtf16("A"), (Bytes{'A', 0, 0, 0}));
  EXPECT_EQ(GbkToUtf16("A", true), (Bytes{'A', 0}));
  EXPECT_EQ(GbkToUtf16("\xD6\xD0"), (Bytes{0x2D, 0x4E, 0, 0}));
  // Empty input gives no bytes, not even a terminator.
  EXPECT_EQ(GbkToUtf16(""), Bytes{});
  // Units are read in pairs, so an odd last byte is dropped, and a zero byte that is only half of
  // a unit, as in {0, 'A'}, does not end the text. With the flag set, a two-byte zero is added,
  // but not to an empty result.
  const struct {
    Bytes in;
    bool append;
    Bytes out;
  } cases[] = {
      {{}, false, {}},
      {{'A'}, false, {}},
      {{'A', 0, 'B', 0, 0, 0, 'C', 0}, false, {'A', 0, 'B', 0}},
      {{'A', 0, 'B'}, false, {'A', 0}},
      {{0, 0, 'A', 0}, true, {}},
      {{'A', 0}, true, {'A', 0, 0, 0}},
      {{0, 'A', 'B', 0}, false, {0, 'A', 'B', 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16UpToNul(c.in, c.append), c.out);
}

} // namespace
