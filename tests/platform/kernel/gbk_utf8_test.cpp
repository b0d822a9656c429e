/*
 * Checks that GbkToUtf8 and Utf8ToGbk undo each other on valid text, embedded zeros included. Bad
 * input is replaced rather than refused: GBK errors become U+FFFD, and broken UTF-8 or a character
 * GBK lacks becomes '?'.
 */
#include "platform/kernel/gbk_utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ConversionCase {
  const char* name;
  std::string gbk;
  std::string utf8;
};

TEST(GbkUtf8, ConvertsBothWays) {
  const ConversionCase cases[] = {
      {"empty", "", ""},
      {"ascii", "C:\\cookies.ini", "C:\\cookies.ini"},
      {"chinese", "\xB4\xED\xCE\xF3", "\xE9\x94\x99\xE8\xAF\xAF"},
      {"trail byte in the ascii range", "\x81\x40", "\xE4\xB8\x82"},
      {"euro sign", "\x80", "\xE2\x82\xAC"},
      {"embedded zero is kept", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  // Every pair is checked in both directions, so each must round trip exactly.
  for (const auto& c : cases) {
    EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.name;
    EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.name;
  }
}

TEST(GbkUtf8, InvalidInputBecomesReplacementOrQuestionMark) {
  EXPECT_EQ(GbkToUtf8("a\xFF"), "a\xEF\xBF\xBD");
  EXPECT_EQ(GbkToUtf8("\xB4"), "\xEF\xBF\xBD") << "lead byte without its trail";
  EXPECT_EQ(Utf8ToGbk("\xF0\x9F\x98\x80x"), "?x") << "a character GBK lacks";
  EXPECT_EQ(Utf8ToGbk("\xC3"), "?") << "truncated UTF-8 sequence";
}

} // namespace
