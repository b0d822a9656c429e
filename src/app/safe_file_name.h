#pragma once
// File names proposed from the service's texts (titles, uploader names) must name a file, not a
// path: separators, the drive colon and control characters become "_", and so does "?", which
// stands for a character that GBK lacks and which file dialogs and shells read as a wildcard. GBK
// is read character by character, so the second byte of a double-byte character is never taken
// for a separator.

#include "platform/kernel/text_types.h"

#include <cstddef>

[[nodiscard]] Text SafeFileName(const Text& name);

// The safe name of `stem` + `extension`, with the stem cut at a character boundary so that the
// whole holds at most `maxUnits` UTF-16 units (each GBK character is one); the extension is kept
// whole.
[[nodiscard]] Text SafeFileName(const Text& stem, const Text& extension, std::size_t maxUnits);
