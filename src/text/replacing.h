#pragma once
// Replacing the occurrences of one text in another.

#include "platform/kernel/text_types.h"

#include <optional>

// A copy of `text` with the first `count` matches of `sought` at or after `start` replaced (all
// of them when count is omitted; a count of 0 or less replaces none). The scan goes on behind each
// replaced match, so matches do not overlap; they are found as FindText finds them. An empty
// sought text leaves the text unchanged. Callers usually pass the case flag: it defaults to
// case-sensitive because no parameter may follow one with a default.
Text ReplaceText(const Text& text, const Text& sought, const Text& replacement = {}, int start = 1,
                 std::optional<int> count = std::nullopt, bool caseSensitive = true);
