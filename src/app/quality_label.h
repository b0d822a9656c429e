#pragma once
// The label of a quality code of the play-address answers, as the part list and the proposed file
// name show it.

#include "platform/kernel/text_types.h"

// Empty for a code without a label (the empty code included), so that no code ever shows the
// label of another quality.
Text QualityLabelFor(const Text& code);
