#pragma once
// Numbers and byte arrays as text, and text as a number.

#include "platform/kernel/text_types.h"

#include <cstdint>

// "%d".
Text ToText(std::int32_t value);
// "%.13g".
Text ToText(double value);
// The bytes up to the first zero byte.
Text ToText(const Bytes& bytes);

// Truncated toward zero; values beyond the int32 range give its nearest end, NaN gives 0.
std::int32_t ToInteger(double value);

// Full-width forms of ASCII characters (0xA3 0xA1 to 0xA3 0xFE, and the full-width space 0xA1
// 0xA1) read as their ASCII characters; then leading white space, an optional sign and decimal
// digits up to the first other character. No digits give 0; a value beyond the int32 range gives
// its nearest end.
std::int32_t ToInteger(const Text& text);
