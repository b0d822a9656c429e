/*
 * Exercises RegexMatcher, which runs a pattern over GBK text and then answers questions about the
 * matches found: counts, values, groups, byte positions and replacements. Before any Execute,
 * Replace and GetPattern give "" and SubMatchCount gives 0. A pattern that fails to compile still
 * sets GetPattern but leaves no matches. Matches and groups are numbered from 1, and one that does
 * not exist gives "" with position -2. The last test checks that destroying a copy undoes only
 * that copy's COM initialization.
 */
#include "script/regex_matcher.h"

#include "platform/com/apartment.h"
#include "platform/kernel/gbk_literal.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Captures the run of word characters and hyphens after "charset=", skipping at most one non-word
// character such as a quote.
constexpr char kCharsetPattern[] = "<meta.+?charset=[^\\w]?([-\\w]+)";

TEST(RegexMatcher, FindsThePageCharset) {
  const struct {
    const char* label;
    Text head;
    bool caseSensitive;
    std::int32_t count;
    Text charset;
  } cases[] = {
      {"http-equiv", R"(<meta http-equiv="Content-Type" content="text/html; charset=gb2312">)",
       false, 1, "gb2312"},
      {"quoted", R"(<head><meta charset="utf-8"><title>x</title>)", false, 1, "utf-8"},
      {"single-quoted", "<meta charset='GBK'>", false, 1, "GBK"},
      {"upper case", "<META CHARSET=GBK>", false, 1, "GBK"},
      {"upper case, case-sensitive", "<META CHARSET=GBK>", true, 0, ""},
      {"none", "<html><head><title>无</title></head>"_gbk, false, 0, ""},
      {"empty", "", false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RegexMatcher matcher;
    // Execute is expected to succeed even when nothing matches; the count is then 0 and
    // SubMatch(1, 1) gives "".
    EXPECT_TRUE(matcher.Execute(kCharsetPattern, c.head, c.caseSensitive));
    EXPECT_EQ(matcher.MatchCount(), c.count);
    EXPECT_EQ(matcher.SubMatch(1, 1), c.charset);
  }
}

TEST(RegexMatcher, PatternsThatDoNotCompileFail) {
  // Each pattern is malformed: an unclosed or unopened group, a reversed range, a quantifier with
  // nothing to repeat, and a reversed repeat count.
  for (const char* pattern : {"(", "a)", "[z-a]", "*x", "a{3,1}"}) {
    RegexMatcher matcher;
    EXPECT_FALSE(matcher.Execute(pattern, "subject")) << pattern;
    EXPECT_EQ(matcher.MatchCount(), 0);
    EXPECT_EQ(matcher.MatchValue(1), "");
    EXPECT_EQ(matcher.GetPattern(), pattern) << "the expression itself was made";
  }
}

TEST(RegexMatcher, FlagsChangeWhatMatches) {
  const struct {
    const char* label;
    Text pattern, subject;
    bool caseSensitive, multiline, global, quoteWord;
    std::int32_t count;
  } cases[] = {
      {"quote word", "a#引号b"_gbk, "a\"b", false, true, true, true, 1},
      {"no quote word, quote", "a#引号b"_gbk, "a\"b", false, true, true, false, 0},
      {"no quote word, marker", "a#引号b"_gbk, "a#引号b"_gbk, false, true, true, false, 1},
      {"global", "x", "x x x", false, true, true, false, 3},
      {"not global", "x", "x x x", false, true, false, false, 1},
      {"multiline", "^x", "a\nx", false, true, true, false, 1},
      {"not multiline", "^x", "a\nx", false, false, true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RegexMatcher matcher;
    EXPECT_TRUE(
        matcher.Execute(c.pattern, c.subject, c.caseSensitive, c.multiline, c.global, c.quoteWord));
    EXPECT_EQ(matcher.MatchCount(), c.count);
  }
  RegexMatcher single;
  single.Execute("x", "x x", false, true, false);
  // Without the global flag only the first "x" is found, so a second match does not exist.
  EXPECT_EQ(single.MatchValue(2), "");
}

// Positions are 0-based byte offsets into the GBK subject, also where the same text comes before
// the match within as many bytes as the match has characters in front of it.
TEST(RegexMatcher, PositionsAreByteOffsetsInTheSubject) {
  const struct {
    const char* label;
    Text pattern, subject;
    std::int32_t match, group;
    Text text;
    std::int32_t position;
  } cases[] = {
      {"after double-byte characters", "b", "中文ab中b"_gbk, 1, 0, "b", 5},
      {"same text earlier", "b", "中文ab中b"_gbk, 2, 0, "b", 8},
      {"ascii", "c+", "abccd", 1, 0, "cc", 2},
      {"ignoring case", "B", "中b"_gbk, 1, 0, "b", 2},
      {"group", "(\\d+)-(\\d+)", "中1-2"_gbk, 1, 2, "2", 4},
      {"group text first seen in the match", "1(\\d)", "x11", 1, 1, "1", 1},
      // A user-defined GBK character comes back from the engine as a one-byte "?".
      {"after a user-defined character", "abc",
       "\xAA\xA1"
       "abc",
       1, 0, "abc", 2},
      {"user-defined character in the match", ".b",
       "x\xAA\xA1"
       "b",
       1, 0, "?b", 1},
      {"group after user-defined characters", "x(c)", "\xAA\xA1\xFE\xFE中xc"_gbk, 1, 1, "c", 7},
      {"group that took no part is found at the start", "a(z)?", "中a"_gbk, 1, 1, "", 0},
      {"no such match", "b", "abc", 2, 0, "", -2},
      {"no such group", "(b)", "abc", 1, 2, "", -2},
      {"match zero", "b", "abc", 0, 0, "", -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.Execute(c.pattern, c.subject));
    // Starting from 99 makes it visible when a call leaves the position untouched.
    std::int32_t position = 99;
    const Text text = c.group == 0 ? matcher.MatchValue(c.match, &position)
                                   : matcher.SubMatch(c.match, c.group, &position);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(position, c.position);
  }
}

TEST(RegexMatcher, GroupsAndReplacement) {
  RegexMatcher matcher;
  EXPECT_EQ(matcher.Replace("x"), "") << "before any Execute";
  EXPECT_EQ(matcher.GetPattern(), "");
  EXPECT_EQ(matcher.SubMatchCount(), 0);

  // In "a1 ab2", the first match "a1" skips the optional (b) group, and the second match "ab2"
  // uses it.
  ASSERT_TRUE(matcher.Execute("(a)(b)?(\\d)", "a1 ab2"));
  EXPECT_EQ(matcher.SubMatchCount(), 3);
  EXPECT_EQ(matcher.SubMatch(1, 2), "") << "a group that took part in no match";
  EXPECT_EQ(matcher.SubMatch(2, 2), "b");
  // Each match is replaced by its third group, "a1" by "<1>" and "ab2" by "<2>", and the space
  // between them is kept.
  EXPECT_EQ(matcher.Replace("<$3>"), "<1> <2>");
  EXPECT_EQ(matcher.GetPattern(), "(a)(b)?(\\d)");
  matcher.Noop();
  EXPECT_EQ(matcher.MatchValue(2), "ab2");
}

TEST(RegexMatcher, CopiesShareTheResultsAndKeepComBalanced) {
  // A fresh thread starts with no COM initialization of its own, so the counts of 1 for the
  // matcher and 2 with the copy come only from these objects.
  std::thread([] {
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.Execute("\\d", "a1b2"));
    {
      RegexMatcher copy = matcher.Copy();
      EXPECT_EQ(copy.MatchValue(2), "2");
      EXPECT_EQ(copy.Replace("#"), "a#b#");
      EXPECT_EQ(ComInitializationCount(), 2);
    }
    EXPECT_EQ(ComInitializationCount(), 1) << "the copy undid only its own";
    EXPECT_TRUE(matcher.Execute("b", "abc")) << "so objects can still be made here";
    EXPECT_EQ(matcher.MatchValue(1), "b");
  }).join();
}

} // namespace
