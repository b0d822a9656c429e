#pragma once
// Colours as the controls take them: r + g * 256 + b * 65536, each part 0 to 255.

#include <cstdint>

constexpr std::int32_t RgbColor(int red, int green, int blue) {
  return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
}
