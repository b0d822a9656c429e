#pragma once
// Strings as the script heap holds them: each UTF-16 unit on its own, written as UTF-8 would write
// that value (surrogates included), so that script string lengths and indexes count UTF-16 units.

#include <string>
#include <string_view>

std::string ToScriptString(std::u16string_view text);
// Sequences that are not such units (a 4-byte sequence from elsewhere becomes a surrogate pair)
// and stray bytes become U+FFFD, one per byte.
std::u16string FromScriptString(std::string_view bytes);
