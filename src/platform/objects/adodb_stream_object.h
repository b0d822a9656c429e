#pragma once
// The "Adodb.Stream" automation object, as far as turning bytes in a named character set into
// text goes. Characters are decoded with iconv; bytes that are not valid in the character set
// become U+FFFD.
//
// Members: Type (1 bytes, 2 text; changed only at position 0), Mode, Open, Write (byte arrays, in
// byte mode), Position, Charset ("Unicode", the default, is UTF-16LE), ReadText (from the position
// to the end, in text mode; a leading byte-order mark is skipped; fails for a charset that iconv
// does not know), Close.

#include "platform/com/variant.h"

ObjectRef CreateAdodbStreamObject();
