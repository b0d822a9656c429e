/*
 * Decodes PNG bytes to one grey byte per pixel with libpng's simplified API, then scans those
 * pixels with zbar for QR codes only and returns each symbol's data. Any decode failure gives an
 * empty list, just as a picture without codes does.
 */
#include "support/qr_reader.h"

#include <png.h>
#include <zbar.h>

namespace testing_support {

std::optional<GreyPicture> ReadGreyPng(const std::vector<std::uint8_t>& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return {};
  image.format = PNG_FORMAT_GRAY;
  GreyPicture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  // Sized after the format is switched to grey, so it is width times height bytes, which matches
  // the zero row stride given below.
  picture.pixels.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) == 0) return {};
  return picture;
}

std::vector<std::string> ReadQrCodes(const std::vector<std::uint8_t>& png) {
  auto picture = ReadGreyPng(png);
  if (!picture) return {};
  zbar::ImageScanner scanner;
  scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  // The bytes as they are, not guessed into a character set.
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
  zbar::Image grey(picture->width, picture->height, "Y800", picture->pixels.data(),
                   picture->pixels.size());
  scanner.scan(grey);
  std::vector<std::string> found;
  for (auto symbol = grey.symbol_begin(); symbol != grey.symbol_end(); ++symbol)
    found.push_back(symbol->get_data());
  return found;
}

} // namespace testing_support
