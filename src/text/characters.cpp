/*
 * Reads single bytes and the length of a text up to its first zero byte, and builds one-byte texts
 * and texts of spaces.
 */
#include "text/characters.h"

#include "text/gbk_text.h"

#include <cstdint>

int CharCode(const Text& text, int position) {
  const std::string_view view = TextContent(text);
  if (position < 1 || static_cast<std::size_t>(position) > view.size()) return 0;
  // Through int8_t, bytes of 0x80 and up come out negative: 0xB0 gives -80.
  return static_cast<std::int8_t>(view[static_cast<std::size_t>(position) - 1]);
}

Text CharFromCode(int code) {
  const char byte = static_cast<char>(code & 0xFF);
  return byte == 0 ? Text() : Text(1, byte);
}

int TextLength(const Text& text) { return static_cast<int>(TextContent(text).size()); }

Text BlankText(int n) { return n <= 0 ? Text() : Text(static_cast<std::size_t>(n), ' '); }
