/*
 * Tests SplitText, which cuts text into a TextArray at exact, case-sensitive separator matches
 * that begin on a character start. An optional limit caps the item count, and a comma is used when
 * no separator is given.
 */
#include "text/splitting.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(SplitText, SplitsAtExactSeparatorMatches) {
  struct Case {
    const char* name;
    Text text;
    Text separator;
    // Caps the number of items returned. nullopt means no cap, and 0 returns an empty array.
    std::optional<int> maxItems;
    TextArray expected;
  };
  // A trailing separator adds no empty item but a leading one does, so "," alone gives one empty
  // item and empty text gives none. An empty separator returns the whole text as one item.
  const Case cases[] = {
      {"pieces", "a,b,c", ",", std::nullopt, {"a", "b", "c"}},
      {"empty piece between adjacent separators", "a,,b", ",", std::nullopt, {"a", "", "b"}},
      {"no empty piece after a final separator", "a,b,", ",", std::nullopt, {"a", "b"}},
      {"leading separator", ",a", ",", std::nullopt, {"", "a"}},
      {"only a separator", ",", ",", std::nullopt, {""}},
      {"empty text", "", ",", std::nullopt, {}},
      {"no match", "abc", ";", std::nullopt, {"abc"}},
      {"empty separator", "abc", "", std::nullopt, {"abc"}},
      {"items past the maximum are dropped", "a,b,c", ",", 2, {"a", "b"}},
      {"maximum of 0", "a,b", ",", 0, {}},
      {"case-sensitive", "aXbxc", "x", std::nullopt, {"aXb", "c"}},
      {"line breaks", "k: v\r\nx: y\r\n", "\r\n", std::nullopt, {"k: v", "x: y"}},
      {"second byte of a character is no separator",
       "\xB0,x,y",
       ",",
       std::nullopt,
       {"\xB0,x", "y"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitText(c.text, c.separator, c.maxItems), c.expected) << c.name;
  }
  // With only the text given, the separator is a comma.
  EXPECT_EQ(SplitText("a,b"), (TextArray{"a", "b"})) << "comma by default";
}

} // namespace
