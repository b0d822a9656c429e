/*
 * Copies the bytes that TextContent shows for a text into a new Bytes value.
 */
#include "text/value_bytes.h"

#include "text/gbk_text.h"

Bytes ToBytes(const Text& text) {
  const std::string_view view = TextContent(text);
  return Bytes(view.begin(), view.end());
}
