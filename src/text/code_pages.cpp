/*
 * Converts between a code page and UTF-16 with the platform's two-step calls: the first call
 * measures and the second fills a buffer of that size. UTF-16 is copied into Bytes as raw
 * little-endian units. The GBK and UTF-8 helpers chain the two directions.
 */
#include "text/code_pages.h"

#include "platform/kernel/codepage.h"
#include "text/value_bytes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

static_assert(std::endian::native == std::endian::little, "UTF-16 units are copied as they lie");

Bytes MultiByteToUtf16(const Bytes& bytes, int codePage) {
  // The string's own terminator ends the input for a source length of -1.
  const std::string data(bytes.begin(), bytes.end());
  // Such input would convert to nothing but a terminator, so empty Bytes are returned instead.
  if (data.empty() || data.front() == '\0') return {};
  const auto page = static_cast<UINT>(codePage);
  const int units = MultiByteToWideChar(page, 0, data.c_str(), -1, nullptr, 0);
  if (units <= 0) return {};
  std::u16string wide(static_cast<std::size_t>(units), u'\0');
  MultiByteToWideChar(page, 0, data.c_str(), -1, wide.data(), units);
  // A source length of -1 makes the count include the terminator, so the result keeps one zero
  // unit: "ab" gives 3 units, 6 bytes.
  Bytes result(wide.size() * 2);
  std::memcpy(result.data(), wide.data(), result.size());
  return result;
}

Bytes TextToUtf16(const Text& text, int codePage) {
  return MultiByteToUtf16(ToBytes(text), codePage);
}

Bytes Utf16ToMultiByte(const Bytes& bytes, int codePage) {
  if (bytes.empty()) return {};
  // Whole units with a zero unit behind them, so that reading stops inside the copy even when
  // the input has an odd length or no zero unit.
  std::u16string wide((bytes.size() + 1) / 2, u'\0');
  std::memcpy(wide.data(), bytes.data(), bytes.size());
  if (lstrlenW(wide.c_str()) == 0) return {};
  const auto page = static_cast<UINT>(codePage);
  const int size = WideCharToMultiByte(page, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  Bytes buffer(static_cast<std::size_t>(size), 0);
  WideCharToMultiByte(page, 0, wide.c_str(), -1, reinterpret_cast<char*>(buffer.data()), size,
                      nullptr, nullptr);
  // The measured size counts the terminating zero, and cutting at the first zero drops it.
  buffer.erase(std::find(buffer.begin(), buffer.end(), 0), buffer.end());
  return buffer;
}

Text Utf16ToMultiByteText(const Bytes& bytes, int codePage) {
  return ReadValueFromBytes<Text>(Utf16ToMultiByte(bytes, codePage));
}

Text Utf16ToGbk(const Bytes& bytes) { return Utf16ToMultiByteText(bytes, 936); }

Text Utf8TextToGbk(const Text& text) { return Utf16ToGbk(TextToUtf16(text, 65001)); }

Text Utf8BytesToGbk(const Bytes& bytes) { return Utf16ToGbk(MultiByteToUtf16(bytes, 65001)); }
