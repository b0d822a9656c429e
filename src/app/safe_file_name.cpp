#include "app/safe_file_name.h"

#include "platform/kernel/gbk_tables.h"

#include <cstdint>
#include <string_view>

Text SafeFileName(const Text& name) {
  const std::string_view text(name.c_str());
  Text safe;
  safe.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (gbk::IsLeadByte(byte) && i + 1 < text.size()) {
      safe += text.substr(i, 2);
      ++i;
    } else if (byte < 0x20 || byte == 0x7F || byte == '/' || byte == '\\' || byte == ':') {
      safe += '_';
    } else {
      safe += text[i];
    }
  }
  return safe;
}
