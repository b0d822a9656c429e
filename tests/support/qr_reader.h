#pragma once
// Reads QR codes out of a PNG picture with an independent reader (zbar), for tests of pictures
// that the program makes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct GreyPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels; // one byte per pixel, row by row, 255 white
};

// The picture in grey; none when the bytes are no PNG picture.
std::optional<GreyPicture> ReadGreyPng(const std::vector<std::uint8_t>& png);

// The bytes of every QR code found in the picture; none when the bytes are no PNG picture.
std::vector<std::string> ReadQrCodes(const std::vector<std::uint8_t>& png);

} // namespace testing_support
