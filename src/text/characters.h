#pragma once
// Single bytes of a text, its length, and texts of spaces.

#include "platform/kernel/text_types.h"

// The byte at `position` (from 1) as a signed value, -128 to 127; 0 outside the text.
int CharCode(const Text& text, int position = 1);

// The one-byte text of the low eight bits of `code`; a zero byte gives the empty text.
Text CharFromCode(int code);

// Bytes before the first zero byte.
int TextLength(const Text& text);

// n spaces; n <= 0 gives the empty text.
Text BlankText(int n);
