/*
 * Checks the conversions between UTF-8, GBK and little-endian UTF-16, all held in byte arrays,
 * using code page 936 for GBK and 65001 for UTF-8. Each test fills a table of named cases and
 * compares them byte for byte, so a failure names its case.
 */
#include "text/code_pages.h"

#include "platform/kernel/gbk_literal.h"

#include <gtest/gtest.h>

namespace {

// Copies a text's bytes into a Bytes, so that converted texts can be compared with the expected
// byte arrays.
Bytes AsBytes(const Text& text) { return Bytes(text.begin(), text.end()); }

struct ConversionCase {
  const char* name;
  Bytes result;
  Bytes expected;
};

// Input is read only up to its first zero byte. Each unmappable or malformed UTF-8 sequence
// becomes one '?', and so does a sequence cut off at the end.
TEST(CodePages, ConvertUtf8ToGbk) {
  const ConversionCase cases[] = {
      {"one character", AsBytes(Utf8BytesToGbk({0xE4, 0xB8, 0xAD})), {0xD6, 0xD0}},
      {"ascii", AsBytes(Utf8BytesToGbk({'a', 'b'})), {'a', 'b'}},
      {"stops at a zero byte", AsBytes(Utf8BytesToGbk({'a', 0, 'b'})), {'a'}},
      {"zero byte first", AsBytes(Utf8BytesToGbk({0, 'b'})), {}},
      {"empty", AsBytes(Utf8BytesToGbk({})), {}},
      {"euro sign", AsBytes(Utf8BytesToGbk({0xE2, 0x82, 0xAC})), {0x80}},
      {"character gbk lacks", AsBytes(Utf8BytesToGbk({0xF0, 0x9F, 0x98, 0x80})), {'?'}},
      {"invalid byte", AsBytes(Utf8BytesToGbk({'a', 0xFF, 'b'})), {'a', '?', 'b'}},
      {"truncated sequence at the end", AsBytes(Utf8BytesToGbk({'a', 0xE4, 0xB8})), {'a', '?'}},
      {"text", AsBytes(Utf8TextToGbk("\xE8\x8E\xB7\xE5\x8F\x96")), AsBytes("获取"_gbk)},
      {"text stops at its zero byte", AsBytes(Utf8TextToGbk(Text("a\0b", 3))), {'a'}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

// Results use two bytes per unit, low byte first, and end in a zero unit unless they are empty:
// U+4E2D is {0x2D, 0x4E} followed by {0, 0}. A lead byte with no trail byte becomes U+FFFD,
// written as {0xFD, 0xFF}. Unsupported or negative code pages give an empty array, while code page
// 0 is taken as GBK.
TEST(CodePages, ConvertMultiByteToUtf16WithATerminatingUnit) {
  const ConversionCase cases[] = {
      {"one ascii byte", MultiByteToUtf16({0x41}, 936), {0x41, 0, 0, 0}},
      {"gbk character", MultiByteToUtf16({0xD6, 0xD0}, 936), {0x2D, 0x4E, 0, 0}},
      {"code page 0 is gbk", MultiByteToUtf16({0xD6, 0xD0}, 0), {0x2D, 0x4E, 0, 0}},
      {"utf-8", MultiByteToUtf16({0xE4, 0xB8, 0xAD}, 65001), {0x2D, 0x4E, 0, 0}},
      {"lead byte at the end", MultiByteToUtf16({0x41, 0xB0}, 936), {0x41, 0, 0xFD, 0xFF, 0, 0}},
      {"read up to the first zero byte", MultiByteToUtf16({0x41, 0, 0x42}, 936), {0x41, 0, 0, 0}},
      {"zero byte first", MultiByteToUtf16({0, 0x41}, 936), {}},
      {"empty", MultiByteToUtf16({}, 936), {}},
      {"unsupported code page", MultiByteToUtf16({0x41}, 1252), {}},
      {"negative code page", MultiByteToUtf16({0x41}, -1), {}},
      {"text as utf-8 by default", TextToUtf16("\xE4\xB8\xAD"), {0x2D, 0x4E, 0, 0}},
      {"text as gbk", TextToUtf16("\xD6\xD0", 936), {0x2D, 0x4E, 0, 0}},
      {"passed code page 0 is used", TextToUtf16("\xD6\xD0", 0), {0x2D, 0x4E, 0, 0}},
      {"gbk bytes are invalid utf-8", TextToUtf16("\xD6\xD0"), {0xFD, 0xFF, 0xFD, 0xFF, 0, 0}},
      {"empty text", TextToUtf16(""), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

// Input units are read up to the first zero unit, and no terminator is written. An odd final byte
// still counts as the low half of a unit, and a surrogate that GBK cannot hold becomes '?'.
TEST(CodePages, ConvertUtf16ToMultiByteWithoutATerminator) {
  const ConversionCase cases[] = {
      {"ascii", AsBytes(Utf16ToGbk({0x41, 0})), {0x41}},
      {"gbk character", AsBytes(Utf16ToGbk({0x2D, 0x4E})), {0xD6, 0xD0}},
      {"read up to the first zero unit", AsBytes(Utf16ToGbk({0x41, 0, 0, 0, 0x42, 0})), {0x41}},
      {"zero unit first", AsBytes(Utf16ToGbk({0, 0, 0x41, 0})), {}},
      {"empty", AsBytes(Utf16ToGbk({})), {}},
      {"odd last byte is the low half of a unit",
       AsBytes(Utf16ToGbk({0x41, 0, 0x42})),
       {0x41, 0x42}},
      {"single byte", AsBytes(Utf16ToGbk({0x41})), {0x41}},
      {"lone surrogate", AsBytes(Utf16ToGbk({0x00, 0xD8, 0x41, 0})), {'?', 0x41}},
      {"surrogate pair gbk lacks", AsBytes(Utf16ToGbk({0x3D, 0xD8, 0x00, 0xDE})), {'?'}},
      {"utf-8", Utf16ToMultiByte({0x2D, 0x4E}, 65001), {0xE4, 0xB8, 0xAD}},
      {"text in the ansi code page by default",
       AsBytes(Utf16ToMultiByteText({0x2D, 0x4E})),
       {0xD6, 0xD0}},
      {"unsupported code page", Utf16ToMultiByte({0x41, 0}, 1252), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

} // namespace
