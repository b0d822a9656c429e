/*
 * Tests FindText and FindTextReverse over tables of cases; both return the 1-based byte position
 * of a match, or -1. Both read the text as single bytes and two-byte characters that begin with a
 * lead byte, and they accept a match only where a character starts. Text and sought both end at
 * their first zero byte.
 */
#include "text/search.h"

#include "platform/kernel/gbk_literal.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace {

// One FindText row: start is a 1-based byte position, and expected is the match position or -1.
struct FindCase {
  const char* name;
  Text text;
  Text sought;
  int start;
  bool ignoreCase;
  int expected;
};

TEST(FindText, FindsTheFirstMatchAtACharacterStart) {
  // An empty sought gives 1 whenever start lies inside the text, even start 2, and -1 past the
  // end. A lead byte that is the last byte ends the scan, so "ab\xB0" has no match for "\xB0" but
  // has "b\xB0" at 2. A start inside a character is treated as a character start. Folding touches
  // only ASCII letters that begin a character, so the trail byte of "\x81\x61" stays as it is. In
  // the GBK case four two-byte characters come before the sought text, so it starts at byte 9.
  const FindCase cases[] = {
      {"plain", "abcabc", "bc", 1, false, 2},
      {"from a later start", "abcabc", "bc", 3, false, 5},
      {"start on the match", "abcabc", "bc", 5, false, 5},
      {"start below 1 counts as 1", "abcabc", "ab", -7, false, 1},
      {"start past the end", "abc", "c", 4, false, -1},
      {"huge start", "abc", "c", INT_MAX, false, -1},
      {"absent", "abc", "d", 1, false, -1},
      {"sought longer than the text", "ab", "abc", 1, false, -1},
      {"empty sought in a non-empty range gives 1", "abc", "", 2, false, 1},
      {"empty sought past the end", "abc", "", 4, false, -1},
      {"empty text", "", "", 1, false, -1},
      {"case differs", "xABx", "ab", 1, false, -1},
      {"case ignored", "xABx", "ab", 1, true, 2},
      {"only ASCII letters fold", "\xC0\xE0", "\xE0\xE0", 1, true, -1},
      {"second byte of a character is not a match start", "\xB0\xA1x", "\xA1", 1, false, -1},
      {"same byte as a character of its own", "\xB0\xA1\xA1x", "\xA1x", 1, false, 3},
      {"a match may begin with a lead byte", "x\xB0\xA1", "\xB0", 1, false, 2},
      {"lead byte that ends the text ends the scan", "ab\xB0", "\xB0", 1, false, -1},
      {"match that reaches the final lead byte", "ab\xB0", "b\xB0", 1, false, 2},
      {"start inside a character is taken as a character start", "\xB0\xA1x", "\xA1", 2, false, 2},
      {"trail byte that looks like a letter is not folded", "\x81\x61", "\x81\x41", 1, true, -1},
      {"letter behind a character is folded", "\x81\x41\x61", "\x81\x41\x41", 1, true, 1},
      {"text ends at its first zero byte", Text("ab\0cd", 5), "cd", 1, false, -1},
      {"sought ends at its first zero byte", "abcd", Text("b\0x", 3), 1, false, 2},
      {"partial match then a real one", "aabaabaaab", "aaab", 1, false, 7},
      {"overlapping candidates", "aaaa", "aa", 2, false, 2},
      {"match that straddles characters is skipped for a later one", "\xB0\xA1\xB0x\xA1\xB0",
       "\xA1\xB0", 1, false, 5},
      {"gbk text", "获取视频信息"_gbk, "信息"_gbk, 1, false, 9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindText(c.text, c.sought, c.start, c.ignoreCase), c.expected) << c.name;
  }
}

// start is optional. When it is omitted the whole text is searched; otherwise a match must end
// before the 1-based start.
struct FindReverseCase {
  const char* name;
  Text text;
  Text sought;
  std::optional<int> start;
  bool ignoreCase;
  int expected;
};

TEST(FindTextReverse, FindsTheLastMatchBeforeStart) {
  // With start 6 in "abcabc", the "bc" at 5 would reach byte 6, so the one at 2 wins; start 7
  // allows 5. Starts of 1 or below leave an empty range. Character starts are counted forward from
  // the first byte, so in "\xA1\xA1x" the second \xA1 is a trail byte and "\xA1x" is not found.
  const FindReverseCase cases[] = {
      {"whole text when start is omitted", "abcabc", "bc", std::nullopt, false, 5},
      {"match must lie wholly before start", "abcabc", "bc", 6, false, 2},
      {"match ending just before start", "abcabc", "bc", 7, false, 5},
      {"huge start searches the whole text", "abcabc", "bc", INT_MAX, false, 5},
      {"start 1 finds nothing", "abc", "a", 1, false, -1},
      {"negative start finds nothing", "abc", "a", INT_MIN, false, -1},
      {"empty sought", "abc", "", std::nullopt, false, 1},
      {"empty sought with an empty range", "abc", "", 1, false, -1},
      {"empty text", "", "a", std::nullopt, false, -1},
      {"case ignored", "AbAB", "ab", std::nullopt, true, 3},
      {"overlapping candidates give the last start", "aaaa", "aa", std::nullopt, false, 3},
      {"second byte of a character is not a match start", "x\xB0\xA1\xB0\xA1", "\xA1", std::nullopt,
       false, -1},
      {"character starts are counted from the first byte", "\xA1\xA1x", "\xA1x", std::nullopt,
       false, -1},
      {"lead byte that ends the text is not tried", "\xB0x\xB0", "\xB0", std::nullopt, false, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindTextReverse(c.text, c.sought, c.start, c.ignoreCase), c.expected) << c.name;
  }
}

} // namespace
