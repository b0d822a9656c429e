#pragma once
// Reads QR codes out of a PNG picture with an independent reader (zbar), for tests of pictures
// that the program makes.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// The bytes of every QR code found in the picture; none when the bytes are no PNG picture.
std::vector<std::string> ReadQrCodes(const std::vector<std::uint8_t>& png);

} // namespace testing_support
