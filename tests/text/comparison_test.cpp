/*
 * Checks CompareText and TextStartsWith on bytes. Bytes compare as unsigned values, texts end at
 * their first zero byte, and case folding changes only ASCII letters that are not the second byte
 * of a two-byte character.
 */
#include "text/comparison.h"

#include <gtest/gtest.h>

namespace {

TEST(CompareText, OrdersBytesAsUnsignedValues) {
  struct Case {
    const char* name;
    Text a;
    Text b;
    bool caseSensitive;
    int expected;
  };
  // '_' is 0x5F, and 'A' folds to 'a', which is 0x61, so '_' sorts first when case is ignored even
  // though it sorts after 'A' when case is kept.
  const Case cases[] = {
      {"equal", "abc", "abc", true, 0},
      {"less", "abc", "abd", true, -1},
      {"prefix sorts first", "ab", "abc", true, -1},
      {"greater", "b", "abc", true, 1},
      {"bytes above 0x7F sort after ASCII", "\xB0", "z", true, 1},
      {"case differs", "ABC", "abc", true, -1},
      {"case ignored", "ABC", "abc", false, 0},
      {"case ignored compares as lower case", "_", "A", false, -1},
      {"second byte of a character keeps its case", "\x81\x41", "\x81\x61", false, -1},
      {"texts end at their first zero byte", Text("a\0x", 3), Text("a\0y", 3), true, 0},
      {"empty", "", "", false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareText(c.a, c.b, c.caseSensitive), c.expected) << c.name;
    // Swapping the arguments must negate the result, so every row also checks symmetry.
    EXPECT_EQ(CompareText(c.b, c.a, c.caseSensitive), -c.expected) << c.name << " (swapped)";
  }
}

TEST(TextStartsWith, ComparesBytes) {
  EXPECT_TRUE(TextStartsWith("https://x", "https://"));
  EXPECT_FALSE(TextStartsWith("HTTPS://x", "https://"));
  EXPECT_FALSE(TextStartsWith("ht", "https://"));
  EXPECT_TRUE(TextStartsWith("abc", ""));
  EXPECT_TRUE(TextStartsWith("abx", Text("ab\0c", 4))) << "the prefix ends at its zero byte";
  EXPECT_FALSE(TextStartsWith(Text("a\0b", 3), "ab")) << "the text ends at its zero byte";
}

} // namespace
