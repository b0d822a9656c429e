// QR-code pictures decode back, with an independent reader (zbar), to exactly what they encode.

#include "platform/qrcode/qr_picture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zbar.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct GreyPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

std::optional<GreyPicture> ReadPng(const Bytes& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return {};
  image.format = PNG_FORMAT_GRAY;
  GreyPicture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  picture.pixels.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) == 0) return {};
  return picture;
}

// Every QR code zbar finds in the picture, as the bytes it holds.
std::vector<std::string> Decode(const GreyPicture& picture) {
  zbar::ImageScanner scanner;
  scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  // Bytes as they are, not guessed into a character set.
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
  zbar::Image image(picture.width, picture.height, "Y800", picture.pixels.data(),
                    picture.pixels.size());
  scanner.scan(image);
  std::vector<std::string> found;
  for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol)
    found.push_back(symbol->get_data());
  return found;
}

TEST(MakeQrCodePicture, DecodesBackToExactlyTheText) {
  const std::string cases[] = {
      "https://passport.bilibili.com/qrcode/h5/login?oauthKey=c3bd5286a2b40a822f5f60e9bf3f602e",
      "https://127.0.0.1:40123/qrcode/h5/login?oauthKey=a&b=%2F#x", "x",
      std::string("\xB5\xC7\xC2\xBD ") + std::string(1500, 'k'), // GBK bytes and a large version
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 80));
    const Bytes png = MakeQrCodePicture(Text(text));
    const auto picture = ReadPng(png);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, picture->height);
    // Whole modules of 4 pixels, with a white quiet zone of 4 modules all round.
    EXPECT_EQ(picture->width % 4, 0);
    for (int i = 0; i < picture->width * 16; ++i) EXPECT_EQ(picture->pixels[i], 0xFF) << i;
    EXPECT_EQ(Decode(*picture), std::vector<std::string>{text});
  }
}

TEST(MakeQrCodePicture, GivesNothingForAnEmptyTextOrOneTooLong) {
  EXPECT_TRUE(MakeQrCodePicture(Text()).empty());
  // A version 40 code at level L holds 2,953 bytes.
  EXPECT_FALSE(MakeQrCodePicture(Text(std::string(2953, 'a'))).empty());
  EXPECT_TRUE(MakeQrCodePicture(Text(std::string(2954, 'a'))).empty());
}

} // namespace
