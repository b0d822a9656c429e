#pragma once
// ASCII case conversion of GBK text. Only ASCII letters that stand alone change: the second byte
// of a double-byte character can look like a letter and is left as it is.

#include "platform/kernel/text_types.h"

Text ToUpperCase(const Text& text);
Text ToLowerCase(const Text& text);
