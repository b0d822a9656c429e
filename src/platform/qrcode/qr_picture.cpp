/*
 * Draws text as a PNG picture of a QR code. libqrencode encodes the text's bytes into a square
 * grid of modules. Each dark module is painted as a 4 × 4 black square on an 8-bit grey canvas
 * that starts white and includes the quiet-zone margin. libpng's simplified API then compresses
 * the canvas in memory, and any failure along the way gives an empty Bytes.
 */
#include "platform/qrcode/qr_picture.h"

#include <png.h>
#include <qrencode.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kPixelsPerModule = 4;
constexpr int kQuietZoneModules = 4;

struct QrCodeDeleter {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

} // namespace

Bytes MakeQrCodePicture(const Text& text) {
  if (text.empty()) return {};
  // Version 0 lets the library choose the smallest version that holds the data. A null result,
  // such as for text too long for any version, gives an empty picture.
  const std::unique_ptr<QRcode, QrCodeDeleter> code(
      QRcode_encodeData(static_cast<int>(text.size()),
                        reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_L));
  if (code == nullptr) return {};

  // Example: a version-1 code is 21 modules wide, so modules = 21 + 8 = 29 and side = 116 pixels,
  // and the code starts 16 pixels in from each edge.
  const int modules = code->width + 2 * kQuietZoneModules;
  const int side = modules * kPixelsPerModule;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side, 0xFF);
  for (int y = 0; y < code->width; ++y) {
    for (int x = 0; x < code->width; ++x) {
      // The lowest bit of each module byte is its colour: 1 is black.
      if ((code->data[y * code->width + x] & 1) == 0) continue;
      const int left = (x + kQuietZoneModules) * kPixelsPerModule;
      const int top = (y + kQuietZoneModules) * kPixelsPerModule;
      for (int row = top; row < top + kPixelsPerModule; ++row)
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(row) * side + left,
                    kPixelsPerModule, std::uint8_t{0});
    }
  }

  // libpng's simplified API needs a zeroed png_image with its version set.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(side);
  image.height = static_cast<png_uint_32>(side);
  image.format = PNG_FORMAT_GRAY;
  png_alloc_size_t size = 0;
  // The first call passes a null buffer to learn the size needed, and the second writes into a
  // buffer of that size. The row stride is side, because a grey pixel is one byte.
  if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), side, nullptr) == 0)
    return {};
  Bytes png(size);
  if (png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), side, nullptr) == 0)
    return {};
  // After the write, size holds the number of bytes actually written, which can be fewer than the
  // estimate.
  png.resize(size);
  return png;
}
