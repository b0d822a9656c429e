#pragma once
// The program's value types for text and bytes.
//
// Text is a byte string in code page 936 (GBK). Lengths and positions count bytes; a Text ends at
// its first zero byte, so routines that take one read no further. Bytes carries its own length and
// may hold zero bytes anywhere. For both, empty and missing are the same.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using Text = std::string;
using Bytes = std::vector<std::uint8_t>;
using TextArray = std::vector<Text>;

// The bytes of a Text up to its first zero byte: what a routine that takes the Text reads.
inline std::string_view TextContent(const Text& text) { return std::string_view(text.c_str()); }
