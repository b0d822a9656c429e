/*
 * Checks the byte slicers TextLeft, TextRight and TextMid, and TrimSpaces. Every input is read as
 * ending at its first zero byte, and counts and positions are clipped to that length.
 */
#include "text/slicing.h"

#include "platform/kernel/gbk_literal.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(TextLeftRightMid, ClipCountsAndPositionsToTheText) {
  struct Case {
    const char* name;
    // Computed while the table is built, so every call runs before any check.
    Text result;
    Text expected;
  };
  const Text abc = "abc";
  // Counts are clipped to 0 through the length, and a Mid position below 1 or past the end gives
  // empty text. TextMid(abc, 3, 5) gives "c" because only one byte remains from position 3.
  // "ab\0cd" reads as "ab", so TextMid at 4 finds nothing.
  const Case cases[] = {
      {"left", TextLeft(abc, 2), "ab"},
      {"left beyond the length", TextLeft(abc, INT_MAX), "abc"},
      {"left of zero", TextLeft(abc, 0), ""},
      {"left of a negative count", TextLeft(abc, INT_MIN), ""},
      {"right", TextRight(abc, 2), "bc"},
      {"right beyond the length", TextRight(abc, 9), "abc"},
      {"right of a negative count", TextRight(abc, -1), ""},
      {"mid", TextMid(abc, 2, 1), "b"},
      {"mid to the end", TextMid(abc, 2, INT_MAX), "bc"},
      {"mid from the last byte", TextMid(abc, 3, 5), "c"},
      {"mid past the end", TextMid(abc, 4, 1), ""},
      {"mid from position 0", TextMid(abc, 0, 2), ""},
      {"mid of zero bytes", TextMid(abc, 1, 0), ""},
      {"text ends at its first zero byte", TextRight(Text("ab\0cd", 5), 2), "ab"},
      {"left stops at the zero byte", TextLeft(Text("ab\0cd", 5), 4), "ab"},
      {"mid never looks past the zero byte", TextMid(Text("ab\0cd", 5), 4, 1), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST(TrimSpaces, RemovesAsciiAndFullWidthSpacesAtBothEnds) {
  struct Case {
    const char* name;
    Text text;
    Text expected;
  };
  // The two-byte full-width space. It is trimmed only where it begins a character.
  const Text fullWidthSpace = "\xA1\xA1";
  // In "\xB0\xA1\xA1\xA1" the first pair is one character, so only the last pair is a space and
  // "\xB0\xA1" remains. In "x\xA1\xA1\xA1" the final \xA1 is a lone lead byte, which stops
  // trimming from the right. Tabs and line breaks do not count as spaces.
  const Case cases[] = {
      {"ascii spaces", "  a b  ", "a b"},
      {"full-width spaces", fullWidthSpace + "a" + fullWidthSpace, "a"},
      {"tabs and line breaks stay", "\t a\r\n", "\t a\r\n"},
      {"only spaces", " " + fullWidthSpace + " ", ""},
      {"empty", "", ""},
      {"full-width space only where a character starts", "\xB0\xA1\xA1", "\xB0\xA1\xA1"},
      {"character before a full-width space", "\xB0\xA1\xA1\xA1", "\xB0\xA1"},
      {"stray lead byte at the end stays", "x\xA1\xA1\xA1", "x\xA1\xA1\xA1"},
      {"gbk text", "　中文　"_gbk, "中文"_gbk},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimSpaces(c.text), c.expected) << c.name;
}

} // namespace
