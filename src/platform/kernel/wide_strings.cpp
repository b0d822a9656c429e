/*
 * Wraps the code-page functions in two passes. The first call, with no buffer, learns the size,
 * and the second fills a string of exactly that size. GbkBytesOfUnits walks the characters with
 * gbk::CharacterLength and counts one UTF-16 unit for each character. This matches how the tables
 * decode.
 */
#include "platform/kernel/wide_strings.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/gbk_tables.h"

#include <climits>
#include <cstdint>

std::u16string MultiByteToUtf16String(std::string_view bytes, UINT codePage) {
  // The INT_MAX bound keeps the cast to int on the next line from overflowing.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return {};
  const int length = static_cast<int>(bytes.size());
  const int units = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
  if (units <= 0) return {};
  std::u16string text(static_cast<size_t>(units), u'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), length, text.data(), units);
  return text;
}

std::string Utf16ToMultiByteString(std::u16string_view text, UINT codePage) {
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return {};
  const int length = static_cast<int>(text.size());
  const int size =
      WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

std::size_t GbkBytesOfUnits(std::string_view bytes, std::size_t units) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t offset = 0;
  for (std::size_t unit = 0; unit < units && offset < bytes.size(); ++unit)
    offset += gbk::CharacterLength(data + offset, bytes.size() - offset);
  return offset;
}
