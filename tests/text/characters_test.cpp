/*
 * Checks the single-byte character helpers. CharCode reads the byte at a 1-based position as a
 * signed value, CharFromCode turns a code back into a one-byte text, and TextLength and BlankText
 * count bytes.
 */
#include "text/characters.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(CharCode, GivesTheSignedByteOrZeroOutside) {
  struct Case {
    const char* name;
    Text text;
    int position;
    int expected;
  };
  // Bytes above 0x7F come back negative: 0xB0 is 176, and 176 minus 256 gives -80. Any position
  // outside 1 to the length, and any byte behind a zero byte, gives 0.
  const Case cases[] = {
      {"first byte by default", "A", 1, 65},
      {"lead byte is negative", "a\xB0", 2, -80},
      {"0x80", "\x80", 1, -128},
      {"0x7F", "\x7F", 1, 127},
      {"position 0", "A", 0, 0},
      {"past the end", "A", 2, 0},
      {"huge position", "A", INT_MAX, 0},
      {"negative position", "A", INT_MIN, 0},
      {"behind the first zero byte", Text("a\0b", 3), 3, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CharCode(c.text, c.position), c.expected) << c.name;
  EXPECT_EQ(CharCode("Z"), 'Z');
}

TEST(CharFromCode, MakesAOneByteText) {
  EXPECT_EQ(CharFromCode(65), "A");
  EXPECT_EQ(CharFromCode(-80), "\xB0") << "CharCode's negative values come back";
  EXPECT_EQ(CharFromCode(0xB0), "\xB0");
  EXPECT_EQ(CharFromCode(0), "");
  // The low eight bits of 256 are zero, so it gives the same empty text as code 0.
  EXPECT_EQ(CharFromCode(256), "") << "only the low eight bits count";
}

TEST(TextLengthAndBlankText, CountBytes) {
  EXPECT_EQ(TextLength(""), 0);
  EXPECT_EQ(TextLength("\xD6\xD0"), 2);
  EXPECT_EQ(TextLength(Text("ab\0cd", 5)), 2);
  EXPECT_EQ(BlankText(3), "   ");
  EXPECT_EQ(BlankText(0), "");
  EXPECT_EQ(BlankText(INT_MIN), "");
}

} // namespace
