#pragma once
// Comparing texts byte by byte (bytes as unsigned values).

#include "platform/kernel/text_types.h"

// -1, 0 or 1 as a sorts before, equal to or after b; without case sensitivity ASCII letters are
// compared as lower case (see ToLowerCase).
int CompareText(const Text& a, const Text& b, bool caseSensitive);

bool TextStartsWith(const Text& text, const Text& prefix);
