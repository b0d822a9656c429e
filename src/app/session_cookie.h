#pragma once
// The session cookie cut back to its SESSDATA pair, as a lookup of several parts leaves it after
// each part.

#include "platform/kernel/text_types.h"

// "SESSDATA=" and the value of the last SESSDATA pair, without the pairs behind it; "SESSDATA="
// alone when the cookie has none.
Text SessdataPairOnly(const Text& cookie);
