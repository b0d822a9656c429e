/*
 * Replaces unsafe single-byte characters with underscores, walking whole GBK characters so that
 * the second byte of a double-byte character is never touched. The two-part form then cuts the
 * stem at a character boundary, so that stem and ending together fit the on-disk byte limit.
 */
#include "app/safe_file_name.h"

#include "platform/kernel/gbk_tables.h"

#include <cstdint>
#include <string_view>

namespace {

// The byte length of the GBK character that starts at `at`, bounded by the bytes left.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  return gbk::CharacterLength(reinterpret_cast<const std::uint8_t*>(text.data() + at),
                              text.size() - at);
}

// The bytes of the longest start of the text, ending at a character boundary, that takes at most
// `maxBytes` bytes on disk.
std::size_t FittingStart(std::string_view text, std::size_t maxBytes) {
  std::size_t at = 0;
  // onDisk counts bytes as the disk stores them, which can differ from the GBK byte count.
  for (std::size_t onDisk = 0; at < text.size();) {
    const std::size_t length = CharacterLength(text, at);
    onDisk += FileNameBytesOnDisk(Text(text.substr(at, length)));
    if (onDisk > maxBytes) break;
    at += length;
  }
  return at;
}

} // namespace

Text SafeFileName(const Text& name) {
  // Built from c_str, so the text ends at its first NUL byte.
  const std::string_view text(name.c_str());
  Text safe;
  safe.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = CharacterLength(text, at);
    const auto byte = static_cast<std::uint8_t>(text[at]);
    // Only single-byte characters are tested, so a double-byte character whose second byte equals
    // '\\' stays whole.
    if (length == 1 &&
        (byte < 0x20 || byte == 0x7F || byte == '/' || byte == '\\' || byte == ':' || byte == '?'))
      safe += '_';
    else safe += text.substr(at, length);
    at += length;
  }
  return safe;
}

Text SafeFileName(const Text& stem, const Text& ending, std::size_t maxBytes) {
  const Text safeStem = SafeFileName(stem);
  const Text safeEnding = SafeFileName(ending);
  const std::size_t endingBytes = FileNameBytesOnDisk(safeEnding);
  // When the ending alone takes maxBytes or more, the stem is dropped and the ending is kept
  // uncut. For example, maxBytes 10 with a 12-byte ending gives stemBytes 0.
  const std::size_t stemBytes = maxBytes > endingBytes ? maxBytes - endingBytes : 0;
  return safeStem.substr(0, FittingStart(safeStem, stemBytes)) + safeEnding;
}

bool FileNameFits(const Text& name) { return FileNameBytesOnDisk(name) <= kLongestFileNameBytes; }
