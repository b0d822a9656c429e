#pragma once
// Finding a text inside another. Positions count bytes from 1 and a failed search gives -1.
// Matches are tried only where a character starts: a byte of 0x80 or more starts a double-byte
// character, so a byte is never matched as the second half of one, and a lead byte that ends the
// text ends the scan. Ignoring case folds ASCII letters only. An empty sought text gives 1 when
// the range searched holds at least one byte, otherwise -1. The scans run in linear time.

#include "platform/kernel/text_types.h"

#include <optional>

// The first match at or after `start` (below 1 counts as 1). The scan takes `start` as the start
// of a character.
int FindText(const Text& text, const Text& sought, int start = 1, bool ignoreCase = false);

// The last match lying wholly in bytes 1 to start - 1; an omitted start searches the whole text,
// a start of 1 or less finds nothing.
int FindTextReverse(const Text& text, const Text& sought, std::optional<int> start = std::nullopt,
                    bool ignoreCase = false);
