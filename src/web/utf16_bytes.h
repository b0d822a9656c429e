#pragma once
// UTF-16 in Bytes, as the WinHTTP client hands its texts to WinHTTP.

#include "platform/kernel/text_types.h"

// The GBK text as UTF-16LE followed by one zero unit; the empty text gives empty Bytes. With
// `cutAtNul` the zero unit is dropped (Utf16UpToNul).
Bytes GbkToUtf16(const Text& text, bool cutAtNul = false);

// The whole 16-bit units before the first zero unit (an odd last byte is dropped); fewer than two
// bytes give empty Bytes. With `appendNul` a non-empty result gets two zero bytes added.
Bytes Utf16UpToNul(const Bytes& utf16, bool appendNul = false);
