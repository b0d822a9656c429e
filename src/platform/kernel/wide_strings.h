#pragma once
// Whole strings through the code-page functions, for code that holds UTF-16 as std::u16string:
// no terminator on either side, sized by a query first. Input longer than an int can count, or
// that the code page refuses, converts to nothing.

#include "platform/kernel/codepage.h"

#include <cstddef>
#include <string>
#include <string_view>

[[nodiscard]] std::u16string MultiByteToUtf16String(std::string_view bytes, UINT codePage);
[[nodiscard]] std::string Utf16ToMultiByteString(std::u16string_view text, UINT codePage);

// How many bytes at the start of GBK text decode to its first `units` UTF-16 units; all of them
// when it decodes to fewer.
[[nodiscard]] std::size_t GbkBytesOfUnits(std::string_view bytes, std::size_t units);

inline std::string Utf16ToUtf8(std::u16string_view text) {
  return Utf16ToMultiByteString(text, CP_UTF8);
}
inline std::u16string Utf8ToUtf16(std::string_view bytes) {
  return MultiByteToUtf16String(bytes, CP_UTF8);
}
