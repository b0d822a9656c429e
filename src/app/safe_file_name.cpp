#include "app/safe_file_name.h"

#include "platform/kernel/gbk_tables.h"

#include <cstdint>
#include <string_view>

namespace {

// The bytes of the first `count` characters of the text, or all of it when it holds fewer.
std::size_t BytesOfCharacters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (; count > 0 && at < text.size(); --count)
    at += gbk::CharacterLength(reinterpret_cast<const std::uint8_t*>(text.data() + at),
                               text.size() - at);
  return at;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count)
    at += gbk::CharacterLength(reinterpret_cast<const std::uint8_t*>(text.data() + at),
                               text.size() - at);
  return count;
}

} // namespace

Text SafeFileName(const Text& name) {
  const std::string_view text(name.c_str());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  Text safe;
  safe.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = gbk::CharacterLength(bytes + at, text.size() - at);
    const std::uint8_t byte = bytes[at];
    if (length == 1 &&
        (byte < 0x20 || byte == 0x7F || byte == '/' || byte == '\\' || byte == ':' || byte == '?'))
      safe += '_';
    else safe += text.substr(at, length);
    at += length;
  }
  return safe;
}

Text SafeFileName(const Text& stem, const Text& extension, std::size_t maxUnits) {
  const Text safeStem = SafeFileName(stem);
  const Text safeExtension = SafeFileName(extension);
  const std::size_t extensionUnits = CharacterCount(safeExtension);
  const std::size_t stemUnits = maxUnits > extensionUnits ? maxUnits - extensionUnits : 0;
  return safeStem.substr(0, BytesOfCharacters(safeStem, stemUnits)) + safeExtension;
}
