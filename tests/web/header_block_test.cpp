/*
 * Tests the header-block helpers. NormalizeHeaderBlock keeps only lines with a colon and raises
 * the first letter of each hyphen-separated part of their names. HeaderLineName and
 * HeaderLineValue split one line at its first colon, and HeaderValueByName finds a value in a
 * header text.
 */
#include "web/header_block.h"

#include <gtest/gtest.h>

namespace {

TEST(NormalizeHeaderBlock, KeepsHeaderLinesAndRecasesTheirNames) {
  const struct {
    const char* block;
    const char* normalized;
  } cases[] = {
      {"user-agent: X\r\n\r\nno colon here\r\naccept-language:zh\r\n",
       "User-Agent: X\r\nAccept-Language:zh"},
      {"content-TYPE: a", "Content-TYPE: a"},
      {"x-csrf-token:1", "X-Csrf-Token:1"},
      {"x-: 1", "X-: 1"},
      {"a--b: 1", "A--B: 1"},
      {"-x: 1", "-X: 1"},
      {"referer: http://a-b/c-d", "Referer: http://a-b/c-d"},
      {"\xD6\xD0-a: v", "\xD6\xD0-A: v"},
      {"", ""},
      {"no colon\r\n\r\n", ""},
      {"a: 1\r\nb: 2", "A: 1\r\nB: 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeHeaderBlock(c.block), c.normalized) << c.block;
}

TEST(HeaderLine, SplitsAtTheFirstColonAndTrims) {
  const struct {
    const char* line;
    const char* name;
    const char* value;
  } cases[] = {
      {" Accept :  */* ", "Accept", "*/*"},
      {"Referer: http://h/", "Referer", "http://h/"},
      {"X:", "X", ""},
      {":v", "", "v"},
      {"no colon", "", ""},
      {"", "", ""},
      {"A:\xA1\xA1v\xA1\xA1", "A", "v"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HeaderLineName(c.line), c.name) << c.line;
    EXPECT_EQ(HeaderLineValue(c.line), c.value) << c.line;
  }
  EXPECT_EQ(CapitalizeFirst("abc"), "Abc");
  EXPECT_EQ(CapitalizeFirst("\xD6\xD0x"), "\xD6\xD0x");
  EXPECT_EQ(CapitalizeFirst(""), "");
}

TEST(HeaderValueByName, TheFirstLineWithTheNameDecides) {
  // The text is searched anywhere for the name followed by a colon, so "Connections:" is passed
  // over for the later "Connection: b". The first such place decides: there,
  // "Connection:keep-alive" with no blank gives empty text despite the later line, and a name in
  // another letter case is not found.
  const struct {
    const char* text;
    const char* name;
    const char* value;
  } cases[] = {
      {"A: 1\r\nConnection: keep-alive", "Connection", "keep-alive"},
      {"Connection:keep-alive\r\nConnection: close", "Connection", ""},
      {"Connections: a: Connection: b", "Connection", "b"},
      {"connection: keep-alive", "Connection", ""},
      {"", "Connection", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HeaderValueByName(c.text, c.name), c.value) << c.text;
}

} // namespace
