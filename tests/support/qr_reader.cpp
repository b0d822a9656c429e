#include "support/qr_reader.h"

#include <png.h>
#include <zbar.h>

namespace testing_support {

std::vector<std::string> ReadQrCodes(const std::vector<std::uint8_t>& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return {};
  image.format = PNG_FORMAT_GRAY;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return {};

  zbar::ImageScanner scanner;
  scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  // The bytes as they are, not guessed into a character set.
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
  zbar::Image grey(image.width, image.height, "Y800", pixels.data(), pixels.size());
  scanner.scan(grey);
  std::vector<std::string> found;
  for (auto symbol = grey.symbol_begin(); symbol != grey.symbol_end(); ++symbol)
    found.push_back(symbol->get_data());
  return found;
}

} // namespace testing_support
