#pragma once
// Case folding of ASCII letters only, as the program's names and keys compare. Bytes of GBK
// characters are left alone by it, but a caller must still step over a double-byte character
// whole, as its second byte can fall in the ASCII letter range.

constexpr char ToAsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
