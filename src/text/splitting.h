#pragma once
// Splitting a text at a separator.

#include "platform/kernel/text_types.h"

#include <optional>

// The pieces between exact (case-sensitive) matches of `separator`, found as FindText finds them.
// Empty pieces count, except after a separator that ends the text. The empty text gives no
// items; an empty separator or one that does not occur gives the whole text. Items past
// `maxItems` are dropped (all are kept when it is omitted; 0 or less keeps none).
TextArray SplitText(const Text& text, const Text& separator = ",",
                    std::optional<int> maxItems = std::nullopt);
