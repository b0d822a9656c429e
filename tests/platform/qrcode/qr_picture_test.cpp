// QR-code pictures decode back, with an independent reader (zbar), to exactly what they encode.

#include "platform/qrcode/qr_picture.h"

#include "support/qr_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The picture's side in pixels and whether its top 16 rows (4 modules of 4 pixels) are white.
struct Geometry {
  int side = 0;
  bool whiteTop = false;
};

Geometry Measure(const Bytes& bytes) {
  const auto picture = testing_support::ReadGreyPng(bytes);
  if (!picture || picture->width != picture->height) return {};
  const int side = picture->width;
  return {side, std::all_of(picture->pixels.begin(), picture->pixels.begin() + side * 16,
                            [](std::uint8_t pixel) { return pixel == 0xFF; })};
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
    // A square of whole modules of 4 pixels, with a white quiet zone of 4 modules.
    const Geometry geometry = Measure(png);
    EXPECT_GT(geometry.side, 0);
    EXPECT_EQ(geometry.side % 4, 0);
    EXPECT_TRUE(geometry.whiteTop);
    EXPECT_EQ(testing_support::ReadQrCodes(png), std::vector<std::string>{text});
  }
}

TEST(MakeQrCodePicture, GivesNothingForAnEmptyTextOrOneTooLong) {
  EXPECT_TRUE(MakeQrCodePicture(Text()).empty());
  // A version 40 code at level L holds 2,953 bytes.
  EXPECT_FALSE(MakeQrCodePicture(Text(std::string(2953, 'a'))).empty());
  EXPECT_TRUE(MakeQrCodePicture(Text(std::string(2954, 'a'))).empty());
}

} // namespace
