#pragma once
// File names proposed from the service's texts (titles, uploader names) must name a file, not a
// path: separators, the drive colon and control characters become "_". GBK is read character by
// character, so the second byte of a double-byte character is never taken for a separator.

#include "platform/kernel/text_types.h"

[[nodiscard]] Text SafeFileName(const Text& name);
