#pragma once
// What the user types or pastes into the window's boxes. A copied link or value often brings the
// line ending or a tab of its source with it.

#include "platform/kernel/text_types.h"

// Without the spaces, full-width spaces, tabs and line endings (CR, LF) around the text.
[[nodiscard]] Text WithoutBlanksAround(const Text& typed);
