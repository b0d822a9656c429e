/*
 * Converts GBK text to UTF-16 bytes and cuts UTF-16 bytes at their first zero unit.
 */
#include "web/utf16_bytes.h"

#include "text/code_pages.h"
#include "text/value_bytes.h"

Bytes GbkToUtf16(const Text& text, bool cutAtNul) {
  const Bytes utf16 = MultiByteToUtf16(ToBytes(text), 936);
  return cutAtNul ? Utf16UpToNul(utf16) : utf16;
}

Bytes Utf16UpToNul(const Bytes& utf16, bool appendNul) {
  std::size_t end = 0;
  while (end + 1 < utf16.size() && (utf16[end] != 0 || utf16[end + 1] != 0)) end += 2;
  Bytes units(utf16.begin(), utf16.begin() + static_cast<std::ptrdiff_t>(end));
  if (appendNul && !units.empty()) units.insert(units.end(), {0, 0});
  return units;
}
