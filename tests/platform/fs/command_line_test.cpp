/*
 * Checks SplitCommandLine against the Windows quoting rules. Blanks and tabs separate arguments,
 * quotes group and may open in the middle of an argument, a doubled quote inside quotes gives one
 * quote, and backslashes are special only before a quote.
 */
#include "platform/fs/command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitCommandLine, FollowsWindowsQuotingRules) {
  // Worked cases: in the program name a backslash before a quote stays as it is, so the first
  // argument ends at that quote. Elsewhere, two backslashes before a quote give one, and the quote
  // opens or closes a group. Three backslashes give one backslash and a literal quote. A GBK lead
  // byte 0x81 takes the following backslash as its second byte. A zero byte ends the line.
  const struct {
    const char* name;
    Text line;
    TextArray expected;
  } cases[] = {
      {"program alone",
       "Z:\\tmp\\xldld\\XLDld\\MiniTPFw.exe",
       {"Z:\\tmp\\xldld\\XLDld\\MiniTPFw.exe"}},
      {"quoted program with a blank",
       "\"C:\\Program Files\\x.exe\" -a",
       {"C:\\Program Files\\x.exe", "-a"}},
      {"program name keeps a backslash before its quote",
       "\"C:\\dir\\\"x y",
       {"C:\\dir\\", "x", "y"}},
      {"blanks and tabs separate", "  p \t a  b\t", {"p", "a", "b"}},
      {"quotes group", "p \"a b\" c", {"p", "a b", "c"}},
      {"quotes in the middle", "p a\"b c\"d", {"p", "ab cd"}},
      {"empty quoted argument", "p \"\" x", {"p", "", "x"}},
      {"doubled quote inside quotes", "p \"a\"\"b\"", {"p", "a\"b"}},
      {"escaped quote", "p a\\\"b", {"p", "a\"b"}},
      {"even backslashes before a quote", "p \"a\\\\\" b", {"p", "a\\", "b"}},
      {"odd backslashes before a quote", "p a\\\\\\\"b", {"p", "a\\\"b"}},
      {"backslashes elsewhere are literal", "p a\\\\b\\", {"p", "a\\\\b\\"}},
      {"gbk second byte is not a backslash", "p \"\x81\\\" x", {"p", "\x81\\", "x"}},
      {"stops at a zero byte", Text("p a\0b", 5), {"p", "a"}},
      {"empty", "", {}},
      {"blanks only", " \t ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.expected) << c.name;
}

} // namespace
