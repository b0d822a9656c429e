#pragma once
// Taking part of a text by byte position (from 1) or by trimming its ends. Counts and positions
// out of range are clipped to the text; the results are new texts.

#include "platform/kernel/text_types.h"

// The first / last min(n, length) bytes; n <= 0 gives the empty text.
Text TextLeft(const Text& text, int n);
Text TextRight(const Text& text, int n);

// min(n, length - start + 1) bytes from `start`; empty when start < 1, start > length or n <= 0.
Text TextMid(const Text& text, int start, int n);

// Without leading and trailing ASCII spaces and full-width spaces (0xA1 0xA1). Tabs, CR and LF
// stay. A full-width space counts only where a character starts.
Text TrimSpaces(const Text& text);
