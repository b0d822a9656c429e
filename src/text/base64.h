#pragma once
// Base64 with the standard alphabet and "=" padding, no line breaks (RFC 4648, section 4).

#include "platform/kernel/text_types.h"

Text Base64Encode(const Bytes& bytes);
