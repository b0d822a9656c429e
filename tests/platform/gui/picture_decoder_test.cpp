/*
 * Tests DecodePicture on each supported format and on bytes that are empty, not a picture, cut
 * short or claiming a huge size, and checks that PNG pixels, palette and alpha included, come back
 * unchanged. It also checks that FitPicture shrinks or enlarges a palette picture into a box as
 * Qt's smooth scaling would, within a small per-channel tolerance. Sample pictures are built in
 * memory and encoded with Encode; HugePngHeader and Truncated make the broken inputs.
 */
#include "platform/gui/picture_decoder.h"

#include "platform/gui/picture_box.h"

#include "platform/gui/window_runtime.h"
#include "support/sample_pictures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using sample_pictures::Encode;
using sample_pictures::RedPixelGif;
using sample_pictures::SamplePicture;

// Writes the value most significant byte first, as PNG stores lengths and sizes; e.g. 13 becomes
// 00 00 00 0D.
void AppendBigEndian(Bytes& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A well-formed PNG signature and header chunk (correct CRC) that claims a huge picture, with no
// pixel data behind it.
Bytes HugePngHeader() {
  // The fixed eight-byte PNG signature.
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The header chunk's data is 13 bytes: width 4, height 4, and five one-byte fields.
  AppendBigEndian(png, 13);
  // The CRC covers the chunk type and data but not the length, so it starts here.
  const size_t chunkStart = png.size();
  for (char c : std::string("IHDR")) png.push_back(static_cast<std::uint8_t>(c));
  AppendBigEndian(png, 30000);
  AppendBigEndian(png, 30000);
  // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace methods 0.
  png.insert(png.end(), {8, 6, 0, 0, 0});
  // zlib's crc32 started from 0 gives the PNG chunk CRC, here over 4 + 13 = 17 bytes.
  AppendBigEndian(png,
                  static_cast<std::uint32_t>(crc32(0, png.data() + chunkStart,
                                                   static_cast<uInt>(png.size() - chunkStart))));
  return png;
}

// Keeping 8 bytes leaves only the PNG signature; 45 keeps the signature and the 25-byte header
// chunk (33 bytes) plus 12 bytes of what follows.
Bytes Truncated(Bytes bytes, size_t keep) {
  // min keeps a keep larger than the data from growing it with zero bytes.
  bytes.resize(std::min(bytes.size(), keep));
  return bytes;
}

struct DecodeCase {
  const char* name;
  std::function<Bytes()> bytes;
  QSize size; // empty: nothing decodes
  QRgb topLeft = 0;
};

TEST(DecodePicture, DecodesEachFormatAndRefusesWhatIsNotAPicture) {
  RuntimeStartup(); // Qt's image plug-ins
  const QRgb red = qRgb(255, 0, 0);
  // An empty QSize marks a case where decoding must give a null image; the others give the
  // expected size and the top-left colour, red in every sample.
  const DecodeCase cases[] = {
      {"PNG", [] { return Encode(SamplePicture(), "PNG"); }, QSize(3, 2), red},
      {"JPEG", [] { return Encode(SamplePicture().scaled(48, 32), "JPG"); }, QSize(48, 32), red},
      {"GIF", RedPixelGif, QSize(1, 1), red},
      {"BMP", [] { return Encode(SamplePicture(), "BMP"); }, QSize(3, 2), red},
      {"ICO", [] { return Encode(SamplePicture(), "ICO"); }, QSize(3, 2), red},
      {"empty", [] { return Bytes(); }, QSize()},
      {"text",
       [] {
         return Bytes{'h', 'e', 'l', 'l', 'o'};
       },
       QSize()},
      {"PNG signature only", [] { return Truncated(Encode(SamplePicture(), "PNG"), 8); }, QSize()},
      {"PNG cut in its data", [] { return Truncated(Encode(SamplePicture(), "PNG"), 45); },
       QSize()},
      {"PNG claiming 30000 x 30000", HugePngHeader, QSize()},
      {"JPEG start marker only",
       [] {
         // FF D8 starts a JPEG image, and the next FF begins a marker that never comes.
         return Bytes{0xFF, 0xD8, 0xFF};
       },
       QSize()},
      {"JPEG cut in its header", [] { return Truncated(Encode(SamplePicture(), "JPG"), 20); },
       QSize()},
      {"GIF signature only", [] { return Bytes{'G', 'I', 'F', '8', '9', 'a'}; }, QSize()},
      {"BMP marker only",
       [] {
         // "BM" begins a BMP file header, but the rest of the header is missing.
         return Bytes{'B', 'M', 0, 0};
       },
       QSize()},
  };
  for (const DecodeCase& test : cases) {
    SCOPED_TRACE(test.name);
    const QImage image = DecodePicture(test.bytes());
    // When nothing should decode, a null image is the only thing checked.
    if (test.size.isEmpty()) {
      EXPECT_TRUE(image.isNull());
      continue;
    }
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), test.size);
    // Only the top-left pixel is compared, which is enough to tell the picture was read and not
    // just sized.
    const QColor pixel = image.pixelColor(0, 0);
    // JPEG is lossy; allow a little drift.
    EXPECT_NEAR(pixel.red(), qRed(test.topLeft), 24);
    EXPECT_NEAR(pixel.green(), qGreen(test.topLeft), 24);
    EXPECT_NEAR(pixel.blue(), qBlue(test.topLeft), 24);
  }
}

// A picture with half-transparent pixels beside the opaque ones of the sample.
QImage SampleWithAlpha() {
  // ARGB32 first, so the pixels set below can carry alpha.
  QImage image = SamplePicture().convertToFormat(QImage::Format_ARGB32);
  // 128 is half transparent and 0 fully transparent; the other pixels stay opaque.
  image.setPixel(1, 1, qRgba(10, 20, 30, 128));
  image.setPixel(2, 1, qRgba(0, 0, 0, 0));
  return image;
}

TEST(DecodePicture, KeepsEveryPixelOfAPng) {
  const struct {
    const char* name;
    QImage picture;
  } cases[] = {
      {"full colour", SamplePicture()},
      {"palette", SamplePicture().convertToFormat(QImage::Format_Indexed8)},
      {"full colour with alpha", SampleWithAlpha()},
      {"palette with alpha", SampleWithAlpha().convertToFormat(QImage::Format_Indexed8)},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The round trip through PNG encoding and DecodePicture must keep exact pixel values,
    // colour-table entries with alpha included.
    const QImage decoded = DecodePicture(Encode(test.picture, "PNG"));
    ASSERT_EQ(decoded.size(), test.picture.size());
    // 2 rows by 3 columns is the sample's size, asserted equal just above, so every pixel is
    // compared.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(decoded.pixel(x, y), test.picture.pixel(x, y)) << x << "," << y;
  }
}

// Gradients with a transparent corner and a half-transparent band: shrinking has to mix colours
// and alpha. Few enough colours for a palette.
QImage GradientPicture() {
  QImage image(120, 90, QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // The top-left 20 by 20 is fully transparent, rows 60 to 69 are half transparent, the rest
      // is opaque.
      const int alpha = x < 20 && y < 20 ? 0 : y >= 60 && y < 70 ? 128 : 255;
      // Red steps by 16 every 8 columns and green by 20 every 8 rows, blue fixed; e.g. x = 17, y =
      // 9 gives red 32, green 20.
      image.setPixel(x, y, qRgba((x / 8) * 16, (y / 8) * 20, 200, alpha));
    }
  return image;
}

// A palette picture is shrunk without a full-colour copy; what is shown has to match what Qt's
// smooth scaling makes of the same picture.
TEST(FitPicture, ShowsAPalettePictureAsSmoothScalingWould) {
  // Indexed8 makes the encoded PNG a palette picture, the case under test.
  const QImage picture = GradientPicture().convertToFormat(QImage::Format_Indexed8);
  ASSERT_LE(picture.colorCount(), 256);
  const struct {
    const char* name;
    QSize box;
    int tolerance;
  } cases[] = {
      {"a third", QSize(40, 40), 2},
      {"an uneven part", QSize(53, 53), 2},
      {"larger than the picture", QSize(240, 240), 2},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const FittedPicture fitted = FitPicture(Encode(picture, "PNG"), test.box);
    // pictureSize reports the original picture's size, not the shown one.
    EXPECT_EQ(fitted.pictureSize, picture.size());
    // The reference is the picture scaled smoothly to the largest size that keeps its aspect ratio
    // inside the box; e.g. 120 by 90 into 40 by 40 gives 40 by 30, and into 240 by 240 it grows to
    // 240 by 180.
    const QImage expected = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                .scaled(picture.size().scaled(test.box, Qt::KeepAspectRatio),
                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ASSERT_EQ(fitted.shown.size(), expected.size());
    // Both are brought to the same premultiplied format, so their pixels compare like for like.
    const QImage shown = fitted.shown.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // worst is the largest difference in any channel of any pixel.
    int worst = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const QRgb a = shown.pixel(x, y);
        const QRgb b = expected.pixel(x, y);
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
      }
    EXPECT_LE(worst, test.tolerance);
  }
}

} // namespace
