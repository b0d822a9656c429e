/*
 * Checks ReplaceText against a table of cases. Each case gives the text, the sought and
 * replacement texts, a 1-based start, an optional count of matches to replace and case
 * sensitivity, and the returned text is compared with the expected one.
 */
#include "text/replacing.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace {

TEST(ReplaceText, ReplacesTheChosenMatches) {
  struct Case {
    const char* name;
    Text text;
    Text sought;
    Text replacement;
    // 1-based byte position. Values below 1, down to INT_MIN, act as 1, and a start past the end
    // replaces nothing.
    int start;
    // nullopt replaces every match from start on. A count of 0 or below replaces none.
    std::optional<int> count;
    bool caseSensitive;
    Text expected;
  };
  // After each replacement, scanning resumes behind the inserted text, so "aaa" with "a" to "aa"
  // gives six a's and does not loop. In "\xB0\\x\\" the first backslash is the second byte of a
  // two-byte character, so only the last one changes.
  const Case cases[] = {
      {"all", "a-b-c", "-", "+", 1, std::nullopt, true, "a+b+c"},
      {"removal", "a-b-c", "-", "", 1, std::nullopt, true, "abc"},
      {"first count matches", "a-b-c", "-", "+", 1, 1, true, "a+b-c"},
      {"count 0 replaces none", "a-b-c", "-", "+", 1, 0, true, "a-b-c"},
      {"negative count replaces none", "a-b-c", "-", "+", 1, -3, true, "a-b-c"},
      {"from a start", "a-b-c", "-", "+", 3, std::nullopt, true, "a-b+c"},
      {"start below 1 counts as 1", "a-b", "-", "+", INT_MIN, std::nullopt, true, "a+b"},
      {"start past the end", "a-b", "-", "+", 9, std::nullopt, true, "a-b"},
      {"scanning on behind each replacement", "aaa", "a", "aa", 1, std::nullopt, true, "aaaaaa"},
      {"matches do not overlap", "aaaa", "aa", "b", 1, std::nullopt, true, "bb"},
      {"case folded", "xAbyaB", "ab", "-", 1, std::nullopt, false, "x-y-"},
      {"case kept", "xAbyab", "ab", "-", 1, std::nullopt, true, "xAby-"},
      {"empty sought leaves the text", "abc", "", "x", 1, std::nullopt, true, "abc"},
      {"second byte of a character is not replaced", "\xB0\\x\\", "\\", "/", 1, std::nullopt, true,
       "\xB0\\x/"},
      {"backslash at the end", "C:\\dir\\", "\\", "", 7, std::nullopt, true, "C:\\dir"},
      {"text ends at its first zero byte", Text("a-\0-", 4), "-", "+", 1, std::nullopt, true, "a+"},
  };
  // Each case's name goes into the failure message, so a failing row can be told apart.
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceText(c.text, c.sought, c.replacement, c.start, c.count, c.caseSensitive),
              c.expected)
        << c.name;
  }
}

} // namespace
