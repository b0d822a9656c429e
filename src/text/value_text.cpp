#include "text/value_text.h"

#include "text/gbk_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using text_internal::CharacterLength;

namespace {

constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

template <typename... Arguments> Text Format(const char* format, Arguments... arguments) {
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, format, arguments...);
  return Text(buffer, static_cast<std::size_t>(std::clamp(length, 0, int{sizeof buffer} - 1)));
}

// Reads one character at `position` and moves past it. A full-width form of an ASCII character
// gives that character; any other double-byte character gives 0.
char NextAsciiCharacter(std::string_view text, std::size_t& position) {
  const std::size_t length = CharacterLength(text, position);
  const auto first = static_cast<unsigned char>(text[position]);
  position += length;
  if (length == 1) return first < 0x80 ? static_cast<char>(first) : 0;
  const auto second = static_cast<unsigned char>(text[position - 1]);
  if (first == 0xA3 && second >= 0xA1 && second <= 0xFE) return static_cast<char>(second - 0x80);
  if (first == 0xA1 && second == 0xA1) return ' ';
  return 0;
}

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

} // namespace

Text ToText(std::int32_t value) { return Format("%d", value); }

Text ToText(double value) { return Format("%.13g", value); }

Text ToText(const Bytes& bytes) {
  // Bodies of many megabytes come through here. Each block is searched for the zero and copied
  // while it is still in the cache, so the bytes are read from memory once.
  constexpr std::size_t kBlockBytes = 64 * 1024;
  const auto* characters = reinterpret_cast<const char*>(bytes.data());
  Text text;
  text.reserve(bytes.size());
  for (std::size_t offset = 0; offset < bytes.size(); offset += kBlockBytes) {
    const std::size_t length = std::min(kBlockBytes, bytes.size() - offset);
    const void* zero = std::memchr(characters + offset, 0, length);
    if (zero == nullptr) {
      text.append(characters + offset, length);
      continue;
    }
    text.append(characters + offset, static_cast<const char*>(zero));
    // A short text cut from a large buffer does not keep the buffer's size.
    if (text.size() < bytes.size() / 2) text.shrink_to_fit();
    break;
  }
  return text;
}

std::int32_t ToInteger(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<std::int32_t>(
      std::clamp(std::trunc(value), static_cast<double>(kIntMin), static_cast<double>(kIntMax)));
}

std::int32_t ToInteger(const Text& text) {
  const std::string_view view = TextContent(text);
  std::size_t position = 0;
  const auto next = [&] {
    return position < view.size() ? NextAsciiCharacter(view, position) : '\0';
  };
  char c = next();
  while (IsWhiteSpace(c)) c = next();
  const bool negative = c == '-';
  if (c == '-' || c == '+') c = next();
  std::int64_t magnitude = 0;
  while (c >= '0' && c <= '9') {
    // Past the int32 range the value only needs to stay there.
    magnitude = std::min(magnitude * 10 + (c - '0'), kIntMax + 1);
    c = next();
  }
  return static_cast<std::int32_t>(std::clamp(negative ? -magnitude : magnitude, kIntMin, kIntMax));
}
