/*
 * Converts between UTF-16 and UTF-8 through the program's own code-page functions, in two passes:
 * a size query, then the fill.
 */
#include "platform/http/wide_text.h"

#include "platform/kernel/codepage.h"

namespace http {

std::string ToUtf8(std::u16string_view text) {
  // Empty text returns early because the converters reject a source length of 0 as an invalid
  // parameter.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  // The buffer is sized by the first pass, so the second fills it exactly.
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), needed, nullptr, nullptr);
  return bytes;
}

std::u16string FromUtf8(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int needed = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
  std::u16string text(static_cast<std::size_t>(needed), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, text.data(), needed);
  return text;
}

} // namespace http
