/*
 * Converts only the bytes that start a character, and carries a flag marking the byte behind a
 * double-byte lead.
 */
#include "text/letter_case.h"

#include "text/gbk_text.h"

namespace {

template <typename Convert> Text MapSingleBytes(const Text& text, Convert convert) {
  Text result(TextContent(text));
  bool trail = false;
  for (char& byte : result) {
    if (!trail) byte = convert(byte);
    // A lead byte marks the next byte as a trail, and a trail never starts a new pair.
    trail = !trail && text_internal::StartsDoubleByte(byte);
  }
  return result;
}

} // namespace

Text ToUpperCase(const Text& text) { return MapSingleBytes(text, ToAsciiUpper<char>); }

Text ToLowerCase(const Text& text) { return MapSingleBytes(text, ToAsciiLower<char>); }
