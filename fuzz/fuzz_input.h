#pragma once
// What every fuzz target shares: the input cut into fields, and a check that stops the run when a
// property the code promises does not hold.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// The input cut at every 0x1F byte (the ASCII unit separator, rare in real text), so that a whole
// sample file is a seed of its own: its content becomes the first field. Fields past those given
// are empty.
class FuzzInput {
public:
  FuzzInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (;;) {
      const std::size_t separator = input.find('\x1F', start);
      fields_.emplace_back(input.substr(start, separator - start));
      if (separator == std::string_view::npos) break;
      start = separator + 1;
    }
  }

  const std::string& Field(std::size_t index) const {
    static const std::string empty;
    return index < fields_.size() ? fields_[index] : empty;
  }

  std::size_t FieldCount() const { return fields_.size(); }

  // The field's first four bytes as a little-endian int32, 0 when it has none.
  std::int32_t Number(std::size_t index) const {
    const std::string& field = Field(index);
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < field.size() && i < 4; ++i)
      value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(field[i])) << (8 * i);
    std::int32_t number;
    std::memcpy(&number, &value, sizeof number);
    return number;
  }

  // The field's first byte, 0 when it has none: for choosing flags and modes.
  std::uint8_t Byte(std::size_t index) const {
    const std::string& field = Field(index);
    return field.empty() ? 0 : static_cast<std::uint8_t>(field[0]);
  }

private:
  std::vector<std::string> fields_;
};

// Ends the run with a report when a promised property does not hold; the fuzzer keeps the input.
inline void Check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property does not hold: %s\n", property);
  std::abort();
}

} // namespace fuzz
