#pragma once
// How the text routines read a Text: it ends at its first zero byte, and a byte of 0x80 or more
// starts a double-byte character, except as the last byte, where it stands alone. Only the
// routines of this folder use these helpers.

#ifndef ORVANE_TEXT_INTERNAL
#error only the text library includes this header
#endif

#include "platform/kernel/ascii_case.h"
#include "platform/kernel/text_types.h"

#include <cstddef>
#include <string_view>

namespace text_internal {

inline bool StartsDoubleByte(char byte) { return static_cast<unsigned char>(byte) >= 0x80; }

// 2 for a lead byte with a byte behind it, otherwise 1.
inline std::size_t CharacterLength(std::string_view text, std::size_t position) {
  return StartsDoubleByte(text[position]) && position + 1 < text.size() ? 2 : 1;
}

} // namespace text_internal
