#pragma once

#include "platform/kernel/text_types.h"

// Puts the text on the clipboard; 1 when the clipboard now holds it, else 0.
int SetClipboardText(const Text& text);
