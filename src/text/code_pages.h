#pragma once
// Conversions between GBK text, UTF-8 and UTF-16 through the platform's code-page functions.
// UTF-16 travels as Bytes of 16-bit little-endian units. Code pages are the Windows numbers:
// 936 (GBK), 65001 (UTF-8) and 0 (the ANSI code page, GBK here). Empty input gives empty output,
// and so does a failed conversion; nothing is reported.

#include "platform/kernel/text_types.h"

// The text in `codePage`, read up to its first zero byte, as UTF-16 ending in one zero unit that
// counts in the length.
Bytes MultiByteToUtf16(const Bytes& bytes, int codePage);

// MultiByteToUtf16 of the text's bytes; read as UTF-8 unless a code page is passed.
Bytes TextToUtf16(const Text& text, int codePage = 65001);

// UTF-16, read up to its first zero unit, in `codePage`, without a terminating zero. An odd last
// byte is the low half of one more unit. Characters the code page lacks become "?".
Bytes Utf16ToMultiByte(const Bytes& bytes, int codePage);

// Utf16ToMultiByte's result as a Text; in the ANSI code page unless one is passed.
Text Utf16ToMultiByteText(const Bytes& bytes, int codePage = 0);

Text Utf16ToGbk(const Bytes& bytes);

// UTF-8 (as web answers arrive) to GBK, up to the first zero byte.
Text Utf8TextToGbk(const Text& text);
Text Utf8BytesToGbk(const Bytes& bytes);
