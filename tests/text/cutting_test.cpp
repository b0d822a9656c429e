/*
 * Checks the marker-based cutting functions with tables of cases. Positions are 1-based, and a
 * start outside the text gives an empty result. The GBK rows check that a marker byte inside a
 * two-byte character is never taken as a match.
 */
#include "text/cutting.h"

#include "platform/kernel/gbk_literal.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// One row shared by TextRightOfLast and TextLeftOf: text, marker, start, case flag and the
// expected piece.
struct MarkerCase {
  const char* name;
  Text text;
  Text marker;
  int start;
  bool ignoreCase;
  Text expected;
};

// With start 0 the whole text is searched, so "a/b/c" gives "c". A start of 2 drops the last two
// bytes from the search, which leaves "a/b", whose last slash gives "b/c". An empty marker gives
// the whole text as long as at least one byte is left to search.
TEST(TextRightOfLast, CutsBehindTheChosenMarker) {
  const MarkerCase cases[] = {
      {"last marker", "a/b/c", "/", 0, false, "c"},
      {"offset leaves the last bytes out", "a/b/c", "/", 2, false, "b/c"},
      {"negative offset searches forward from that byte", "a/b/c", "/", -3, false, "c"},
      {"offset -1 finds the first marker", "a/b/c", "/", -1, false, "b/c"},
      {"marker absent", "abc", "/", 0, false, ""},
      {"marker ends the text", "ab/", "/", 0, false, ""},
      {"empty marker gives the whole text", "abc", "", 0, false, "abc"},
      {"empty marker, offset leaving a byte to search", "abc", "", 2, false, "abc"},
      {"empty marker, offset leaving nothing to search", "abc", "", 3, false, ""},
      {"empty marker, negative offset on the last byte", "abc", "", -3, false, "abc"},
      {"empty marker, negative offset past the end", "abc", "", -4, false, ""},
      {"empty marker, empty text", "", "", 0, false, ""},
      {"case ignored", "x=1; Path=/", "path=", 0, true, "/"},
      {"case kept", "x=1; Path=/", "path=", 0, false, ""},
      {"offset beyond the text", "a/b", "/", INT_MAX, false, ""},
      {"most negative offset", "a/b", "/", INT_MIN, false, ""},
      // The second byte of 誠 is a backslash.
      {"file of a chosen path", "Z:\\home\\视频\\誠.mp4"_gbk, "\\", 0, false, "誠.mp4"_gbk},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextRightOfLast(c.text, c.marker, c.start, c.ignoreCase), c.expected) << c.name;
  }
}

// A missing marker gives an empty text. Negative starts shrink the search from the end: with -2
// only "a.b" is searched, so the dot at byte 2 gives "a". A positive start searches forward from
// that byte instead.
TEST(TextLeftOf, CutsBeforeTheChosenMarker) {
  const MarkerCase cases[] = {
      {"cookie name", "name=value", "=", 0, false, "name"},
      {"text begins with the marker", "=value", "=", 0, false, ""},
      {"marker absent gives empty, not the whole text", "value", "=", 0, false, ""},
      {"-1 searches the whole text backwards", "a.b.c", ".", -1, false, "a.b"},
      {"-2 leaves the last two bytes out", "a.b.c", ".", -2, false, "a"},
      {"-3 leaves the last three bytes out", "a.b.c", ".", -3, false, "a"},
      {"positive start searches forward from that byte", "a.b.c", ".", 3, false, "a.b"},
      {"start past the end", "a.b", ".", 9, false, ""},
      {"most negative start", "a.b", ".", INT_MIN, false, ""},
      {"case ignored", "Content-TYPE: x", "type", 0, true, "Content-"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextLeftOf(c.text, c.marker, c.start, c.ignoreCase), c.expected) << c.name;
  }
}

struct BetweenCase {
  const char* name;
  Text text;
  Text startMarker;
  Text endMarker;
  int start;
  Text expected;
};

// The marker part #引号 stands for a double-quote character. Only the first start marker at or after
// the start position counts, and if no end marker follows it the result is empty.
TEST(TextBetween, CutsBetweenTheFirstStartMarkerAndTheNextEndMarker) {
  const BetweenCase cases[] = {
      {"quote names become quotes", "a href=\"x\"", "href=#引号"_gbk, "#引号"_gbk, 0, "x"},
      {"markers next to each other", "[]", "[", "]", 0, ""},
      {"no end marker", "[a", "[", "]", 0, ""},
      {"only the first start marker counts", "[a [b]", "[", "]", 0, "a [b"},
      {"no end marker behind the first start marker", "x] [a", "[", "]", 0, ""},
      {"start position skips the first pair", "[a] [b]", "[", "]", 4, "b"},
      {"start position 1 is the first byte", "[a]", "[", "]", 1, "a"},
      {"start marker absent", "a]", "[", "]", 0, ""},
      {"start marker ends the text", "a[", "[", "]", 0, ""},
      {"huge start position", "[a]", "[", "]", INT_MAX, ""},
      {"title in a page", "<h1 title=\"标题\">"_gbk, "title=#引号"_gbk, "#引号"_gbk, 0, "标题"_gbk},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextBetween(c.text, c.startMarker, c.endMarker, c.start), c.expected) << c.name;
  }
  // The fifth argument makes both markers match without regard to case.
  EXPECT_EQ(TextBetween("<A>x</A>", "<a>", "</a>", 0, true), "x");
}

// After each match the search resumes behind it, so "aaaa" holds "aa" twice, not three times. An
// empty sought text counts as zero.
TEST(CountOccurrences, CountsNonOverlappingMatches) {
  struct Case {
    const char* name;
    Text text;
    Text sought;
    bool caseSensitive;
    int expected;
  };
  const Case cases[] = {
      {"matches do not overlap", "aaaa", "aa", false, 2},
      {"case folded by default", "AbAB", "ab", false, 2},
      {"case-sensitive", "AbAB", "ab", true, 0},
      {"empty sought", "abc", "", false, 0},
      {"empty text", "", "a", false, 0},
      {"second byte of a character is not counted", "\xB0\xA1\xB0\xA1", "\xA1", false, 0},
      {"stops at the first zero byte", Text("a;b\0;c;", 7), ";", false, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CountOccurrences(c.text, c.sought, c.caseSensitive), c.expected) << c.name;
  }
}

} // namespace
