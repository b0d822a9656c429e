/*
 * Tests MultiByteToWideChar and WideCharToMultiByte for GBK (936, with code page 0 acting the
 * same) and UTF-8 (65001), plus lstrlenW. The two helpers make the usual pair of calls: a size
 * query with a null buffer, then a conversion into a buffer of exactly that size whose count must
 * match. Bad input never fails the call; it turns into U+FFFD or '?'.
 */
#include "platform/kernel/codepage.h"
#include "platform/kernel/last_error.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// With length -1 the terminating zero is converted and counted too, so the result ends in a zero
// unit. A needed of 0 leaves the string empty and skips the second call.
std::u16string ToWide(UINT codePage, const std::string& bytes, int length) {
  const int needed = MultiByteToWideChar(codePage, 0, bytes.c_str(), length, nullptr, 0);
  std::u16string wide(static_cast<size_t>(needed), u'\0');
  if (needed > 0) {
    EXPECT_EQ(needed, MultiByteToWideChar(codePage, 0, bytes.c_str(), length, wide.data(), needed));
  }
  return wide;
}

// usedDefault tells whether some character had to be written as the default '?'. The count is
// passed explicitly, so no terminator is added.
std::string ToMultiByte(UINT codePage, const std::u16string& wide, BOOL* usedDefault = nullptr) {
  const int length = static_cast<int>(wide.size());
  const int needed =
      WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(needed), '\0');
  if (needed > 0) {
    EXPECT_EQ(needed, WideCharToMultiByte(codePage, 0, wide.data(), length, bytes.data(), needed,
                                          nullptr, usedDefault));
  }
  return bytes;
}

struct DecodeCase {
  const char* name;
  UINT codePage;
  std::string bytes;
  int length; // -1: up to and including the terminating zero
  std::u16string expected;
};

TEST(MultiByteToWideChar, DecodesLikeTheWindowsCodePages) {
  // A lone lead byte, or one with a bad trail, gives U+FFFD, and a trail below 0x80 is kept as its
  // own character. An unmapped but well-formed pair gives one U+FFFD. In UTF-8 each byte of an
  // overlong or surrogate sequence gives its own U+FFFD, but a truncated sequence gives a single
  // one.
  const DecodeCase cases[] = {
      {"ascii with terminator", 936, "A", -1, std::u16string(u"A\0", 2)},
      {"gbk double byte", 936, "\xD6\xD0", 2, u"\u4E2D"},
      {"0x80 is the euro sign", 936, "\x80", 1, u"\u20AC"},
      {"0xFF is invalid", 936, "\xFF", 1, u"\uFFFD"},
      {"lead byte before the terminator", 936, "\xB0", -1, std::u16string(u"\uFFFD\0", 2)},
      {"lead byte with an invalid trail", 936, "\x81\x7F", 2, u"\uFFFD\x7F"},
      {"lead byte at the end of a counted input", 936, "a\xB0", 2, u"a\uFFFD"},
      {"unmapped pair is one character", 936, "\xAA\xA1\xD6\xD0", 4, u"\uFFFD\u4E2D"},
      {"unmapped pair with a second byte below 0x80", 936, "\xA1\x40x", 3, u"\uFFFDx"},
      {"code page 0 is gbk", 0, "\xD6\xD0", 2, u"\u4E2D"},
      {"embedded zero with a count", 936, std::string("a\0b", 3), 3, std::u16string(u"a\0b", 3)},
      {"utf-8 three bytes", 65001, "\xE4\xB8\xAD", 3, u"\u4E2D"},
      {"utf-8 four bytes", 65001, "\xF0\x9F\x98\x80", 4, u"\U0001F600"},
      {"utf-8 overlong", 65001, "\xC0\x80", 2, u"\uFFFD\uFFFD"},
      {"utf-8 truncated", 65001, "\xE4\xB8", 2, u"\uFFFD"},
      {"utf-8 truncated then ascii", 65001, "\xE4\xB8Z", 3, u"\uFFFDZ"},
      {"utf-8 encoded surrogate", 65001, "\xED\xA0\x80", 3, u"\uFFFD\uFFFD\uFFFD"},
      {"utf-8 stray trail", 65001, "\x80x", 2, u"\uFFFDx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToWide(c.codePage, c.bytes, c.length), c.expected) << c.name;
  }
}

struct EncodeCase {
  const char* name;
  UINT codePage;
  std::u16string wide;
  std::string expected;
  BOOL usedDefault;
};

TEST(WideCharToMultiByte, EncodesLikeTheWindowsCodePages) {
  // A character GBK lacks, including a whole surrogate pair or a lone surrogate, becomes a single
  // '?' and sets usedDefault. UTF-8 writes a lone surrogate as EF BF BD without counting that as a
  // default.
  const EncodeCase cases[] = {
      {"gbk double byte", 936, u"\u4E2D", "\xD6\xD0", FALSE},
      {"euro sign", 936, u"\u20AC", "\x80", FALSE},
      {"character gbk lacks", 936, u"a\u0E01b", "a?b", TRUE},
      {"surrogate pair is one character", 936, u"\U0001F600", "?", TRUE},
      {"lone surrogate", 936, u"\xD800x", "?x", TRUE},
      {"code page 0 is gbk", 0, u"\u4E2D", "\xD6\xD0", FALSE},
      {"utf-8", 65001, u"\u4E2D\U0001F600", "\xE4\xB8\xAD\xF0\x9F\x98\x80", FALSE},
      {"utf-8 lone surrogate", 65001, u"\xDC00", "\xEF\xBF\xBD", FALSE},
  };
  for (const auto& c : cases) {
    // 2 is neither TRUE nor FALSE, so the check below proves the function wrote the flag.
    BOOL usedDefault = 2;
    EXPECT_EQ(ToMultiByte(c.codePage, c.wide, &usedDefault), c.expected) << c.name;
    EXPECT_EQ(usedDefault, c.usedDefault) << c.name;
  }
}

TEST(MultiByteToWideChar, SizeQueryExactBufferAndOneTooShort) {
  const char* source = "\xD6\xD0x"; // two characters and the terminator
  // The count is in UTF-16 units with the terminator: one for the double-byte character, one for x
  // and one for the zero, giving 3.
  EXPECT_EQ(MultiByteToWideChar(936, 0, source, -1, nullptr, 0), 3);

  std::array<WCHAR, 5> buffer;
  buffer.fill(u'#');
  // A success must overwrite this value with ERROR_SUCCESS.
  SetLastError(12345);
  EXPECT_EQ(MultiByteToWideChar(936, 0, source, -1, buffer.data(), 3), 3);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(buffer.data(), 4), std::u16string(u"\u4E2Dx\0#", 4));

  // One unit too short: the units that fit are written, and nothing past the given size.
  buffer.fill(u'#');
  // With room for 2 of the 3 units, the call returns 0 yet fills both slots and leaves buffer[2]
  // as '#'.
  EXPECT_EQ(MultiByteToWideChar(936, 0, source, -1, buffer.data(), 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(buffer.data(), 3), u"\u4E2Dx#");
}

TEST(WideCharToMultiByte, SizeQueryExactBufferAndOneTooShort) {
  const WCHAR source[] = u"\u4E2Dx";
  EXPECT_EQ(WideCharToMultiByte(936, 0, source, -1, nullptr, 0, nullptr, nullptr), 4);

  std::array<char, 6> buffer;
  buffer.fill('#');
  EXPECT_EQ(WideCharToMultiByte(936, 0, source, -1, buffer.data(), 4, nullptr, nullptr), 4);
  EXPECT_EQ(std::string(buffer.data(), 5), std::string("\xD6\xD0x\0#", 5));

  // Too short by one byte, and by the second byte of the double-byte character: the bytes that
  // fit are written, and nothing spills over.
  const struct {
    int size;
    std::string written;
  } shortBuffers[] = {{3, "\xD6\xD0x#"}, {1, "\xD6#"}};
  // Each expected string ends with the first '#', which shows that no byte was written at or past
  // the given size.
  for (const auto& c : shortBuffers) {
    buffer.fill('#');
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(WideCharToMultiByte(936, 0, source, -1, buffer.data(), c.size, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER) << c.size;
    EXPECT_EQ(std::string(buffer.data(), c.written.size()), c.written) << c.size;
  }
}

TEST(CodePageFunctions, RejectBadArguments) {
  WCHAR wide[4];
  char narrow[4];
  struct Case {
    const char* name;
    int result;
  };
  // Each result is taken while the array is built, before the SetLastError in the loop, so the
  // loop checks only return values. The last error is checked once, on the fresh call after it.
  const Case cases[] = {
      {"null source", MultiByteToWideChar(936, 0, nullptr, -1, wide, 4)},
      {"zero length", MultiByteToWideChar(936, 0, "a", 0, wide, 4)},
      {"unsupported code page", MultiByteToWideChar(1252, 0, "a", -1, wide, 4)},
      {"null buffer with a size", MultiByteToWideChar(936, 0, "a", -1, nullptr, 4)},
      {"negative size", MultiByteToWideChar(936, 0, "a", -1, wide, -1)},
      {"wide null source", WideCharToMultiByte(936, 0, nullptr, -1, narrow, 4, nullptr, nullptr)},
      {"wide unsupported code page",
       WideCharToMultiByte(437, 0, u"a", -1, narrow, 4, nullptr, nullptr)},
  };
  for (const auto& c : cases) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(c.result, 0) << c.name;
  }
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", -1, wide, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CodePageFunctions, EveryGbkCharacterRoundTrips) {
  // Each valid double-byte code must come back as itself: the two tables agree.
  int checked = 0;
  // Lead bytes 0x81..0xFE and trail bytes 0x40..0xFE cover every two-byte code. A pair that
  // decodes to U+FFFD or to two units, such as one with trail 0x7F, is skipped.
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string wide = ToWide(936, code, 2);
      if (wide == u"\uFFFD" || wide.size() != 1) continue;
      ++checked;
      ASSERT_EQ(ToMultiByte(936, wide), code) << std::hex << lead << " " << trail;
    }
  }
  // A floor on the count, so a decoder that turned nearly everything into U+FFFD cannot pass just
  // by having its codes skipped.
  EXPECT_GT(checked, 21000);
}

TEST(lstrlenW, CountsUnitsBeforeTheFirstZero) {
  // A null pointer counts as 0, and counting stops at the first zero unit, so "ab\0c" gives 2.
  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_EQ(lstrlenW(u""), 0);
  EXPECT_EQ(lstrlenW(u"ab\0c"), 2);
}

} // namespace
