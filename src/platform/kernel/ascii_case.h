#pragma once
// Case folding of ASCII letters only, as the program's names and keys compare. Bytes of GBK
// characters are left alone by it, but a caller must still step over a double-byte character
// whole, as its second byte can fall in the ASCII letter range.

#include <algorithm>
#include <string_view>

template <typename Char> constexpr Char ToAsciiLower(Char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <typename Char> constexpr Char ToAsciiUpper(Char c) {
  return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c;
}

// Equal but for the case of ASCII letters. For ASCII and UTF-8 text, where no byte of a longer
// character falls in the letter range; GBK text has to step over its characters.
inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b,
                            [](char x, char y) { return ToAsciiLower(x) == ToAsciiLower(y); });
}
