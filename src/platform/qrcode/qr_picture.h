#pragma once
// QR-code pictures made on this machine, so that what they encode never leaves it.

#include "platform/kernel/text_types.h"

// The text's bytes as one QR code of the smallest version that holds them, with the lowest error
// correction (L): black modules of 4 × 4 pixels on white, inside the quiet zone of 4 modules that
// scanners need, as a PNG file. Empty for an empty text or one too long for a QR code.
Bytes MakeQrCodePicture(const Text& text);
