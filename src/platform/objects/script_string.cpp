/*
 * Converts between UTF-16 text and the byte form the script heap keeps. ToScriptString writes each
 * 16-bit unit on its own in the one-, two- or three-byte UTF-8 pattern, so the two halves of a
 * surrogate pair become two separate three-byte sequences. FromScriptString reverses this, also
 * accepts four-byte sequences (turning them into a surrogate pair), and gives U+FFFD for each byte
 * that cannot start a complete sequence.
 */
#include "platform/objects/script_string.h"

#include <cstdint>

std::string ToScriptString(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (const char16_t unit : text) {
    if (unit < 0x80) {
      bytes.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
      // Example: U+00E9 gives 0xC0 | 0x03 = C3 and 0x80 | 0x29 = A9.
      bytes.push_back(static_cast<char>(0xC0 | (unit >> 6)));
      bytes.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
      // Units from 0x800 up, lone surrogates included, take three bytes with no pairing, so 0xD83D
      // alone gives ED A0 BD.
      bytes.push_back(static_cast<char>(0xE0 | (unit >> 12)));
      bytes.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
  }
  return bytes;
}

std::u16string FromScriptString(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    std::size_t trailCount;
    char32_t value;
    if (lead < 0x80) {
      trailCount = 0;
      value = lead;
    } else if (lead >= 0xC0 && lead < 0xE0) {
      trailCount = 1;
      value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      trailCount = 2;
      value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF8) {
      trailCount = 3;
      value = lead & 0x07;
    } else {
      text.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    // The last byte needed is at i + trailCount, so a sequence cut off by the end gives U+FFFD for
    // its lead byte only, and decoding resumes at the next byte.
    if (i + trailCount >= bytes.size()) {
      text.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    bool wellFormed = true;
    for (std::size_t k = 1; k <= trailCount; ++k) {
      const auto trail = static_cast<std::uint8_t>(bytes[i + k]);
      if ((trail & 0xC0) != 0x80) {
        wellFormed = false;
        break;
      }
      value = (value << 6) | (trail & 0x3F);
    }
    // After a bad trail byte or a value past U+10FFFF, only the lead byte is consumed and the
    // bytes after it are decoded afresh. Encoded surrogates pass through as their own unit, so
    // lone surrogates written by ToScriptString come back unchanged.
    if (!wellFormed || value > 0x10FFFF) {
      text.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    // Example: F0 9F 98 80 decodes to 0x1F600, minus 0x10000 is 0xF600, giving 0xD800 + 0x3D =
    // 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (value >= 0x10000) {
      value -= 0x10000;
      text.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
    } else {
      text.push_back(static_cast<char16_t>(value));
    }
    i += trailCount + 1;
  }
  return text;
}
