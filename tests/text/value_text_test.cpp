/*
 * Tests conversions into text and into a 32-bit integer. ToText formats numbers and cuts byte runs
 * at their first zero. ToInteger truncates and clamps doubles, and reads the leading number of a
 * text after turning full-width digits, signs and spaces into ASCII.
 */
#include "text/value_text.h"

#include "platform/kernel/gbk_literal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

TEST(ToText, FormatsNumbersAndCutsBytesAtTheFirstZero) {
  EXPECT_EQ(ToText(-42), "-42");
  EXPECT_EQ(ToText(std::numeric_limits<std::int32_t>::min()), "-2147483648");
  EXPECT_EQ(ToText(0.1), "0.1");
  // One third keeps thirteen digits after the point.
  EXPECT_EQ(ToText(1.0 / 3), "0.3333333333333");
  // Large values switch to exponent form.
  EXPECT_EQ(ToText(1e20), "1e+20");
  EXPECT_EQ(ToText(Bytes{'a', 'b', 0, 'c'}), "ab");
  EXPECT_EQ(ToText(Bytes{}), "");
}

// Long byte runs are cut block by block: the zero may stand anywhere, or nowhere.
TEST(ToText, CutsLongBytesAtTheFirstZeroWhereverItStands) {
  const struct {
    std::size_t length;
    std::size_t zeroAt; // past the end: no zero
  } cases[] = {
      {200'000, 200'000}, {200'000, 0},       {200'000, 65'535},
      {200'000, 65'536},  {200'000, 131'077}, {200'000, 199'999},
  };
  // The zero is placed at the first byte, on either side of 65536, in a later stretch, at the last
  // byte, or nowhere.
  for (const auto& c : cases) {
    Bytes bytes(c.length);
    // Cycles through 1 to 251, so no byte is zero until one is placed.
    for (std::size_t i = 0; i < c.length; ++i) bytes[i] = static_cast<std::uint8_t>(1 + i % 251);
    if (c.zeroAt < c.length) bytes[c.zeroAt] = 0;
    const Text text = ToText(bytes);
    // The text length equals the zero's index, or the full length when there is no zero.
    EXPECT_EQ(text.size(), std::min(c.zeroAt, c.length)) << c.zeroAt;
    // Each kept character must equal its source byte, compared as unsigned so bytes above 127 also
    // match.
    EXPECT_TRUE(std::equal(text.begin(), text.end(), bytes.begin(), [](char t, std::uint8_t b) {
      return static_cast<std::uint8_t>(t) == b;
    })) << c.zeroAt;
  }
}

TEST(ToInteger, TruncatesNumbersTowardZero) {
  struct Case {
    double value;
    std::int32_t expected;
  };
  // Values beyond the int32 range clamp to its ends, infinity to the largest, and NaN gives 0.
  const Case cases[] = {
      {2.9, 2},
      {-2.9, -2},
      {1e12, std::numeric_limits<std::int32_t>::max()},
      {-1e12, std::numeric_limits<std::int32_t>::min()},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<std::int32_t>::max()},
      {std::nan(""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ToInteger(c.value), c.expected) << c.value;
}

TEST(ToInteger, ReadsLeadingDigitsWithFullWidthFormsMadeAscii) {
  struct Case {
    const char* name;
    Text text;
    std::int32_t expected;
  };
  // Only one sign is read, and it must touch the digits, so "+-3" and "- 3" give 0. Out-of-range
  // numbers clamp; for example, -2147483649 gives the smallest int32. A two-byte character that is
  // not a full-width digit, sign or space ends the number, so "12中3" gives 12. A stray lead byte
  // ends it too, so "5\xA3" gives 5.
  const Case cases[] = {
      {"digits", "123", 123},
      {"digits up to the first other character", "12ab3", 12},
      {"leading white space and sign", " \t\r\n-7", -7},
      {"plus sign", "+7", 7},
      {"no digits", "abc", 0},
      {"sign without digits", "-", 0},
      {"two signs", "+-3", 0},
      {"space after the sign", "- 3", 0},
      {"empty", "", 0},
      {"only white space", "   ", 0},
      {"full-width digits", "１２３"_gbk, 123},
      {"full-width minus", "－４５"_gbk, -45},
      {"full-width plus", "＋６"_gbk, 6},
      {"full-width space before the number", "　　８"_gbk, 8},
      {"full-width and ascii mixed", "1２3"_gbk, 123},
      {"other double-byte character ends the digits", "12中3"_gbk, 12},
      {"largest", "2147483647", 2147483647},
      {"beyond the largest", "99999999999999999999", std::numeric_limits<std::int32_t>::max()},
      {"smallest", "-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"below the smallest", "-2147483649", std::numeric_limits<std::int32_t>::min()},
      {"stray lead byte", "5\xA3", 5},
      {"stops at the first zero byte",
       Text("1\0"
            "2",
            3),
       1},
  };
  for (const auto& c : cases) EXPECT_EQ(ToInteger(c.text), c.expected) << c.name;
}

} // namespace
