#pragma once
// File names proposed from the service's texts (titles, uploader names) must name a file, not a
// path: separators, the drive colon and control characters become "_", and so does "?", which
// stands for a character that GBK lacks and which file dialogs and shells read as a wildcard. GBK
// is read character by character, so the second byte of a double-byte character is never taken
// for a separator.
//
// They must also fit in a folder entry, which counts the bytes a name takes on disk: a Chinese
// character takes two bytes in GBK but three there.

#include "platform/fs/path_mapping.h"
#include "platform/kernel/text_types.h"

#include <cstddef>

[[nodiscard]] Text SafeFileName(const Text& name);

// The safe name of `stem` + `ending`, with the stem cut at a character boundary so that the whole
// takes at most `maxBytes` bytes on disk; the ending is kept whole.
[[nodiscard]] Text SafeFileName(const Text& stem, const Text& ending,
                                std::size_t maxBytes = kLongestFileNameBytes);

// True when the name fits in a folder entry.
[[nodiscard]] bool FileNameFits(const Text& name);
