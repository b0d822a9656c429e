#pragma once
// The folder in which outside libraries are looked for first (see outside_function.h).

#include "platform/kernel/text_types.h"

// Sets the folder, a Windows-style path; a trailing "\" is added when it has none. Functions that
// are already bound stay bound to what they were bound to.
void SetDllLoadFolder(const Text& folder);

// The folder last set, with its trailing "\"; "" before any was set.
[[nodiscard]] Text GetDllLoadFolder();
