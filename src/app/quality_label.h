#pragma once
// The label of a quality code of the play-address answers, as the part list shows it.

#include "platform/kernel/text_types.h"

#include <optional>

// Nothing for a code without a label (the empty code included): the label stays as it was.
std::optional<Text> QualityLabelFor(const Text& code);
